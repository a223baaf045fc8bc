import QtQuick 2.15

Text {
    property string face: ""
    property int size: 12
    property alias caption: label.text
    property bool hCenter: false
    property bool vCenter: false

    id: label
    font.family: face
    font.pixelSize: size
    horizontalAlignment: hCenter ? Text.AlignHCenter : Text.AlignLeft
    verticalAlignment: vCenter ? Text.AlignVCenter : Text.AlignTop
}
