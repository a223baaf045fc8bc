import QtQuick 2.15

Rectangle {
    width: 2 * radius
    height: 2 * radius
}
