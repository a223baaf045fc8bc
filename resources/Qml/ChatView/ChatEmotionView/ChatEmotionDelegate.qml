import QtQuick 2.12

Rectangle {
    id: cell
    objectName: "emotion" + emotionId
    readonly property int emotionId: index + 1
    signal clicked()
    width: 30
    height: 30
    radius: 3
    color: area.pressed ? "#313131" : area.containsMouse ? "#5A5A5A" : "transparent"

    Image {
        width: 24
        height: 24
        anchors.centerIn: parent
        source: "../../../../Emotion/" + cell.emotionId + ".png"
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: cell.clicked()
    }
}
