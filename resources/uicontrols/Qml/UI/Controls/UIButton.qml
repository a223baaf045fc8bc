import QtQuick 2.15

// An image button. Each image falls back to the one before it: hovered to default, pressed to
// hovered, disabled to default.
Item {
    id: button
    property url defaultSource
    property url hoveredSource: defaultSource
    property url pressedSource: hoveredSource
    property url disabledSource: defaultSource
    property bool disabled: false
    property bool forcePressed: false
    property bool forceHovered: false
    readonly property bool hovered: area.containsMouse
    readonly property bool pressed: area.pressed

    signal clicked()
    signal entered()
    signal leaved()

    implicitWidth: base.implicitWidth
    implicitHeight: base.implicitHeight

    Image {
        id: base
        anchors.fill: parent
        source: button.disabled ? button.disabledSource
              : (button.pressed || button.forcePressed) ? button.pressedSource
              : button.defaultSource
    }
    Image {
        id: hover
        anchors.fill: parent
        source: button.hoveredSource
        visible: !button.disabled && !(button.pressed || button.forcePressed)
        opacity: (button.hovered || button.forceHovered) ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        enabled: !button.disabled
        cursorShape: button.disabled ? Qt.ArrowCursor : Qt.PointingHandCursor
        onClicked: button.clicked()
        onEntered: button.entered()
        onExited: button.leaved()
    }
}
