import QtQuick 2.15
import UI.Controls 1.0
import "TimerFunction.js" as TimerFunction

// The four dials on their box, and the one-second count.
Item {
    id: box
    property bool editable: false
    readonly property int currentTime: TimerFunction.join(tensOfMinutes.value, minutes.value, tensOfSeconds.value, seconds.value)
    readonly property bool valid: currentTime !== 0
    readonly property alias indicator: indicator

    signal started()
    signal finished()

    width: background.width
    height: background.height

    UIImage2X {
        id: background
        source: "Image/Box.png"
    }

    UIDragArea {
        id: drag
        objectName: "drag"
        anchors.fill: parent
    }

    Row {
        x: 9
        y: 8
        spacing: 0
        TimerUnit { id: tensOfMinutes; maximum: 5; editable: box.editable }
        UISpacer { spacing: 4 }
        TimerUnit { id: minutes; maximum: 9; editable: box.editable }
        // The colon between minutes and seconds, level with the digits' faces.
        Item {
            objectName: "colon"
            width: 17
            height: 78
            UICircle { x: 6; y: 31; radius: 2.5; color: "#3D3D3D" }
            UICircle { x: 6; y: 43; radius: 2.5; color: "#3D3D3D" }
        }
        TimerUnit { id: tensOfSeconds; maximum: 5; editable: box.editable }
        UISpacer { spacing: 4 }
        TimerUnit { id: seconds; maximum: 9; editable: box.editable }
    }

    TimerIndicator {
        id: indicator
        objectName: "indicator"
        x: 152
        y: 14
    }

    Timer {
        id: countTimer
        objectName: "countTimer"
        interval: 1000
        repeat: true
        onTriggered: box.tick()
    }

    function setValue(time) {
        var d = TimerFunction.split(time)
        tensOfMinutes.setDigit(d[0], false)
        minutes.setDigit(d[1], false)
        tensOfSeconds.setDigit(d[2], false)
        seconds.setDigit(d[3], false)
    }

    function startCountingDown() {
        countTimer.restart()
        box.started()
    }

    function tick() {
        if (box.currentTime === 0) {
            countTimer.stop()
            box.finished()
            return
        }
        var units = [seconds, tensOfSeconds, minutes, tensOfMinutes]
        for (var i = 0; i < units.length; ++i) {
            if (!units[i].countDown())
                break
        }
    }
}
