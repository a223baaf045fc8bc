import QtQuick 2.15

// The colour swatches; the current one is framed.
Grid {
    id: group
    property var colors: ["#EC3450", "#1D1E20", "#48BD32", "#A429CA", "#3381FF", "#D8D8D8", "#FFCC01", "#FF8787"]
    property string defaultValue: "#EC3450"
    property string current: defaultValue
    property bool dark: false

    signal chosen(color value)
    function reset() { current = defaultValue }

    columns: 4
    rowSpacing: 0
    columnSpacing: 2

    Repeater {
        model: group.colors
        Rectangle {
            objectName: group.objectName + "_" + modelData
            width: 18
            height: 18
            radius: 4
            color: group.current === modelData ? "#FF6A00"
                 : area.containsMouse ? (group.dark ? "#3E3E3E" : "#EEF1F5")
                 : "transparent"
            Rectangle {
                anchors.centerIn: parent
                width: 12
                height: 12
                radius: 2
                border.width: 1
                border.color: "#FFFFFF"
                color: modelData
            }
            MouseArea {
                id: area
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    group.current = modelData
                    group.chosen(modelData)
                }
            }
        }
    }
}
