import QtQuick 2.15
import UI.Controls 1.0

Item {
    property int digit: 0
    width: 28
    height: 46

    UIImage2X {
        id: image
        source: "Image/Number" + parent.digit + ".png"
    }
}
