import QtQuick 2.15
import UI.Controls 1.0

// The answering window: the owner sees the presses and a ring that empties, the others wait.
Item {
    id: process
    anchors.fill: parent
    property int counter: 0

    Component.onCompleted: {
        main.disabled = !main.owner
        main.interactive = false
    }

    Column {
        anchors.centerIn: parent
        visible: main.owner
        UIText {
            anchors.horizontalCenter: parent.horizontalCenter
            face: "微软雅黑"
            size: 20
            color: "#FF6A00"
            caption: (main.gadget ? main.gadget.$raceCurrentPeople : 0) + "/" + (main.gadget ? main.gadget.$raceTotalPeople : 0)
        }
        UIText {
            anchors.horizontalCenter: parent.horizontalCenter
            face: "微软雅黑"
            size: 14
            color: "#7F899A"
            caption: "抢答中"
        }
    }

    Canvas {
        id: ring
        objectName: "raceRing"
        anchors.centerIn: parent
        width: 114
        height: 114
        visible: main.owner && process.counter < 360
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.lineWidth = 3
            ctx.lineCap = "round"
            ctx.strokeStyle = "#FF6A00"
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, width / 2 - 2, -Math.PI / 2,
                    (process.counter - 90) * Math.PI / 180, true)
            ctx.stroke()
        }
    }

    Timer {
        id: ringTimer
        objectName: "raceRingTimer"
        running: main.owner
        repeat: true
        interval: Math.max(1, (main.gadget ? main.gadget.$raceTotalTime : 5) * 1000 / 360)
        onTriggered: {
            process.counter += 1
            ring.requestPaint()
            if (process.counter >= 360) {
                stop()
                main.processEnded()
            }
        }
    }

    Item {
        anchors.fill: parent
        visible: !main.owner
        UIText {
            anchors.centerIn: parent
            face: "微软雅黑"
            size: 24
            color: "#7F899A"
            caption: "抢答中"
        }
        Row {
            id: dots
            property int lit: 0
            spacing: 8
            anchors.horizontalCenter: parent.horizontalCenter
            y: 96
            Repeater {
                model: 3
                UICircle { radius: 3; color: "#7F899A"; opacity: index < dots.lit ? 1 : 0.2 }
            }
            Timer {
                running: !main.owner
                repeat: true
                interval: 500
                onTriggered: dots.lit = (dots.lit + 1) % 4
            }
        }
    }
}
