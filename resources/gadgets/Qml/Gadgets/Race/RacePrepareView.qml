import QtQuick 2.15
import UI.Controls 1.0

// The countdown before the race: each number pops in, holds and shrinks away.
Item {
    id: prepare
    anchors.fill: parent
    property int number: main.gadget ? main.gadget.$racePrepareTime : 3

    Component.onCompleted: {
        main.disabled = false
        main.interactive = false
        if (prepare.number > 0)
            round.start()
        else
            main.prepareEnded()
    }

    UIText {
        id: label
        objectName: "racePrepareNumber"
        anchors.centerIn: parent
        face: "微软雅黑"
        size: 58
        color: "#FF6A00"
        caption: prepare.number
    }

    SequentialAnimation {
        id: round
        ParallelAnimation {
            NumberAnimation { target: label; property: "scale"; from: 1.7; to: 1.0; duration: 300 }
            NumberAnimation { target: label; property: "opacity"; from: 0.5; to: 1.0; duration: 300 }
        }
        PauseAnimation { duration: 400 }
        ParallelAnimation {
            NumberAnimation { target: label; property: "scale"; from: 1.0; to: 0; duration: 300 }
            NumberAnimation { target: label; property: "opacity"; from: 1.0; to: 0.5; duration: 300 }
        }
        // The next round starts once this one has stopped: start() on a running animation,
        // as from a script step inside it, does nothing and would leave the countdown blank.
        onFinished: {
            prepare.number -= 1
            if (prepare.number > 0)
                round.start()
            else
                main.prepareEnded()
        }
    }
}
