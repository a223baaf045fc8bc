/*
 * Turns the raw events of one widget into press, click, hover, drag and resize behaviour. The
 * filter sees events before the widget does and swallows the mouse and hover ones it handles. A
 * left press records pointer, geometry and region; later hover moves work from that record to
 * resize or move the widget, and the release ends the gesture and may report a click. The region
 * list is rebuilt when the widget is resized.
 */
#include "pueventhandlerprivate.h"

#include "wyxlog.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QScreen>

PUEventHandlerPrivate::PUEventHandlerPrivate(PUEventHandler *owner, QWidget *widget)
    : owner(owner), widget(widget)
{
    if (!widget)
        return;
    // Qt sends HoverMove to widgets with this attribute. Those events drive both the cursor and
    // the drag, as MouseMove is swallowed without being used.
    widget->setAttribute(Qt::WA_Hover);
    widget->installEventFilter(this);
}

void PUEventHandlerPrivate::repaint()
{
    if (widget)
        widget->update();
}

void PUEventHandlerPrivate::restoreCursor()
{
    if (widget)
        widget->setCursor(handCursor ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void PUEventHandlerPrivate::rebuildRegions()
{
    if (widget)
        regions = PUEventHandler::buildRegions(widget->size(), edgeWidth);
}

bool PUEventHandlerPrivate::eventFilter(QObject *watched, QEvent *event)
{
    // The pointer is null once the widget is destroyed, so late events fall through to the base
    // class.
    if (!widget || watched != widget.data())
        return QObject::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (owner->isEventEnabled())
            doMouseButtonPress(static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseButtonRelease:
        if (owner->isEventEnabled())
            doMouseButtonRelease();
        break;
    case QEvent::MouseMove:
        break;
    case QEvent::HoverMove:
        if (owner->isEventEnabled())
            doHoverEvent(static_cast<QHoverEvent *>(event));
        break;
    case QEvent::Resize:
        if (owner->isEventEnabled())
            rebuildRegions();
        // Widgets deriving from the handler still need their own resize handling.
        return false;
    case QEvent::MouseButtonDblClick: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton)
            owner->doubleClicked(me->pos());
        break;
    }
    case QEvent::Enter:
        if (hoverable && !hovered) {
            hovered = true;
            repaint();
        }
        break;
    case QEvent::Leave:
        if (hoverable && hovered) {
            hovered = false;
            repaint();
        }
        break;
    case QEvent::Show:
        widget->setAttribute(Qt::WA_Mapped);
        return QObject::eventFilter(watched, event);
    default:
        return QObject::eventFilter(watched, event);
    }
    // A click may have deleted this object by now, so from here on the event alone is touched.
    // Returning true keeps the event from the widget's own handlers.
    event->accept();
    return event->isAccepted();
}

void PUEventHandlerPrivate::doMouseButtonPress(QMouseEvent *event)
{
    const bool left = event->button() == Qt::LeftButton;
    if (left) {
        pressPos = event->pos();
        pressGeometry = widget->geometry();
        pressRegion = owner->hitTest(pressPos);
    } else {
        // Another button cancels the gesture: if it goes down while the left one is held, the drag
        // stops and the later release does not click.
        pressPos = QPoint();
        pressGeometry = QRect();
        pressRegion = 0;
    }
    if (m_pressed != left) {
        m_pressed = left;
        // The pressed look matters for clickable items; a moveable window is not repainted for it.
        if (!m_moveable && m_clickable)
            repaint();
    }
}

void PUEventHandlerPrivate::doMouseButtonRelease()
{
    restoreCursor();
    LOG_DEBUG(QStringLiteral("m_pressed=%1,m_moveable=%2,m_clickable=%3")
                  .arg(WYX::debugString(m_pressed), WYX::debugString(m_moveable),
                       WYX::debugString(m_clickable)));
    if (m_pressed) {
        if (resetHoverOnRelease)
            hovered = false;
        m_pressed = false;
        if (!m_moveable && m_clickable)
            repaint();
        // The release position is not checked: a press inside and a release outside clicks.
        if (m_clickable) {
            pressRegion = 0;
            // Last: a receiver of the click may delete the widget and this handler with it.
            owner->doClicked();
            return;
        }
    }
    pressRegion = 0;
}

