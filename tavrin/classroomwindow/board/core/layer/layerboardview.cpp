/*
 * Lays a stack of equally high pages over one scene and converts between a page with a point on it
 * and a scene point. The page height comes from the factor and the view's size, and the scene
 * rectangle, the scroll position and both conversions depend on it. The page count must be set
 * before a page can be chosen. Wheel, key and mouse input is partly passed on, depending on
 * whether the board is operable and which tool is active.
 */
#include "layerboardview.h"

#include "boardscene.h"
#include "wyxlog.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QWheelEvent>

#include <climits>
#include <cmath>

namespace KX {

LayerBoardView::LayerBoardView(QWidget *parent) : BoardView(true, QColor(Qt::transparent), parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// Up to factor 1 a page is as high as the last resize reported, so it is 0 before the first one.
// Above that the width decides: width 960 with factor 2 gives 960 * 2 * 1080 / 1920 = 1080.
int LayerBoardView::pageHeight() const
{
    if (m_pageHeightFactor <= 1)
        return m_pageHeightFactor * m_height;
    return width() * m_pageHeightFactor * 1080 / 1920;
}

int LayerBoardView::setPageCount(int n)
{
    if (n <= 0)
        return n;
    m_pageCount = n;
    fitScene(n, 0);
    m_width = width();
    if (m_scene)
        m_scene->setSceneRect(0, 0, m_width, totalHeight());
    emit ready();
    return 0;
}

void LayerBoardView::setCurrentPage(int n)
{
    if (n < 0 || n >= m_pageCount)
        return;
    m_currentPage = n;
    setScrollPosition(n * pageHeight());
}

void LayerBoardView::updateMouseTransparency()
{
    if (m_scene && m_scene->action() == BoardActionNone)
        setAttribute(Qt::WA_TransparentForMouseEvents, isMouseTransparentWhenIdle());
}

double LayerBoardView::aspectRatio() const
{
    if (m_pageHeightFactor >= 2)
        return (16.0 / 9.0) / m_pageHeightFactor;
    return BoardView::aspectRatio();
}

void LayerBoardView::setOperable(bool on)
{
    // The base class goes first because the transparency is worked out from the new flags.
    BoardView::setOperable(on);
    updateMouseTransparency();
}

void LayerBoardView::setPenOperable(bool on)
{
    BoardView::setPenOperable(on);
    updateMouseTransparency();
}

QPointF LayerBoardView::toScenePos(const BoardPosition &position) const
{
    return QPointF(position.point.x(), position.point.y() + qreal(position.page) * pageHeight());
}

BoardPosition LayerBoardView::fromScenePos(const QPointF &q, int page) const
{
    const int h = pageHeight();
    if (page == -1) {
        // Page height 500 and y 1250 give page 2 with 250 left over. Truncation keeps a point
        // slightly above the scene on page 0 with a negative y. The bounds matter because casting
        // an out-of-range double to int is undefined.
        const qreal pages = h > 0 ? std::trunc(q.y() / h) : 0;
        page = std::isfinite(pages) ? int(qBound<qreal>(INT_MIN, pages, INT_MAX)) : 0;
    }
    return BoardPosition{page, QPointF(q.x(), q.y() - qreal(page) * h)};
}

void LayerBoardView::wheelEvent(QWheelEvent *event)
{
    WYX_AUTO_TIMER();
    // An operable board leaves the wheel to the page beneath, which pages itself; otherwise the
    // wheel is swallowed: a layer board never scrolls by wheel.
    if (isOperable() || isPenOperable())
        event->ignore();
    else
        event->accept();
}

void LayerBoardView::keyPressEvent(QKeyEvent *event)
{
    if (m_scene)
        QCoreApplication::sendEvent(m_scene, event);
}

void LayerBoardView::keyReleaseEvent(QKeyEvent *event)
{
    if (m_scene)
        QCoreApplication::sendEvent(m_scene, event);
    const int tool = action();
    if (tool != BoardActionPen && tool != BoardActionPointer)
        return;
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Up)
        emit sigPreClicked();
    else if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Down)
        emit sigNextClicked();
}

void LayerBoardView::resizeEvent(QResizeEvent *event)
{
    // Read before m_height changes. With factor 1, three pages of 500 scrolled to 500 become three
    // of 600 scrolled to 1800 * 500 / 1500 = 600, so the same page stays in view.
    const int oldTotal = totalHeight();
    const int oldPosition = scrollPosition();
    QGraphicsView::resizeEvent(event);
    m_width = event->size().width();
    m_height = event->size().height();
    const int total = totalHeight();
    if (m_scene)
        m_scene->setSceneRect(QRectF(QPointF(0, 0), *pagedSceneSize()));
    if (oldTotal != 0)
        setScrollPosition(int(std::trunc(double(total) * oldPosition / oldTotal)));
}

} // namespace KX
