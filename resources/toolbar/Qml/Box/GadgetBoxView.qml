import QtQuick 2.15
import "Controls"

// Hidden items leave no gap: the grid places only the visible ones.
BoxView {
    id: box
    property bool answerCardBtnVisible: false
    property bool clockBtnVisible: false
    property bool answerSheetBtnVisible: false
    property bool diceBtnVisible: false
    property bool raceBtnVisible: false
    property bool screenShareBtnVisible: false
    property bool praiseListButtonVisible: false

    signal diceButtonClicked()
    signal raceButtonClicked()
    signal clockButtonClicked()
    signal answerCardButtonClicked()
    signal answerSheetButtonClicked()
    signal screenShareButtonClicked()
    signal loadButtonClicked()
    signal saveButtonClicked()
    signal praiseListButtonClicked()

    Grid {
        columns: 3
        spacing: 7
        ToolButton {
            objectName: "AnswerCard"; icon: "AnswerCard"; text: "答题卡"; value: 0; dark: box.dark
            visible: box.answerCardBtnVisible
            onClicked: box.answerCardButtonClicked()
        }
        ToolButton {
            objectName: "Clock"; icon: "Clock"; text: "计时器"; value: 1; dark: box.dark
            visible: box.clockBtnVisible
            onClicked: box.clockButtonClicked()
        }
        ToolButton {
            objectName: "AnswerSheet"; icon: "AnswerSheet"; text: "答题纸"; value: 2; dark: box.dark
            visible: box.answerSheetBtnVisible
            onClicked: box.answerSheetButtonClicked()
        }
        ToolButton {
            objectName: "Dice"; icon: "Dice"; text: "掷骰子"; value: 3; dark: box.dark
            visible: box.diceBtnVisible
            onClicked: box.diceButtonClicked()
        }
        ToolButton {
            objectName: "Race"; icon: "Race"; text: "抢答器"; value: 4; dark: box.dark
            visible: box.raceBtnVisible
            onClicked: box.raceButtonClicked()
        }
        ToolButton {
            objectName: "ScreenShare"; icon: "ScreenShare"; text: "屏幕共享"; value: 5; dark: box.dark
            visible: box.screenShareBtnVisible
            onClicked: box.screenShareButtonClicked()
        }
        ToolButton {
            objectName: "BlackBoardImport"; icon: "BlackBoardImport"; text: "加载板书"; value: 6; dark: box.dark
            visible: box.$saveDataEnable
            onClicked: box.loadButtonClicked()
        }
        ToolButton {
            objectName: "BlackBoardExport"; icon: "BlackBoardExport"; text: "保存板书"; value: 7; dark: box.dark
            visible: box.$saveDataEnable
            onClicked: box.saveButtonClicked()
        }
        ToolButton {
            objectName: "PraiseList"; icon: "PraiseList"; text: "点赞排行"; value: 8; dark: box.dark
            visible: box.praiseListButtonVisible
            onClicked: box.praiseListButtonClicked()
        }
    }
}
