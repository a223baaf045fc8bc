import QtQuick 2.12
import Classroom 1.0

Loader {
    id: line
    objectName: "chatLine"
    x: 10
    width: ListView.view ? ListView.view.width - 20 : 250
    property int rowType: model.type
    property string rowName: model.name
    property string rowMessage: model.message
    property int rowIdentity: model.identity
    source: (rowType === ChatDisplayView.MyChatMessage || rowType === ChatDisplayView.PeerChatMessage)
            ? "Delegate/ChatUserMessageDelegate.qml"
            : rowType === ChatDisplayView.SystemChatMessage ? "Delegate/ChatSystemMessageDelegate.qml" : ""
    transformOrigin: rowType === ChatDisplayView.MyChatMessage ? Item.BottomRight
                   : rowType === ChatDisplayView.PeerChatMessage ? Item.BottomLeft : Item.Center

    ListView.onAdd: ParallelAnimation {
        NumberAnimation {
            target: line; property: "scale"; from: 0; to: 1; duration: 250
            easing.type: line.rowType === ChatDisplayView.SystemChatMessage ? Easing.OutBack : Easing.OutQuad
        }
        NumberAnimation {
            target: line; property: "opacity"; from: 0; to: 1; duration: 250
            easing.type: line.rowType === ChatDisplayView.SystemChatMessage ? Easing.OutBack : Easing.OutQuad
        }
    }
}
