/*
 * Lets the user drag a widget by its title band and resize it by its borders. updateRegions() lays
 * out the rectangles, hitTest() turns a mouse position into one of them, and a press stores that
 * region in m_operation. Moves then follow the stored region, not the one now under the mouse,
 * until the release reports a change and clears it.
 */
#include "resizablewidget.h"

#include <QChildEvent>
#include <QMouseEvent>

namespace KX {

ResizableWidget::ResizableWidget(int borderWidth, int titleHeight, QWidget *parent, const QSize &size,
                                 const QSize &minimumSize, const QSize &maximumSize)
    : QWidget(parent), m_borderWidth(borderWidth), m_titleHeight(titleHeight)
{
    // An omitted size is an invalid QSize, so the widget keeps Qt's own default for it.
    if (size.isValid())
        resize(size);
    if (minimumSize.isValid())
        setMinimumSize(minimumSize);
    if (maximumSize.isValid())
        setMaximumSize(maximumSize);
    // Without tracking, move events arrive only while a button is down, and the cursor could not
    // change on hover.
    setMouseTracking(true);
    installEventFilter(this);
    // Qt holds back the resize event of a hidden widget until it is shown, so the regions are also
    // laid out here.
    updateRegions();
}

// With a border of 5, a title height of 30 and a widget of 200 x 100, Title is 190 x 30 at (5, 5)
// and Right is 5 x 90 at (195, 5). The corners take the squares that the four edges leave free.
void ResizableWidget::updateRegions()
{
    const int b = m_borderWidth;
    const int w = width();
    const int h = height();
    m_regions[Title] = QRect(b, b, w - 2 * b, m_titleHeight);
    m_regions[Top] = QRect(b, 0, w - 2 * b, b);
    m_regions[Left] = QRect(0, b, b, h - 2 * b);
    m_regions[Right] = QRect(w - b, b, b, h - 2 * b);
    m_regions[Bottom] = QRect(b, h - b, w - 2 * b, b);
    m_regions[TopLeft] = QRect(0, 0, b, b);
    m_regions[TopRight] = QRect(w - b, 0, b, b);
    m_regions[BottomLeft] = QRect(0, h - b, b, b);
    m_regions[BottomRight] = QRect(w - b, h - b, b, b);
}

int ResizableWidget::hitTest(const QPoint &pos) const
{
    // Relies on the border values running without a gap from Top to BottomRight. Borders are
    // tested first, so they win where a tall title band reaches into them.
    for (int region = Top; region <= BottomRight; ++region) {
        if (m_regions[region].contains(pos))
            return region;
    }
    return m_regions[Title].contains(pos) ? Title : NoRegion;
}

void ResizableWidget::showCursorFor(int region)
{
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (m_resizable) {
        switch (region) {
        case Top:
        case Bottom:
            shape = Qt::SizeVerCursor;
            break;
        case Left:
        case Right:
            shape = Qt::SizeHorCursor;
            break;
        case TopLeft:
        case BottomRight:
            shape = Qt::SizeFDiagCursor;
            break;
        case TopRight:
        case BottomLeft:
            shape = Qt::SizeBDiagCursor;
            break;
        default:
            break;
        }
    }
    setCursor(shape);
}

void ResizableWidget::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    const int region = hitTest(event->pos());
    if (region == NoRegion || (region == Title && m_movable) || (region >= Top && m_resizable))
        m_operation = region;
    if (m_operation == Title) {
        // Added back on each move to keep the grabbed point under the mouse: a window at (100,
        // 100) pressed at (130, 110) stores (-30, -10), and a mouse at (150, 120) puts it at (120,
        // 110).
        m_offset = geometry().topLeft() - event->globalPos();
        m_pressPos = pos();
    } else if (m_operation >= Top) {
        m_pressSize = size();
    }
}

void ResizableWidget::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    showCursorFor(m_operation != NoRegion ? m_operation : hitTest(event->pos()));
    if (m_operation == Title) {
        move(event->globalPos() + m_offset);
        return;
    }
    if (m_operation < Top)
        return;
    // geometry() is in the parent's coordinates, or in the screen's for a widget without a parent,
    // so the mouse has to be mapped the same way.
    const QPoint p = parentWidget() ? mapToParent(event->pos()) : mapToGlobal(event->pos());
    QRect g = geometry();
    switch (m_operation) {
    case Top:
        g.setTop(p.y());
        break;
    case Left:
        g.setLeft(p.x());
        break;
    case Right:
        g.setRight(p.x());
        break;
    case Bottom:
        g.setBottom(p.y());
        break;
    case TopLeft:
        g.setTopLeft(p);
        break;
    case TopRight:
        g.setTopRight(p);
        break;
    case BottomLeft:
        g.setBottomLeft(p);
        break;
    case BottomRight:
        g.setBottomRight(p);
        break;
    default:
        break;
    }
    // Keep the opposite edge in place when the minimum or maximum size limits the change.
    const QSize bounded = g.size().expandedTo(minimumSize()).boundedTo(maximumSize());
    // QRect's bottom is top + height - 1, hence the + 1: bottom 199 and a bounded height of 100
    // give top 100.
    if (m_operation == Top || m_operation == TopLeft || m_operation == TopRight)
        g.setTop(g.bottom() - bounded.height() + 1);
    else
        g.setHeight(bounded.height());
    if (m_operation == Left || m_operation == TopLeft || m_operation == BottomLeft)
        g.setLeft(g.right() - bounded.width() + 1);
    else
        g.setWidth(bounded.width());
    setGeometry(g);
}

void ResizableWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // A click without a change emits nothing. m_operation is cleared only after the signals, so
    // directly connected slots still see isMoving() or isResizing() as true.
    if (m_operation == Title && pos() != m_pressPos)
        emit moved();
    else if (m_operation >= Top && size() != m_pressSize)
        emit resized();
    m_operation = NoRegion;
}

void ResizableWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateRegions();
}

void ResizableWidget::childEvent(QChildEvent *event)
{
    QWidget::childEvent(event);
    // The child may still be under construction here, so only its QObject side is used.
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
}

bool ResizableWidget::eventFilter(QObject *watched, QEvent *event)
{
    // A child without a cursor of its own shows this widget's, so a resize cursor set at the
    // border would otherwise stay on over the child.
    if (watched != this && event->type() == QEvent::Enter)
        setCursor(Qt::ArrowCursor);
    return QWidget::eventFilter(watched, event);
}

} // namespace KX
