#pragma once

#include "boardlayerobject.h"
#include "iboardmouseeventhandler.h"

#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QSizeF>

#include <memory>

class QImage;
class QPainter;

namespace KX {

class BoardWritingLayer;

// The surface a mouse stroke is drawn on while it is written: one image at device resolution,
// so that the stroke follows the pointer without any scene item being laid out again.
class BoardWritingCanvas : public BoardLayerObject, public IBoardMouseEventHandler
{
    Q_OBJECT
public:
    explicit BoardWritingCanvas(BoardWritingLayer *layer);
    ~BoardWritingCanvas() override;

    // The application's ratio truncated and capped at 2; fixed by the first canvas.
    static int pixelRatio();
    static int pixelRatioFor(qreal devicePixelRatio);

    void setCanvasSize(const QSizeF &size);
    QSizeF canvasSize() const { return m_canvasSize; }
    void setCanvasPos(const QPointF &pos);
    void setColor(const QColor &color);
    void setPenWidth(double width);
    QPen pen() const { return m_pen; }
    const QImage *image() const { return m_image.get(); }

    void showCanvas();
    void finishStroke();
    void finishAndHide();
    // The stroke in progress in board coordinates.
    QPainterPath currentPath() const { return m_layerPath; }
    QList<QPointF> points() const { return m_points; }

    void onMouseMove(QGraphicsSceneMouseEvent *event) override;
    void onMousePress(QGraphicsSceneMouseEvent *event) override;
    void onMouseRelease(QGraphicsSceneMouseEvent *event) override;

    QRectF rect() const override;
    void paint(QPainter *painter) override;
    using BoardObject::paint;

signals:
    void pathReady(QPainterPath path);
    void sigPathReady(QList<QPointF> points);

private:
    QPointF toBoard(const QPointF &scenePoint) const;

    QPen m_pen;
    QSizeF m_canvasSize;
    QPointF m_canvasPos;
    std::unique_ptr<QImage> m_image;
    std::unique_ptr<QPainter> m_painter;
    QPointF m_lastPos;
    QPainterPath m_path;
    QPainterPath m_layerPath;
    QList<QPointF> m_points;
    BoardWritingLayer *m_writingLayer;
};

} // namespace KX
