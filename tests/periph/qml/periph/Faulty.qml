import QtQuick 2.12

Item {
    width: 10
    height: 10
    Component.onCompleted: noSuchFunction()
}
