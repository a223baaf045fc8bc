import QtQuick 2.15
import UI.Controls 1.0

// One classroom tool of the gadget box: an icon over its name.
Item {
    id: button
    property bool dark: false
    property string icon
    property alias text: label.caption
    property int value: 0
    signal clicked()

    width: 60
    height: 60

    readonly property string iconBase: "qrc:/Svg/" + (dark ? "Black" : "White") + "/ToolButton/" + icon

    Rectangle {
        anchors.fill: parent
        radius: 6
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop {
                position: 0
                color: area.pressed ? "#FF8000" : area.containsMouse ? (button.dark ? "#E5E5E5" : "#F0F0F0") : "transparent"
            }
            GradientStop {
                position: 1
                color: area.pressed ? "#FF5E00" : area.containsMouse ? (button.dark ? "#E5E5E5" : "#F0F0F0") : "transparent"
            }
        }
    }
    Image {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 8
        width: 26
        height: 26
        sourceSize: Qt.size(52, 52)
        source: button.iconBase + (area.pressed ? "ButtonPressed.svg" : area.containsMouse ? "ButtonHovered.svg" : "Button.svg")
    }
    UIText {
        id: label
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        size: 12
        color: (button.dark || area.pressed) ? "#FFFFFF" : "#333333"
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            console.log("btn_id=" + button.value)
            button.clicked()
        }
    }
}
