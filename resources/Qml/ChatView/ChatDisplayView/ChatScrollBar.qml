import QtQuick 2.12
import QtQuick.Controls 2.12

// A thin bar without step buttons; the handle lightens while it is used.
ScrollBar {
    id: bar
    policy: ScrollBar.AsNeeded
    contentItem: Rectangle {
        // Nothing to scroll: no handle.
        visible: bar.size < 1.0
        implicitWidth: 5
        implicitHeight: 5
        radius: 3
        color: (bar.pressed || bar.hovered) ? "#B1B1B1" : "#7B7B7B"
    }
    background: Item {
        implicitWidth: 5
        implicitHeight: 5
    }
}
