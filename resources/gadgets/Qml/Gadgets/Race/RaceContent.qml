import QtQuick 2.15
import UI.Controls 1.0

// The race's round button with its current screen. Clicks come from the host widget's click
// test (triggerButtonClick), so a drag of the panel is never a press.
Item {
    id: main
    property Item gadget
    readonly property bool owner: gadget ? gadget.$owner : false
    property bool disabled: false
    property bool interactive: false
    // The first screen follows the owner flag until a race step sets one.
    property string screen: owner ? "RaceStartView.qml" : "RacePrepareView.qml"

    signal raceChosen()
    signal raceStarted()
    signal raceFinished()
    signal buttonClicked()

    width: 130
    height: 130

    UIButton {
        id: button
        anchors.fill: parent
        defaultSource: "Image/CircleButton.png"
        hoveredSource: "Image/CircleButtonHovered.png"
        pressedSource: "Image/CircleButtonPressed.png"
        disabledSource: "Image/CircleButtonPressed.png"
        disabled: main.disabled
        forceHovered: main.interactive && drag.hovered
        forcePressed: main.interactive && drag.pressed
    }

    Loader {
        id: screenLoader
        anchors.fill: parent
        source: main.screen
    }

    UIDragArea {
        id: drag
        objectName: "drag"
        anchors.fill: parent
        cursorShape: main.interactive ? Qt.PointingHandCursor : Qt.ArrowCursor
    }

    function triggerButtonClick() {
        if (main.interactive)
            main.buttonClicked()
    }

    function startRacing() {
        main.screen = ""
        main.screen = main.owner ? "RacePrepareView.qml" : "RaceProcessView.qml"
    }

    function finishRacing() {
        main.screen = ""
        main.screen = "RaceFinishView.qml"
    }

    function restartRacing() {
        gadget.$raceWinnerId = 0
        gadget.$raceWinnerName = ""
        gadget.$raceTotalPeople = 0
        gadget.$raceCurrentPeople = 0
        main.screen = ""
        main.screen = "RaceStartView.qml"
    }

    // Called by the countdown screen when it has run out.
    function prepareEnded() {
        main.screen = main.owner ? "RaceProcessView.qml" : "RaceStartView.qml"
    }

    // Called by the owner's waiting screen when its ring has run out.
    function processEnded() {
        main.raceFinished()
    }
}
