import QtQuick 2.12

Column {
    width: parent ? parent.width : 250

    Item { width: 1; height: 5 }

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        radius: 4
        color: "#80000000"
        width: line.implicitWidth + 18
        height: line.implicitHeight + 10
        Text {
            id: line
            objectName: "chatSystemText"
            x: 9
            y: 5
            textFormat: Text.RichText
            text: rowMessage
            color: "#FF4F4F"
            font.pixelSize: 12
            wrapMode: Text.NoWrap
        }
    }

    Item { width: 1; height: 5 }
}
