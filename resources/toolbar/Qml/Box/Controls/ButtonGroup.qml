import QtQuick 2.15
import UI.Controls 1.0

// A grid of image buttons, one value each; the current value's button shows pressed.
// model: [{ name: value, source: icon base }, ...]
Grid {
    id: group
    property var model: []
    property var defaultValue
    property var current: defaultValue
    property bool dark: false

    signal chosen(var value)
    function reset() { current = defaultValue }

    Repeater {
        model: group.model
        UIButton {
            readonly property string base: "qrc:/image_svg/" + modelData.source + (group.dark ? "_black" : "")
            objectName: group.objectName + "_" + modelData.name
            width: 24
            height: 24
            defaultSource: base + "_normal.svg"
            hoveredSource: base + "_hover.svg"
            pressedSource: base + "_pressed.svg"
            forcePressed: group.current === modelData.name
            onClicked: {
                group.current = modelData.name
                group.chosen(modelData.name)
            }
        }
    }
}
