import QtQuick 2.15
import UI.Controls 1.0

// A panel button from its three images, drawn at half their pixel size.
UIButton {
    property string name
    width: implicitWidth / 2
    height: implicitHeight / 2
    defaultSource: "qrc:/Image/AnswerSheet/" + name + ".png"
    hoveredSource: "qrc:/Image/AnswerSheet/" + name + "Hovered.png"
    pressedSource: "qrc:/Image/AnswerSheet/" + name + "Pressed.png"
}
