import QtQuick 2.15

// A digit that rolls to its next value: up on an increase, down on a decrease.
Item {
    id: number
    property int digit: 0
    property int shown: 0
    property int previous: 0

    TimerNumberImage { id: current; digit: number.shown }
    TimerNumberImage { id: old; digit: number.previous; opacity: 0 }

    ParallelAnimation {
        id: roll
        property int direction: 1
        NumberAnimation { target: current; property: "y"; from: 58 * roll.direction; to: 0; duration: 350; easing.type: Easing.InOutCirc }
        NumberAnimation { target: old; property: "y"; from: 0; to: -58 * roll.direction; duration: 350; easing.type: Easing.InOutCirc }
        NumberAnimation { target: current; property: "opacity"; from: 0; to: 1; duration: 350; easing.type: Easing.InQuad }
        NumberAnimation { target: old; property: "opacity"; from: 1; to: 0; duration: 350; easing.type: Easing.OutQuad }
    }

    function change(next, animated) {
        if (!animated || next === number.shown) {
            roll.stop()
            number.shown = next
            current.y = 0
            current.opacity = 1
            old.opacity = 0
            return
        }
        roll.stop()
        roll.direction = next > number.shown ? 1 : -1
        number.previous = number.shown
        number.shown = next
        roll.start()
    }
}
