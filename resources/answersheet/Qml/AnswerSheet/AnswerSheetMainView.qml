import QtQuick 2.15
import UI.Controls 1.0
import "Main"
import "UserList"

// The teacher's answer-sheet panel: state, its one button, and the names to look into.
UIImage2X {
    id: root
    source: "qrc:/Image/AnswerSheet/Box.png"

    property int page: -1
    property int action: 0

    UIDragArea {
        objectName: "drag"
        anchors.fill: parent
    }

    MainPanel {
        anchors.fill: parent
        action: root.action
    }

    UserListPanel {
        anchors.fill: parent
        action: root.action
        page: root.page
    }
}
