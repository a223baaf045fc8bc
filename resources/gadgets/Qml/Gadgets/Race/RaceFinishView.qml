import QtQuick 2.15
import UI.Controls 1.0

// The winner's name, or that nobody answered.
Item {
    anchors.fill: parent
    readonly property bool hasWinner: main.gadget && main.gadget.$raceWinnerId > 0

    Component.onCompleted: {
        main.interactive = main.owner
        main.disabled = hasWinner ? false : !main.owner
        if (hasWinner)
            pop.start()
    }

    UIText {
        id: winner
        objectName: "raceWinnerText"
        visible: hasWinner
        anchors.centerIn: parent
        width: Math.min(implicitWidth, 80)
        elide: Text.ElideRight
        face: "微软雅黑"
        size: 20
        color: "#FF6A00"
        caption: main.gadget ? main.gadget.$raceWinnerName : ""
        SequentialAnimation {
            id: pop
            NumberAnimation { target: winner; property: "scale"; to: 1.2; duration: 250 }
            NumberAnimation { target: winner; property: "scale"; to: 1.0; duration: 200 }
        }
    }

    Column {
        anchors.centerIn: parent
        visible: !hasWinner
        UIText {
            objectName: "raceNobodyText"
            anchors.horizontalCenter: parent.horizontalCenter
            face: "微软雅黑"
            size: 20
            color: main.owner ? "#FF6A00" : "#7F899A"
            caption: "无人抢答"
        }
        UIText {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: main.owner
            face: "微软雅黑"
            size: 14
            color: "#7F899A"
            caption: "重新开始"
        }
    }

    Connections {
        target: main
        function onButtonClicked() {
            main.interactive = false
            main.raceChosen()
        }
    }
}
