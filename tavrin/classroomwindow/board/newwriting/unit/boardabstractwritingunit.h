#pragma once

#include "boardlayerobject.h"

#include <QLineF>
#include <QList>
#include <QMarginsF>
#include <QPainterPath>
#include <QPen>

namespace KX {

class BoardLayer;

// One stroke on the board, local or received: its pen, ids and the segments it was built from.
class BoardAbstractWritingUnit : public BoardLayerObject
{
    Q_OBJECT
public:
    BoardAbstractWritingUnit(double width, const QColor &color, quint32 unitId, quint32 creatorId, BoardLayer *layer);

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
    void paint(QPainter *painter) override;
    using BoardObject::paint;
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
    void pathChanged() { m_boundsValid = false; }
    // A subclass that sets its path without segments says where it reaches.
    void reach(const QRectF &area);

private:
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
};

} // namespace KX
