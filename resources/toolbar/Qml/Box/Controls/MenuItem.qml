import QtQuick 2.15
import UI.Controls 1.0

Rectangle {
    id: item
    property bool dark: false
    property alias text: label.caption
    signal clicked()

    width: 80
    height: 20
    radius: 2
    color: area.pressed ? (dark ? "#03B5AD" : "#FF6A00")
         : area.containsMouse ? (dark ? "#3E3E3E" : "#F0F0F0")
         : "transparent"

    UIText {
        id: label
        anchors.fill: parent
        anchors.leftMargin: 4
        size: 12
        vCenter: true
        color: (item.dark || area.pressed) ? "#FFFFFF" : "#333333"
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: item.clicked()
    }
}
