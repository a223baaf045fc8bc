import QtQuick 2.15
import UI.Controls 1.0

// One dial. Its owner edits it while the timer is idle: hovering shows an up and a down button.
Item {
    id: unit
    property int value: 0
    property int maximum: 9
    property bool editable: false
    readonly property bool hovered: editable && area.hovered

    width: 28
    height: 78

    UIMouseArea {
        id: area
        anchors.fill: parent
        enabled: unit.editable
    }

    Rectangle {
        id: face
        y: 16
        width: 28
        height: 46
        radius: 5
        color: unit.hovered ? "#EAEAEA" : "#FFFFFF"
        clip: true
        TimerNumber {
            id: number
            anchors.fill: parent
        }
    }

    TimerNumberShadow {
        digit: unit.value
        y: face.y + face.height - 2
        visible: !unit.hovered
    }

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 0
        visible: unit.hovered
        text: "\u25B2"
        color: "#7F899A"
        font.pixelSize: 12
        MouseArea { anchors.fill: parent; anchors.margins: -2; cursorShape: Qt.PointingHandCursor; onClicked: unit.step(1) }
    }

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        visible: unit.hovered
        text: "\u25BC"
        color: "#7F899A"
        font.pixelSize: 12
        MouseArea { anchors.fill: parent; anchors.margins: -2; cursorShape: Qt.PointingHandCursor; onClicked: unit.step(-1) }
    }

    function step(delta) {
        var next = unit.value + delta
        if (next > unit.maximum)
            next = 0
        else if (next < 0)
            next = unit.maximum
        setDigit(next, true)
    }

    function setDigit(digit, animated) {
        number.change(digit, animated)
        unit.value = digit
    }

    // One step down; true when it wrapped, so the next dial counts down too.
    function countDown() {
        var wrapped = unit.value === 0
        setDigit(wrapped ? unit.maximum : unit.value - 1, true)
        return wrapped
    }
}
