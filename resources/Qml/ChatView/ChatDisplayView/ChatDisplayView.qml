import QtQuick 2.12
import QtQuick.Controls 2.12

ScrollView {
    id: root
    width: 270
    height: 261
    clip: true
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
    ScrollBar.vertical: ChatScrollBar {
        parent: root
        x: root.width - width
        height: root.height
    }

    ChatMessageView {
        objectName: "chatMessageView"
        anchors.fill: parent
    }
}
