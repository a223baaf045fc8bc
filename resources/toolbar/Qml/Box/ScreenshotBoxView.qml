import QtQuick 2.15
import "Controls"

BoxView {
    id: box
    signal screenshotShowWindowButtonClicked()
    signal screenshotHideWindowButtonClicked()

    Column {
        spacing: 4
        MenuItem {
            objectName: "showWindow"
            dark: box.dark
            text: "截图"
            onClicked: box.screenshotShowWindowButtonClicked()
        }
        MenuItem {
            objectName: "hideWindow"
            dark: box.dark
            text: "隐藏窗口截图"
            onClicked: box.screenshotHideWindowButtonClicked()
        }
    }
}
