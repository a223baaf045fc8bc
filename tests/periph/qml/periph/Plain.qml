import QtQuick 2.12

Rectangle {
    width: 64
    height: 48
    color: "steelblue"
}
