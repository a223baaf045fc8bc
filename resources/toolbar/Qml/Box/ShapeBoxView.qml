import QtQuick 2.15
import "Controls"

// Minimal: only the shapes and the line styles.
BoxView {
    id: box
    signal shapeChosen(int shape)
    signal widthChosen(int width)
    signal styleChosen(int style)
    signal colorChosen(color color)

    onReseted: {
        shapes.reset()
        styles.reset()
        widths.reset()
        colors.reset()
    }

    Column {
        spacing: 8
        ButtonGroup {
            id: shapes
            objectName: "shapes"
            anchors.horizontalCenter: parent.horizontalCenter
            dark: box.dark
            rows: 3
            columns: 2
            rowSpacing: 8
            columnSpacing: 13
            defaultValue: 1
            model: [{ name: 1, source: "btn_toolbar_shape_line" }, { name: 2, source: "btn_toolbar_shape_arrow" },
                    { name: 3, source: "btn_toolbar_shape_circle" }, { name: 4, source: "btn_toolbar_shape_rectangle" },
                    { name: 5, source: "btn_toolbar_shape_triangle" }, { name: 6, source: "btn_toolbar_shape_diamond" }]
            onChosen: box.shapeChosen(value)
        }
        BoxSeparator { anchors.horizontalCenter: parent.horizontalCenter; dark: box.dark }
        ButtonGroup {
            id: styles
            objectName: "styles"
            anchors.horizontalCenter: parent.horizontalCenter
            dark: box.dark
            columns: 2
            columnSpacing: 6
            defaultValue: 1
            model: [{ name: 1, source: "btn_toolbar_shape_solidline" }, { name: 2, source: "btn_toolbar_shape_dottedline" }]
            onChosen: box.styleChosen(value)
        }
        BoxSeparator { anchors.horizontalCenter: parent.horizontalCenter; dark: box.dark; visible: !box.$minimal }
        ButtonGroup {
            id: widths
            objectName: "widths"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !box.$minimal
            dark: box.dark
            columns: 4
            columnSpacing: 2
            defaultValue: 2
            model: [{ name: 2, source: "btn_toolbar_pen_size1" }, { name: 4, source: "btn_toolbar_pen_size2" },
                    { name: 8, source: "btn_toolbar_pen_size3" }, { name: 14, source: "btn_toolbar_pen_size4" }]
            onChosen: box.widthChosen(value)
        }
        BoxSeparator { anchors.horizontalCenter: parent.horizontalCenter; dark: box.dark; visible: !box.$minimal }
        ColorGroup {
            id: colors
            objectName: "colors"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !box.$minimal
            dark: box.dark
            onChosen: box.colorChosen(value)
        }
    }
}
