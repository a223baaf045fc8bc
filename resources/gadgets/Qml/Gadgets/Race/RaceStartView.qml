import QtQuick 2.15
import UI.Controls 1.0

Item {
    anchors.fill: parent
    Component.onCompleted: {
        main.disabled = false
        main.interactive = true
    }

    UIText {
        id: label
        anchors.centerIn: parent
        face: "微软雅黑"
        size: 20
        color: "#FF6A00"
        caption: main.owner ? "开始抢答" : "抢答"
        SequentialAnimation on scale {
            running: !main.owner
            loops: Animation.Infinite
            NumberAnimation { from: 1.0; to: 1.2; duration: 500 }
            NumberAnimation { from: 1.2; to: 1.0; duration: 500 }
        }
    }

    Connections {
        target: main
        function onButtonClicked() {
            main.interactive = false
            main.raceStarted()
        }
    }
}
