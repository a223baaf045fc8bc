import QtQuick 2.15

Item {
    property real spacing: 0
    width: spacing
    height: spacing
}
