#pragma once

// Mouse drags and tablet strokes made the way the windowing system delivers them: events sent
// to the widget that would receive them, with the held buttons set on every move.
#include <QApplication>
#include <QGraphicsView>
#include <QList>
#include <QMouseEvent>
#include <QPoint>
#include <QTabletEvent>

namespace BoardInput {

inline void mouse(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
                  Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons, modifiers);
    QApplication::sendEvent(target, &event);
}

// Press at the first point, one move per further point, release at the last; positions are in
// the view's viewport.
inline void drag(QGraphicsView *view, const QList<QPoint> &points, Qt::MouseButton button = Qt::LeftButton)
{
    if (points.isEmpty())
        return;
    QWidget *port = view->viewport();
    mouse(port, QEvent::MouseButtonPress, points.first(), button, button);
    for (int i = 1; i < points.size(); ++i)
        mouse(port, QEvent::MouseMove, points.at(i), Qt::NoButton, button);
    mouse(port, QEvent::MouseButtonRelease, points.last(), button, Qt::NoButton);
}

inline void click(QGraphicsView *view, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton)
{
    drag(view, {pos}, button);
}

inline void tablet(QWidget *target, QEvent::Type type, const QPointF &pos, Qt::MouseButton button,
                   Qt::MouseButtons buttons, qreal pressure = 0.5)
{
    QTabletEvent event(type, pos, QPointF(target->mapToGlobal(pos.toPoint())), QTabletEvent::Stylus,
                       QTabletEvent::Pen, pressure, 0, 0, 0, 0, 0, Qt::NoModifier, 1, button, buttons);
    QApplication::sendEvent(target, &event);
}

// A pen stroke on a tablet: press, moves and release at those view positions.
inline void tabletStroke(QWidget *target, const QList<QPointF> &points)
{
    if (points.isEmpty())
        return;
    tablet(target, QEvent::TabletPress, points.first(), Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i < points.size(); ++i)
        tablet(target, QEvent::TabletMove, points.at(i), Qt::NoButton, Qt::LeftButton);
    tablet(target, QEvent::TabletRelease, points.last(), Qt::LeftButton, Qt::NoButton);
}

} // namespace BoardInput
