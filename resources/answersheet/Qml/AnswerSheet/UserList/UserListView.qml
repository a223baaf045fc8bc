import QtQuick 2.15
import QtQuick.Controls 2.15

// The members' names; a click (while the sheet runs) selects that member's page.
ScrollView {
    id: view
    objectName: "userListView"
    property int action: 0
    property int page: -1
    signal userChanged(int page)

    clip: true
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
    ScrollBar.vertical: ScrollBar {
        id: bar
        parent: view
        x: view.width - width + 9
        height: view.height
        width: 6
        policy: ScrollBar.AsNeeded
        contentItem: Rectangle {
            implicitWidth: 6
            implicitHeight: 6
            radius: 3
            color: bar.hovered || bar.pressed ? "#CCCCCC" : "#E5E5E5"
        }
        background: Item { implicitWidth: 3 }
    }

    onPageChanged: list.currentIndex = page

    ListView {
        id: list
        spacing: 4
        currentIndex: -1
        boundsBehavior: Flickable.StopAtBounds
        model: ListModel {
            id: users
            objectName: "userListModel"
            function insertUser(name) { users.append({ "name": name }) }
        }
        highlightFollowsCurrentItem: false
        highlight: Rectangle {
            width: 94
            height: 26
            radius: 4
            color: "#FF6A00"
            y: list.currentItem ? list.currentItem.y : 0
            Behavior on y { NumberAnimation { duration: 250; easing.type: Easing.OutQuad } }
        }
        delegate: Item {
            id: item
            width: 94
            height: 26
            readonly property bool current: ListView.isCurrentItem
            Rectangle {
                anchors.fill: parent
                radius: 4
                color: "#E5E5E5"
                visible: area.containsMouse && !item.current
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.leftMargin: 8
                width: parent.width - 8
                elide: Text.ElideRight
                font.pixelSize: 14
                text: model.name
                color: view.action === 0 ? "#7F899A" : item.current ? "#FFFFFF" : "#2E3D4B"
            }
            MouseArea {
                id: area
                anchors.fill: parent
                hoverEnabled: true
                enabled: view.action !== 0
                onClicked: {
                    list.currentIndex = index
                    view.userChanged(index)
                }
            }
        }
    }
}
