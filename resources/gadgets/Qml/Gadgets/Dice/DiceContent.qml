import QtQuick 2.15
import UI.Controls 1.0

// The dice: a round button with the face; the owner clicks it to roll.
Item {
    id: dice
    property bool owner: false
    property int face: 1
    // 0 shows the face, 1 to 3 the rolling frames.
    property int frame: 0
    readonly property bool rolling: rollTimer.running || popAnimation.running
    property int pendingFace: 1
    property int rollStep: 0

    signal diceClicked()

    width: 100
    height: 100

    DiceButton {
        id: button
        anchors.fill: parent
        disabled: !dice.owner || dice.rolling
        forceHovered: dice.owner && drag.hovered
        forcePressed: dice.owner && drag.pressed
        source: dice.frame === 0 ? "Image/" + dice.face + ".png" : "Image/Animation" + dice.frame + ".png"
        faceScale: 1.0
    }

    UIDragArea {
        id: drag
        objectName: "drag"
        anchors.fill: parent
        cursorShape: dice.owner ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: {
            if (dice.owner)
                dice.diceClicked()
        }
    }

    // Four rounds of the three frames, 80 ms each.
    Timer {
        id: rollTimer
        interval: 80
        repeat: true
        onTriggered: {
            dice.rollStep += 1
            if (dice.rollStep >= 12) {
                stop()
                dice.frame = 0
                dice.face = dice.pendingFace
                popAnimation.restart()
            } else {
                dice.frame = dice.rollStep % 3 + 1
            }
        }
    }

    SequentialAnimation {
        id: popAnimation
        NumberAnimation { target: button; property: "faceScale"; from: 1.0; to: 1.2; duration: 200; easing.type: Easing.OutQuad }
        NumberAnimation { target: button; property: "faceScale"; from: 1.2; to: 1.0; duration: 150; easing.type: Easing.OutQuad }
    }

    function playDice(n) {
        dice.pendingFace = n
        dice.rollStep = 0
        dice.frame = 1
        rollTimer.restart()
    }

    function modifyDice(n) {
        rollTimer.stop()
        popAnimation.stop()
        button.faceScale = 1.0
        dice.frame = 0
        dice.face = n
    }
}
