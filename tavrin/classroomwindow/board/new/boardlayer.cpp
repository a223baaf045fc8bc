/*
 * Maps between board coordinates, where a page is 1920 wide, and the scene's real size. relayout()
 * derives the two scale factors from the view's page count and aspect ratio and sets them as the
 * item's transform; the toScene and fromScene overloads then multiply or divide by the same
 * factors. An unscaled layer passes coordinates through unchanged. The event hooks do nothing
 * until a subclass overrides them.
 */
#include "boardlayer.h"

#include "boardscene.h"
#include "boardview.h"

#include <QGraphicsScene>
#include <QTransform>

#include <cmath>

namespace KX {

namespace {
constexpr qreal kPageWidth = 1920.0;
}

BoardLayer::BoardLayer(bool scaled, QGraphicsScene *scene) : BoardObject(nullptr), m_scaled(scaled)
{
    setFlag(ItemHasNoContents);
    if (scene)
        scene->addItem(this);
}

void BoardLayer::relayout()
{
    if (!m_scaled)
        return;
    BoardView *view = boardView();
    BoardScene *scene = boardScene();
    if (!view || !scene)
        return;
    const int pages = view->pageCount();
    const double aspect = view->aspectRatio();
    const qreal width = scene->width();
    const qreal height = scene->height();
    // Leaving early keeps the last usable factors, so the fromScene divisions never meet a zero
    // scale.
    if (pages == 0 || std::abs(aspect) <= 1e-12 || width <= 0 || height <= 0)
        return;
    // With a 960 by 1080 scene, 2 pages and an aspect of 16:9, a board page is 1920 by 1080;
    // scaleX is 960 / 1920 = 0.5 and scaleY is 540 / 1080 = 0.5.
    m_scaleX = width / kPageWidth;
    m_scaleY = (height / pages) / (kPageWidth / aspect);
    setTransform(QTransform::fromScale(m_scaleX, m_scaleY));
}

void BoardLayer::onBackground() {}

void BoardLayer::onForeground() {}

void BoardLayer::setScrollEnabled(bool) {}

void BoardLayer::setViewFlag(bool) {}

bool BoardLayer::removeWriting(qint64, bool, bool) { return true; }

QRectF BoardLayer::rect() const
{
    // A scene without a rectangle of its own asks its items, this layer among them: without the
    // guard the two would ask each other until the stack runs out.
    if (m_inRect)
        return QRectF();
    m_inRect = true;
    const QRectF r = sceneRect();
    m_inRect = false;
    if (!m_scaled)
        return r;
    // The transform scales this rectangle up again, so dividing here makes the layer cover exactly
    // the scene.
    return fromScene(r);
}

void BoardLayer::paint(QPainter *) {}

QPointF BoardLayer::toScene(const QPointF &p) const
{
    return m_scaled ? QPointF(p.x() * m_scaleX, p.y() * m_scaleY) : p;
}

QRectF BoardLayer::toScene(const QRectF &r) const
{
    return m_scaled ? QRectF(toScene(r.topLeft()), toScene(r.size())) : r;
}

QSizeF BoardLayer::toScene(const QSizeF &s) const
{
    return m_scaled ? QSizeF(s.width() * m_scaleX, s.height() * m_scaleY) : s;
}

QPointF BoardLayer::fromScene(const QPointF &p) const
{
    return m_scaled ? QPointF(p.x() / m_scaleX, p.y() / m_scaleY) : p;
}

QRectF BoardLayer::fromScene(const QRectF &r) const
{
    return m_scaled ? QRectF(fromScene(r.topLeft()), fromScene(r.size())) : r;
}

QSizeF BoardLayer::fromScene(const QSizeF &s) const
{
    return m_scaled ? QSizeF(s.width() / m_scaleX, s.height() / m_scaleY) : s;
}

} // namespace KX
