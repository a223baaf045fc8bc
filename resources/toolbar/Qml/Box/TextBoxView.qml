import QtQuick 2.15
import "Controls"

BoxView {
    id: box
    signal sizeChosen(int size)
    signal colorChosen(color color)

    onReseted: {
        sizes.reset()
        colors.reset()
    }

    Column {
        spacing: 8
        ButtonGroup {
            id: sizes
            objectName: "sizes"
            anchors.horizontalCenter: parent.horizontalCenter
            dark: box.dark
            columns: 4
            columnSpacing: 2
            defaultValue: 50
            model: [{ name: 40, source: "btn_toolbar_text_size1" }, { name: 50, source: "btn_toolbar_text_size2" },
                    { name: 60, source: "btn_toolbar_text_size3" }, { name: 70, source: "btn_toolbar_text_size4" }]
            onChosen: box.sizeChosen(value)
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