void PUEventHandlerPrivate::doHoverEvent(QHoverEvent *event)
{
    const QPoint p = event->pos();
    // Without resizing there is no edge cursor to update, so an unpressed pointer needs no work.
    if (!resizable && !m_pressed)
        return;
    if (resizable && !m_pressed) {
        widget->setCursor(PUEventHandler::cursorForRegion(owner->hitTest(p), handCursor));
        return;
    }

    // Both points are in widget coordinates. When the widget's origin follows the pointer (left or
    // top edge, or a move), this is the step since the last geometry; when the origin stays put
    // (right or bottom edge), it is the whole distance since the press.
    const int dx = p.x() - pressPos.x();
    const int dy = p.y() - pressPos.y();
    const QRect cur = widget->geometry();
    const QRect press = pressGeometry;
    QRect next = cur;

    // The screen under the grabbed point sets the limits, then the one under the window's corner,
    // then the one under the cursor.
    QScreen *screen = QGuiApplication::screenAt(widget->mapToGlobal(pressPos));
    if (!screen)
        screen = QGuiApplication::screenAt(cur.topLeft());
    if (!screen)
        screen = QGuiApplication::screenAt(QCursor::pos() + QPoint(1, 1));
    if (!screen) {
        LOG_INFO(QStringLiteral("TEST_RESIZE:screen=%1").arg(WYX::debugString(screen)));
        return;
    }
    const QRect avail = screen->availableGeometry();

    if (resizable) {
        const int minW = widget->minimumWidth();
        const int minH = widget->minimumHeight();
        if (pressRegion & PUEventHandler::RegionLeft) {
            int x = cur.x() + dx;
            // Stops the left edge before the minimum width is passed; setLeft leaves the right
            // edge where it is.
            if (cur.right() < x + minW)
                x = cur.right() - minW;
            x = qMax(x, avail.left());
            next.setLeft(x);
        }
        if (pressRegion & PUEventHandler::RegionTop) {
            int y = cur.y() + dy;
            if (cur.bottom() < y + minH)
                y = cur.bottom() - minH;
            y = qMax(y, avail.top());
            next.setTop(y);
        }
        // Starts from the width at press time because the offset is the total one: pressed at 396
        // in a 400 wide window, a pointer at 420 gives 424.
        if (pressRegion & PUEventHandler::RegionRight)
            next.setWidth(qMax(minW, press.width() + dx));
        if (pressRegion & PUEventHandler::RegionBottom) {
            int height = qMax(minH, press.height() + dy);
            // The screen limit comes after the minimum and wins: with a bottom of 1039 and a top
            // of 800 the height ends at 239.
            if (avail.bottom() < height + press.top())
                height = avail.bottom() - press.top();
            next.setHeight(height);
        }
        widget->setGeometry(next);
    }

    if (!m_moveable)
        return;
    // A drag that starts on an edge resizes and never moves.
    if (resizable && pressRegion != PUEventHandler::RegionInner)
        return;
    const int m = PUEventHandler::kVisibleMargin;
    int x = widget->x() + dx;
    int y = widget->y() + dy;
    // The upper limit is applied last, so the window's top never ends above the available area.
    y = qMin(y, avail.bottom() - m);
    y = qMax(y, avail.top());
    x = qMin(x, avail.right() - m);
    // On a screen from 0 to 1919, a 400 wide window may go from x = -382 to 1901, which keeps a
    // strip to grab at either side.
    x = qMax(x, avail.left() + m - widget->width());
    widget->move(x, y);
}
