import QtQuick 2.15

Column {
    property bool dark: false
    Rectangle { width: 70; height: 1; color: dark ? "#666666" : "#E5E5E5" }
    Rectangle { width: 70; height: 1; color: dark ? "#666666" : "#EEF1F5" }
}
