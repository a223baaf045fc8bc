import QtQuick 2.15
import UI.Controls 1.0

// The frame of every tool box: a rounded panel with an arrow at its button, under the button
// when vertical, beside it otherwise. A kind's items are its content.
Item {
    id: root
    objectName: "RootObject"

    property bool $minimal: false
    property bool $vertical: false
    property int $boardColor: 0
    property bool $saveDataEnable: true
    readonly property bool dark: $boardColor !== 0
    default property alias content: holder.data

    signal reseted()
    function reset() { reseted() }

    width: layout.item ? layout.item.width : 0
    height: layout.item ? layout.item.height : 0

    // Keeps the content while no layout holds it. Its size is that of its one layout item:
    // childrenRect may keep the size from before the item's first layout.
    Item {
        id: holder
        objectName: "content"
        width: children.length > 0 ? children[0].width : 0
        height: children.length > 0 ? children[0].height : 0
    }

    Component {
        id: arrow
        UIImage2X {
            objectName: "arrow"
            source: root.dark ? "qrc:/Image/ColorBlack/NewArrow.png" : "qrc:/Image/Color/NewArrow.png"
        }
    }

    Component {
        id: panel
        Rectangle {
            id: thePanel
            objectName: "panel"
            radius: 7
            border.width: 1
            color: root.dark ? "#555555" : "#FFFFFF"
            border.color: root.dark ? "#666666" : "#E5E5E5"
            width: holder.width + 14
            height: holder.height + 14
            Component.onCompleted: {
                holder.parent = thePanel
                holder.x = 7
                holder.y = 7
            }
            Component.onDestruction: {
                if (holder.parent === thePanel)
                    holder.parent = root
            }
        }
    }

    Component {
        id: verticalLayout
        Column {
            spacing: -2
            // The arrow is drawn pointing right; turned, it points up at the button.
            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: upArrow.item ? upArrow.item.height : 0
                height: upArrow.item ? upArrow.item.width : 0
                z: 1
                Loader {
                    id: upArrow
                    anchors.centerIn: parent
                    sourceComponent: arrow
                    rotation: -90
                }
            }
            Loader { sourceComponent: panel }
        }
    }

    Component {
        id: horizontalLayout
        Row {
            spacing: -1
            Loader { sourceComponent: panel }
            Loader {
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: arrow
                z: 1
            }
        }
    }

    Loader {
        id: layout
        sourceComponent: root.$vertical ? verticalLayout : horizontalLayout
    }
}
