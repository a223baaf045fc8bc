import QtQuick 2.15

// Reports a drag as offsets from the press point; every release, a drag included, also
// counts as a click.
UIMouseArea {
    id: area
    signal dragBegun(int x, int y)
    signal dragging(int dx, int dy)
    signal dragFinished(int x, int y)

    property point pressPoint

    onPressed: {
        pressPoint = Qt.point(mouse.x, mouse.y)
        area.dragBegun(mouse.x, mouse.y)
    }
    onPositionChanged: {
        if (mouse.buttons & Qt.LeftButton)
            area.dragging(mouse.x - pressPoint.x, mouse.y - pressPoint.y)
    }
    onReleased: {
        area.dragFinished(mouse.x, mouse.y)
        // The mouse area clicks by itself on a release over it; elsewhere the click is ours.
        if (mouse.x < 0 || mouse.y < 0 || mouse.x >= width || mouse.y >= height)
            area.clicked(mouse)
    }
}
