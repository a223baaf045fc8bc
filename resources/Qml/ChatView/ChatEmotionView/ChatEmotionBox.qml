import QtQuick 2.12
import QtQuick.Controls 2.12
import "../ChatDisplayView"

ScrollView {
    id: box
    clip: true
    signal chosen(int id)
    readonly property alias flickableItem: flick
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
    ScrollBar.vertical: ChatScrollBar {
        parent: box
        x: box.width - width
        height: box.height
    }

    Flickable {
        id: flick
        contentWidth: grid.width
        contentHeight: grid.height
        boundsBehavior: Flickable.StopAtBounds
        Grid {
            id: grid
            columns: 6
            rowSpacing: 3
            columnSpacing: 11
            Repeater {
                model: 48
                ChatEmotionDelegate {
                    onClicked: box.chosen(emotionId)
                }
            }
        }
    }
}
