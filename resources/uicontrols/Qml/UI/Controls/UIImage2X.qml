import QtQuick 2.15

// The images are made at double resolution: drawn at half their pixel size.
Image {
    width: sourceSize.width / 2
    height: sourceSize.height / 2
    smooth: true
    mipmap: true
}
