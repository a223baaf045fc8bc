#include "boardabstractwritingunit.h"

#include "boardglobaldata.h"
#include "boardlayer.h"
#include "boardscene.h"
#include "boardwritinglayer.h"
#include "wyxlog.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPathStroker>

namespace KX {

namespace {
const QPen &selectionPen()
{
    static const QPen pen(QBrush(QColor("#2A3554"), Qt::SolidPattern), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    return pen;
}
} // namespace

BoardAbstractWritingUnit::BoardAbstractWritingUnit(double width, const QColor &color, quint32 unitId,
                                                   quint32 creatorId, BoardLayer *layer)
    : BoardLayerObject(true, layer),
      m_pen(QBrush(color, Qt::SolidPattern), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin),
      m_margins(width / 2, width / 2, width / 2, width / 2), m_unitId(unitId), m_creatorId(creatorId)
{
    // Only the teacher and the stroke's own writer may select and move it.
    const bool own = BoardGlobalData::getInstance()->isLocalTeacherOrSelf(int(creatorId));
    setFlag(ItemIsSelectable, own);
    setFlag(ItemIsMovable, own);
    setFlag(ItemSendsGeometryChanges, own);
    setFlag(ItemIsFocusable, own);
}

void BoardAbstractWritingUnit::setWidth(double width)
{
    if (width == m_pen.widthF())
        return;
    prepareGeometryChange();
    m_pen.setWidthF(width);
    m_margins = QMarginsF(width / 2, width / 2, width / 2, width / 2);
    m_boundsValid = false;
    reportReach();
}

void BoardAbstractWritingUnit::appendLine(const QPointF &from, const QPointF &to, bool update)
{
    m_lines.append(QLineF(from, to));
    const QPointF a = fromScene(from);
    const QPointF b = fromScene(to);
    addSegment(a, b, update);
    reach(QRectF(a, b).normalized());
}

void BoardAbstractWritingUnit::reach(const QRectF &area)
{
    // By the corners: a lone point has an empty rectangle that a union would drop.
    if (!m_hasReach) {
        m_reach = area;
        m_hasReach = true;
    } else {
        m_reach = QRectF(QPointF(qMin(m_reach.left(), area.left()), qMin(m_reach.top(), area.top())),
                         QPointF(qMax(m_reach.right(), area.right()), qMax(m_reach.bottom(), area.bottom())));
    }
    reportReach();
}

void BoardAbstractWritingUnit::reportReach()
{
    if (!m_hasReach)
        return;
    if (auto *group = qgraphicsitem_cast<BoardWritingGroup *>(parentItem()))
        group->include(mapRectToParent(m_reach + m_margins));
}

QVariant BoardAbstractWritingUnit::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemPositionHasChanged)
        reportReach();
    return BoardLayerObject::itemChange(change, value);
}

void BoardAbstractWritingUnit::doUpdatePos()
{
    if (pos() == QPointF(0, 0) || !isSelectable())
        return;
    const QPointF offset = parentItem() ? parentItem()->mapToScene(pos()) : pos();
    QList<QLineF> moved;
    for (const QLineF &line : qAsConst(m_lines))
        moved.append(line.translated(offset));
    LOG_INFO("TEST_WB sigRestRequested");
    emit sigRestRequested(uniqueId(), m_unitId, m_creatorId, {moved}, true);
}

QRectF BoardAbstractWritingUnit::rect() const
{
    if (!m_boundsValid) {
        m_bounds = path().boundingRect() + m_margins;
        m_boundsValid = true;
    }
    return m_bounds;
}

void BoardAbstractWritingUnit::paint(QPainter *painter)
{
    painter->setPen(m_pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path());
    if (isSelected()) {
        QPen frame = selectionPen();
        frame.setStyle(Qt::DashLine);
        painter->setPen(frame);
        painter->drawRect(rect());
    }
}

QPainterPath BoardAbstractWritingUnit::shape() const
{
    QPainterPath out;
    if (isSelected()) {
        out.addRect(rect());
        return out;
    }
    // The outline of the drawn line, so a click on a straight stroke hits it (the bare path of an
    // open stroke encloses no area).
    QPainterPathStroker stroker;
    stroker.setWidth(qMax(1.0, m_pen.widthF()));
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path());
}

void BoardAbstractWritingUnit::onBackground() { setCacheMode(NoCache); }

void BoardAbstractWritingUnit::onForeground() { setCacheMode(DeviceCoordinateCache); }

void BoardAbstractWritingUnit::remove()
{
    if (BoardLayer *l = layer())
        l->removeWriting(qint64(uniqueId()), false, false);
}

bool BoardAbstractWritingUnit::isSelectable() const { return flags() & ItemIsSelectable; }

void BoardAbstractWritingUnit::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Under the text tool the click belongs to the board, for a new text.
    BoardScene *scene = boardScene();
    if (scene && scene->action() == BoardActionText) {
        event->ignore();
        return;
    }
    BoardLayerObject::mousePressEvent(event);
}

} // namespace KX
