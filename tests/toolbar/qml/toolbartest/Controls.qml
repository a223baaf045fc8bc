import QtQuick 2.15
import UI.Controls 1.0

Item {
    width: 300
    height: 200

    property var events: []

    UIButton {
        objectName: "plain"
        x: 0; y: 0; width: 40; height: 40
        defaultSource: "qrc:/Svg/White/ToolButton/DiceButton.svg"
    }
    UIButton {
        objectName: "full"
        x: 50; y: 0; width: 40; height: 40
        defaultSource: "qrc:/Svg/White/ToolButton/DiceButton.svg"
        hoveredSource: "qrc:/Svg/White/ToolButton/DiceButtonHovered.svg"
        onClicked: events.push("clicked")
        onEntered: events.push("entered")
        onLeaved: events.push("leaved")
    }
    Item {
        x: 100; y: 0; width: 100; height: 100
        // Fills its parent.
        UIDragArea {
            objectName: "drag"
            onDragBegun: events.push("begun " + x + "," + y)
            onDragging: events.push("dragging " + dx + "," + dy)
            onDragFinished: events.push("finished " + x + "," + y)
            onClicked: events.push("click")
        }
    }
    UIImage2X {
        objectName: "half"
        y: 50
        source: "qrc:/Image/Color/NewArrow.png"
    }
    UICircle { objectName: "circle"; y: 120; radius: 5 }
    UISpacer { objectName: "spacer"; y: 140; spacing: 7 }
    UIText { objectName: "text"; y: 150; face: "Sans"; size: 14; caption: "abc"; hCenter: true }
    Rectangle { id: picture; objectName: "picture"; x: 200; y: 120; width: 20; height: 20; color: "red" }
    UIShaderEffect { objectName: "effect"; x: 200; y: 120; width: 20; height: 20; sourceItem: picture }
}
