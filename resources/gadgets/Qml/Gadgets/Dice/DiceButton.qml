import QtQuick 2.15
import UI.Controls 1.0

UIButton {
    id: button
    property alias source: faceImage.source
    property real faceScale: 1.0

    defaultSource: "Image/CircleButton.png"
    hoveredSource: "Image/CircleButtonHovered.png"
    pressedSource: "Image/CircleButtonPressed.png"

    UIImage2X {
        id: faceImage
        anchors.centerIn: parent
        scale: button.faceScale
    }
}
