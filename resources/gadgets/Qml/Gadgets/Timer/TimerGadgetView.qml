import QtQuick 2.15
import ".."
import KX.TimerGadget 1.0

GadgetView {
    id: root

    Column {
        id: main
        objectName: "main"
        spacing: -5

        property int $clockTime: 0
        property int $clockStatus: TimerGadget.Default

        function setClockStatus(status) {
            main.$clockStatus = status
            if (status === TimerGadget.Finished)
                box.indicator.flash()
        }

        TimerBox {
            id: box
            objectName: "box"
            editable: root.$owner && !root.$observer && main.$clockStatus === TimerGadget.Default
            onStarted: {
                main.$clockStatus = TimerGadget.Running
                if (root.$owner)
                    main.$clockTime = box.currentTime
                box.indicator.reset()
            }
            onFinished: {
                box.indicator.flash()
                main.$clockStatus = TimerGadget.Finished
            }
        }

        TimerFunctionButton {
            id: buttons
            objectName: "buttons"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.$owner
            opacity: root.$hovered ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 200 } }
            mode: main.$clockStatus === TimerGadget.Default ? (box.valid ? 1 : 0)
                : main.$clockStatus === TimerGadget.Finished ? 2 : 0
            onRestartButtonClicked: {
                box.setValue(main.$clockTime)
                box.indicator.reset()
                main.$clockStatus = TimerGadget.Default
            }
        }
    }
}
