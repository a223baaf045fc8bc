/*
 * Collects a mouse stroke and paints it into an image piece by piece, then hands it over by signal
 * and clears itself. Each move extends three records: the path in image scale, from which the next
 * piece starts, the path in board coordinates, and the raw scene points. The last two are what
 * finishStroke emits. A size must be set before ink can show, since image and painter are made
 * there; without them strokes are still recorded.
 */
#include "boardwritingcanvas.h"

#include "boardscene.h"
#include "boardindicatorlayer.h"
#include "boardwritinglayer.h"
#include "viewsize.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace KX {

namespace {
// Zero means not chosen yet. One value serves all canvases, so image sizes, pen widths and paths
// agree.
int g_pixelRatio = 0;

BoardLayer *indicatorLayerOf(BoardWritingLayer *layer)
{
    BoardScene *scene = layer ? qobject_cast<BoardScene *>(layer->scene()) : nullptr;
    return scene ? static_cast<BoardLayer *>(scene->indicatorLayer()) : nullptr;
}
} // namespace

BoardWritingCanvas::BoardWritingCanvas(BoardWritingLayer *layer)
    : BoardLayerObject(false, indicatorLayerOf(layer)), m_pen(Qt::NoBrush, 0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin),
      m_writingLayer(layer)
{
    if (g_pixelRatio == 0)
        g_pixelRatio = pixelRatioFor(qApp ? qApp->devicePixelRatio() : 1.0);
    hide();
}

BoardWritingCanvas::~BoardWritingCanvas()
{
    // The painter must end before its image goes.
    m_painter.reset();
    m_image.reset();
}

int BoardWritingCanvas::pixelRatio() { return g_pixelRatio == 0 ? 1 : g_pixelRatio; }

// Truncates before capping: 1.5 gives 1, 2.5 and 3 give 2, and anything below 1 gives 1.
int BoardWritingCanvas::pixelRatioFor(qreal devicePixelRatio) { return qBound(1, int(devicePixelRatio), 2); }

void BoardWritingCanvas::setCanvasSize(const QSizeF &size)
{
    prepareGeometryChange();
    if (!size.isValid())
        return;
    // The same size again keeps the image and any ink on it.
    if (m_canvasSize.isValid() && qFuzzyCompare(size.width(), m_canvasSize.width())
        && qFuzzyCompare(size.height(), m_canvasSize.height()))
        return;
    m_canvasSize = size;
    // The painter must end before the image it paints on is destroyed.
    m_painter.reset();
    m_image.reset();
    const QSize logical = size.toSize();
    const int r = pixelRatio();
    m_image = std::make_unique<QImage>(QSize(qRound(double(logical.width()) * r), qRound(double(logical.height()) * r)),
                                       QImage::Format_ARGB32_Premultiplied);
    m_image->fill(Qt::transparent);
    m_painter = std::make_unique<QPainter>(m_image.get());
    m_painter->setRenderHint(QPainter::Antialiasing);
    // A new painter starts with Qt's default pen, so the stored one is applied again.
    m_painter->setPen(m_pen);
}

void BoardWritingCanvas::setCanvasPos(const QPointF &pos)
{
    m_canvasPos = pos;
    setPos(pos);
}

void BoardWritingCanvas::setColor(const QColor &color)
{
    m_pen.setColor(color);
    if (m_painter)
        m_painter->setPen(m_pen);
}

void BoardWritingCanvas::setPenWidth(double width)
{
    const int r = pixelRatio();
    // The width refers to a scene 1920 wide and is scaled to image pixels: width 4 in a 960 wide
    // scene at ratio 2 gives 2 * 960 * 4 / 1920 = 4.
    if (QGraphicsScene *s = scene())
        m_pen.setWidthF(r * (s->width() * width) / 1920.0);
    else
        m_pen.setWidthF(r * ToLocalX(width * 10));
    if (m_painter)
        m_painter->setPen(m_pen);
}

void BoardWritingCanvas::showCanvas() { show(); }

void BoardWritingCanvas::finishStroke()
{
    // A path holding only its starting point counts as empty, so a click without movement emits no
    // path but still emits its single point below. A second call in a row emits nothing.
    if (!m_layerPath.isEmpty())
        emit pathReady(m_layerPath);
    if (!m_points.isEmpty())
        emit sigPathReady(m_points);
    m_points.clear();
    m_path = QPainterPath();
    m_layerPath = QPainterPath();
    if (m_image)
        m_image->fill(Qt::transparent);
    update();
}

void BoardWritingCanvas::finishAndHide()
{
    finishStroke();
    hide();
}

QPointF BoardWritingCanvas::toBoard(const QPointF &scenePoint) const
{
    return m_writingLayer ? m_writingLayer->fromScene(scenePoint) : scenePoint;
}

void BoardWritingCanvas::onMousePress(QGraphicsSceneMouseEvent *event)
{
    const QPointF p = event->scenePos();
    // Starts the path at the pressed point, from which the first move draws its curve.
    m_path = QPainterPath(p * pixelRatio());
    m_layerPath = QPainterPath(toBoard(p));
    m_lastPos = p;
    m_points = {p};
}

void BoardWritingCanvas::onMouseMove(QGraphicsSceneMouseEvent *event)
{
    const int r = pixelRatio();
    const QPointF scenePos = event->scenePos();
    const QPointF lastScenePos = event->lastScenePos();
    const QPointF cur = scenePos * r;
    const QPointF last = lastScenePos * r;
    const QPointF curL = toBoard(scenePos);
    const QPointF lastL = toBoard(lastScenePos);
    // A repeated position would add a duplicate point and a curve without new movement.
    if (cur == last)
        return;
    m_points.append(scenePos);

    // Midpoint smoothing: each curve ends halfway to the newest point.
    QPainterPath segment(m_path.currentPosition());
    // The old point is the control point, not a point on the curve: moving from 10 to 20 ends the
    // piece at 15, where the next one begins in the same direction. That avoids corners.
    segment.quadTo(last, (last + cur) * 0.5);
    m_path.quadTo(last, (last + cur) * 0.5);
    m_layerPath.quadTo(lastL, (lastL + curL) * 0.5);

    // Only the new piece is painted, as the earlier ones are already in the image. The shift turns
    // scaled scene coordinates into pixels counted from the canvas corner.
    if (m_painter)
        m_painter->drawPath(segment.translated(-(m_canvasPos * r)));

    int scroll = 0;
    if (QGraphicsScene *s = scene()) {
        if (!s->views().isEmpty())
            scroll = s->views().first()->verticalScrollBar()->value();
    }
    const qreal left = qMin(scenePos.x(), m_lastPos.x());
    const qreal top = qMin(scenePos.y(), m_lastPos.y()) - scroll;
    const QRectF area(left, top, std::abs(scenePos.x() - m_lastPos.x()), std::abs(scenePos.y() - m_lastPos.y()));
    update(area.adjusted(-100, -100, 200, 200));
    m_lastPos = scenePos;
}

void BoardWritingCanvas::onMouseRelease(QGraphicsSceneMouseEvent *) { finishStroke(); }

QRectF BoardWritingCanvas::rect() const
{
    return m_canvasSize.isValid() ? QRectF(QPointF(0, 0), m_canvasSize) : QRectF();
}

void BoardWritingCanvas::paint(QPainter *painter)
{
    if (!m_image)
        return;
    // The image has pixelRatio times the logical size; drawing it into rect scales it back.
    painter->drawImage(rect(), *m_image);
}

} // namespace KX
