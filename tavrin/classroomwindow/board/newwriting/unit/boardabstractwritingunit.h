#pragma once

#include "boardlayerobject.h"

#include <QLineF>
#include <QList>
#include <QMarginsF>
#include <QPainterPath>
#include <QPen>
#include <QTransform>
#include <QVector>

namespace KX {

class BoardLayer;
class BoardWritingLayer;

// One stroke on the board, local or received: its pen, ids and the segments it was built from.
class BoardAbstractWritingUnit : public BoardLayerObject
{
    Q_OBJECT
public:
    BoardAbstractWritingUnit(double width, const QColor &color, quint32 unitId, quint32 creatorId, BoardLayer *layer);
    ~BoardAbstractWritingUnit() override;

    // In board coordinates.
    virtual QPainterPath path() const = 0;
    virtual void addSegment(const QPointF &from, const QPointF &to, bool update) = 0;

    QPen pen() const { return m_pen; }
    QColor color() const { return m_pen.color(); }
    double width() const { return m_pen.widthF(); }
    QMarginsF margins() const { return m_margins; }
    QList<QLineF> lines() const { return m_lines; }
    quint64 uniqueId() const { return (quint64(m_unitId) << 32) | m_creatorId; }
    quint32 unitId() const { return m_unitId; }
    quint32 creatorId() const { return m_creatorId; }

    void setWidth(double width);
    // Scene points, kept as given and drawn in board coordinates.
    void appendLine(const QPointF &from, const QPointF &to, bool update);
    // Asks for a rebuild at the new place after the unit was dragged.
    void doUpdatePos();
    // Tells the group that holds the stroke how far it reaches.
    void reportReach();

    QRectF rect() const override;
    // Nothing while the writing layer keeps the stroke's ink in its image.
    void paint(QPainter *painter) override;
    using BoardObject::paint;
    // The stroke as it looks, wherever the painter points.
    void drawInk(QPainter *painter);
    QPainterPath shape() const override;

    void onBackground() override;
    void onForeground() override;
    void remove() override;
    bool isSelectable() const override;

signals:
    void sigRestRequested(qulonglong uniqueId, uint unitId, uint creatorId, QList<QList<QLineF>> objList,
                          bool need_selected);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    // Called by a subclass whenever its path changes: the kept bounds go.
    void pathChanged();
    // A subclass that sets its path without segments says where it reaches.
    void reach(const QRectF &area);

private:
    friend class BoardWritingLayer;
    // The writing layer that keeps this stroke's ink, while the stroke sits in one of its groups.
    BoardWritingLayer *inkLayer() const;
    // From this stroke's coordinates to the writing layer's.
    QTransform toLayer() const;
    // The opacity of the group and shelf it is kept in.
    qreal groupOpacity() const;
    // Where the ink lies in the writing layer, drawn through that transform with that much pen
    // around it: each segment, or the whole stroke.
    QVector<QRectF> inkAreas(const QTransform &toLayer, qreal pen) const;
    // Tells the writing layer that the stroke looks different now.
    void inkChanged();
    void setBaked(bool baked);
    void applyCacheMode();

    QPen m_pen;
    QMarginsF m_margins;
    QList<QLineF> m_lines;
    quint32 m_unitId;
    quint32 m_creatorId;
    // Every paint asks every stroke for its bounds: kept, not measured from the path each time.
    mutable QRectF m_bounds;
    mutable bool m_boundsValid = false;
    // Every point the stroke ever had, without the pen: grows with each segment in constant time.
    QRectF m_reach;
    bool m_hasReach = false;
    // Drawn by the writing layer from its image, not by itself.
    bool m_baked = false;
    bool m_foreground = false;
    bool m_settling = false; // in the layer's list of strokes to put into the image
    // Its place among the layer's strokes, and when it last changed (layer clock, ms).
    quint64 m_serial = 0;
    qint64 m_changedAt = 0;
    // Where the image holds its ink: the transform and the pen it was drawn with.
    QTransform m_inkedTransform;
    qreal m_inkedPen = 0;
    bool m_inkedVisible = false;
};

} // namespace KX
