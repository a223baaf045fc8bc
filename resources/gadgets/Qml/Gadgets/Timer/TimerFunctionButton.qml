import QtQuick 2.15
import UI.Controls 1.0

// The start button (a time is set) or the restart button (the time is up) under the dials.
Item {
    id: buttons
    // 0 none, 1 start, 2 restart
    property int mode: 0
    property int shownMode: 0

    signal startButtonClicked()
    signal restartButtonClicked()

    width: 60
    height: 20
    clip: true

    UIButton {
        id: button
        width: 60
        height: 20
        visible: buttons.shownMode !== 0
        defaultSource: buttons.shownMode === 2 ? "Image/RestartButton.png" : "Image/StartButton.png"
        hoveredSource: buttons.shownMode === 2 ? "Image/RestartButtonHovered.png" : "Image/StartButtonHovered.png"
        pressedSource: buttons.shownMode === 2 ? "Image/RestartButtonPressed.png" : "Image/StartButtonPressed.png"
        onClicked: {
            if (buttons.shownMode === 1)
                buttons.startButtonClicked()
            else if (buttons.shownMode === 2)
                buttons.restartButtonClicked()
        }
    }

    Component.onCompleted: buttons.shownMode = buttons.mode
    onModeChanged: swap.restart()

    SequentialAnimation {
        id: swap
        NumberAnimation { target: button; property: "y"; to: -20; duration: 250; easing.type: Easing.OutQuad }
        ScriptAction { script: buttons.shownMode = buttons.mode }
        NumberAnimation { target: button; property: "y"; to: 0; duration: 250; easing.type: Easing.OutQuad }
    }
}
