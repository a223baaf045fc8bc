import QtQuick 2.15

// The lower half of the panel: the members, one page each.
Item {
    id: panel
    property int action: 0
    property int page: -1

    Text {
        x: 23
        y: 213
        font.pixelSize: 12
        color: "#7F899A"
        text: "成员列表"
    }

    Rectangle {
        x: 17
        y: 240
        width: 118
        height: 357
        radius: 6
        color: "#F7F8F9"
        border.width: 1
        border.color: "#EEF1F5"

        UserListView {
            anchors.fill: parent
            anchors.topMargin: 10
            anchors.leftMargin: 6
            anchors.rightMargin: 12
            anchors.bottomMargin: 10
            action: panel.action
            page: panel.page
        }
    }
}
