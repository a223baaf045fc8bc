import QtQuick 2.15
import UI.Controls 1.0

UIButton {
    width: 20
    height: 20
    defaultSource: "Image/CloseButton.png"
    hoveredSource: "Image/CloseButtonHovered.png"
    pressedSource: "Image/CloseButtonPressed.png"
}
