import QtQuick 2.15
import UI.Controls 1.0

// The red dot that flashes when the time is up.
UICircle {
    id: dot
    radius: 5
    color: "#E7122C"
    opacity: 0

    signal shown()
    signal hidden()

    SequentialAnimation {
        id: flashing
        loops: 1
        NumberAnimation { target: dot; property: "opacity"; to: 1; duration: 400 }
        PauseAnimation { duration: 400 }
        NumberAnimation { target: dot; property: "opacity"; to: 0; duration: 400 }
        NumberAnimation { target: dot; property: "opacity"; to: 1; duration: 400 }
        PauseAnimation { duration: 400 }
        NumberAnimation { target: dot; property: "opacity"; to: 0; duration: 400 }
        NumberAnimation { target: dot; property: "opacity"; to: 1; duration: 400 }
    }

    function reset() {
        dot.hidden()
        flashing.stop()
        dot.opacity = 0
    }

    function flash() {
        dot.shown()
        flashing.restart()
    }
}
