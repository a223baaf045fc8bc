import QtQuick 2.15
import UI.Controls 1.0

// The upper half of the panel: close, state icon and caption, and the action's button.
Item {
    id: panel
    property int action: 0
    readonly property string images: "qrc:/Image/AnswerSheet/"

    SheetButton {
        objectName: "closeButton"
        x: 116
        y: 12
        width: 16
        height: 16
        visible: panel.action !== 1
        name: "CloseButton"
    }

    UIImage2X {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 34
        source: panel.images + (panel.action === 1 ? "PeekPaperIcon" : panel.action === 2 ? "CheckPaperIcon"
                                                                                          : "DefaultPaperIcon") + ".png"
    }

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 109
        font.pixelSize: 14
        color: "#7F899A"
        text: panel.action === 1 ? "正在答题" : panel.action === 2 ? "正在查阅" : "答题纸"
    }

    SheetButton {
        objectName: "startButton"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 144
        visible: panel.action === 0
        name: "StartButton"
    }
    SheetButton {
        objectName: "checkButton"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 144
        visible: panel.action === 1
        name: "CheckButton"
    }
    SheetButton {
        objectName: "finishButton"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 144
        visible: panel.action === 2
        name: "FinishButton"
    }
}
