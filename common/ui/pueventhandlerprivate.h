/*
 * Holds the settings and gesture state that the event filter shares with its PUEventHandler, which
 * reads and writes them directly.
 */
#pragma once

#include "pueventhandler.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class QHoverEvent;
class QMouseEvent;

// The event filter that does the work of a PUEventHandler on its widget.
class PUEventHandlerPrivate : public QObject
{
    Q_OBJECT
public:
    PUEventHandlerPrivate(PUEventHandler *owner, QWidget *widget);

    bool eventFilter(QObject *watched, QEvent *event) override;

    void doMouseButtonPress(QMouseEvent *event);
    void doMouseButtonRelease();
    void doHoverEvent(QHoverEvent *event);
    void rebuildRegions();
    void restoreCursor();
    void repaint();

    PUEventHandler *owner;
    // Becomes null by itself when the widget is destroyed, so methods test it before use.
    QPointer<QWidget> widget;
    bool m_moveable = false;
    bool resizable = false;
    bool m_clickable = false;
    bool hoverable = false;
    bool handCursor = false;
    bool m_pressed = false;
    bool hovered = false;
    bool checked = false;
    bool forceHover = false;
    bool resetHoverOnRelease = false;
    // Region code under the last left press; 0 between gestures.
    int pressRegion = 0;
    PUEventHandler::RegionList regions;
    int edgeWidth = PUEventHandler::kEdgeWidth;
    // In widget coordinates, unlike the geometry below, which is in the parent's.
    QPoint pressPos;
    QRect pressGeometry;
};
