import QtQuick 2.15
import "Controls"

BoxView {
    id: box
    signal widthChosen(int width)
    signal colorChosen(color color)

    onReseted: {
        widths.reset()
        colors.reset()
    }

    Column {
        spacing: 8
        ButtonGroup {
            id: widths
            objectName: "widths"
            anchors.horizontalCenter: parent.horizontalCenter
            dark: box.dark
            columns: 4
            columnSpacing: 2
            defaultValue: 4
            model: [{ name: 2, source: "btn_toolbar_pen_size1" }, { name: 4, source: "btn_toolbar_pen_size2" },
                    { name: 8, source: "btn_toolbar_pen_size3" }, { name: 14, source: "btn_toolbar_pen_size4" }]
            onChosen: box.widthChosen(value)
        }
        BoxSeparator { anchors.horizontalCenter: parent.horizontalCenter; dark: box.dark }
        ColorGroup {
            id: colors
            objectName: "colors"
            anchors.horizontalCenter: parent.horizontalCenter
            dark: box.dark
            onChosen: box.colorChosen(value)
        }
    }
}
