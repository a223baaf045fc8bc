import QtQuick 2.12
import Classroom 1.0

ListView {
    id: view
    property bool newMessage: false
    spacing: 0
    boundsBehavior: Flickable.StopAtBounds
    model: ListModel { id: chatMessageModel }
    delegate: ChatMessageDelegate {}

    function insertMessage(id, type, name, message, identity) {
        var wasAtEnd = view.atYEnd
        chatMessageModel.append({ "id": id, "type": type, "name": name,
                                  "message": message, "identity": identity })
        if (wasAtEnd || type !== ChatDisplayView.PeerChatMessage)
            view.positionViewAtEnd()
        else
            view.newMessage = true
    }

    // A refill: all rows in one go, then the end is shown once.
    function insertMessages(rows) {
        chatMessageModel.append(rows)
        view.positionViewAtEnd()
    }

    function clearMessage() {
        chatMessageModel.clear()
    }

    onAtYEndChanged: if (atYEnd) newMessage = false

    Image {
        id: newMessageButton
        objectName: "newMessageButton"
        width: 69
        height: 22
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        anchors.horizontalCenter: parent.horizontalCenter
        opacity: view.newMessage ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 250 } }
        source: buttonArea.pressed ? "../../../../Image/ChatView/NewMessageButtonPressed.png"
              : buttonArea.containsMouse ? "../../../../Image/ChatView/NewMessageButtonHovered.png"
              : "../../../../Image/ChatView/NewMessageButton.png"
        MouseArea {
            id: buttonArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: view.positionViewAtEnd()
        }
    }
}
