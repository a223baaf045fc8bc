import QtQuick 2.15
import ".."

GadgetView {
    id: root
    property int $raceWinnerId: 0
    property string $raceWinnerName: ""
    property int $raceTotalTime: 5
    property int $racePrepareTime: 3
    property int $raceTotalPeople: 0
    property int $raceCurrentPeople: 0

    function increaseCurrentPeople() {
        root.$raceCurrentPeople += 1
    }

    RaceContent {
        objectName: "main"
        gadget: root
    }
}
