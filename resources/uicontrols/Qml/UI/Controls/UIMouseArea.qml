import QtQuick 2.15

// A hover-aware mouse area over its target, the parent unless told otherwise.
MouseArea {
    property Item target: parent
    readonly property bool hovered: containsMouse

    anchors.fill: target
    hoverEnabled: true
}
