import QtQuick 2.12

Rectangle {
    width: 300
    height: 120
    color: "white"

    // Set from the helper the view hands to every QML file.
    property bool software: helper.sw

    MouseArea {
        objectName: "hoverArea"
        anchors.fill: parent
        hoverEnabled: true
    }

    Item {
        objectName: "_tooltip_"
        x: 20
        y: 10
        width: 50
        height: 20
        property string tooltip: "wide tip"
        signal tooltipAboutToShow()
        signal tooltipAboutToHide()
    }

    Item {
        objectName: "_tooltip_"
        x: 20
        y: 40
        width: 0
        height: 20
        property string tooltip: "zero tip"
        signal tooltipAboutToShow()
        signal tooltipAboutToHide()
    }
}
