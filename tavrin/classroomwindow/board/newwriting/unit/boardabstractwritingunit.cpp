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

BoardAbstractWritingUnit::~BoardAbstractWritingUnit()
{
    // Deleted while its ink is in the layer's image (not removed first): the ink goes with it.
    if (m_baked) {
        if (BoardWritingLayer *ink = inkLayer())
            ink->inkGone(this, true);
    }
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
    inkChanged();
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

void BoardAbstractWritingUnit::pathChanged()
{
    m_boundsValid = false;
    inkChanged();
}

BoardWritingLayer *BoardAbstractWritingUnit::inkLayer() const
{
    // A group being destroyed is no group any more (its type is the base's): its layer is going
    // too and keeps no image.
    auto *group = qgraphicsitem_cast<BoardWritingGroup *>(parentItem());
    auto *shelf = group ? qgraphicsitem_cast<BoardWritingGroup *>(group->parentItem()) : nullptr;
    if (!shelf || !layer() || shelf->parentItem() != layer())
        return nullptr;
    return qobject_cast<BoardWritingLayer *>(layer());
}

QTransform BoardAbstractWritingUnit::toLayer() const
{
    // Up through the group and its shelf by each one's own transform: cheaper than a search for
    // the common ancestor.
    const QGraphicsItem *group = parentItem();
    if (!group)
        return itemTransform(nullptr);
    const QGraphicsItem *shelf = group->parentItem();
    QTransform t = itemTransform(group) * group->itemTransform(shelf);
    return shelf ? t * shelf->itemTransform(shelf->parentItem()) : t;
}

qreal BoardAbstractWritingUnit::groupOpacity() const
{
    qreal opacity = 1.0;
    for (const QGraphicsItem *up = parentItem(); up && qgraphicsitem_cast<const BoardWritingGroup *>(up);
         up = up->parentItem())
        opacity *= up->opacity();
    return opacity;
}

QVector<QRectF> BoardAbstractWritingUnit::inkAreas(const QTransform &toLayer, qreal pen) const
{
    const qreal pad = pen / 2 + 2; // antialiased edges reach a little further
    QVector<QRectF> areas;
    if (m_lines.isEmpty() || m_lines.size() > 4096) {
        if (m_hasReach)
            areas.append(toLayer.mapRect(m_reach).adjusted(-pad, -pad, pad, pad));
        return areas;
    }
    areas.reserve(m_lines.size());
    // A smoothed stroke bends between the midpoints of its segments: each area takes in the one
    // before, where its curve starts.
    QPointF before = fromScene(m_lines.first().p1());
    for (const QLineF &line : m_lines) {
        const QPointF a = fromScene(line.p1());
        const QPointF b = fromScene(line.p2());
        const QRectF r(QPointF(qMin(qMin(a.x(), b.x()), before.x()), qMin(qMin(a.y(), b.y()), before.y())),
                       QPointF(qMax(qMax(a.x(), b.x()), before.x()), qMax(qMax(a.y(), b.y()), before.y())));
        areas.append(toLayer.mapRect(r).adjusted(-pad, -pad, pad, pad));
        before = a;
    }
    return areas;
}

void BoardAbstractWritingUnit::inkChanged()
{
    if (BoardWritingLayer *ink = inkLayer())
        ink->strokeChanged(this);
}

void BoardAbstractWritingUnit::setBaked(bool baked)
{
    if (baked == m_baked)
        return;
    m_baked = baked;
    if (baked) {
        m_inkedTransform = toLayer();
        m_inkedPen = m_pen.widthF();
        m_inkedVisible = isVisible();
    }
    // Baked, Qt passes it by when it paints, as it does any item without contents.
    setFlag(ItemHasNoContents, baked);
    applyCacheMode();
}

void BoardAbstractWritingUnit::applyCacheMode()
{
    setCacheMode(m_foreground && !m_baked ? DeviceCoordinateCache : NoCache);
}

QVariant BoardAbstractWritingUnit::itemChange(GraphicsItemChange change, const QVariant &value)
{
    switch (change) {
    case ItemPositionHasChanged:
        reportReach();
        inkChanged();
        break;
    case ItemVisibleHasChanged:
        // The scene tells every new item once that it is shown: nothing changed for the image.
        if (!m_baked || isVisible() != m_inkedVisible)
            inkChanged();
        break;
    case ItemSelectedHasChanged:
    case ItemOpacityHasChanged:
    case ItemTransformHasChanged:
    case ItemParentHasChanged:
        inkChanged();
        break;
    case ItemParentChange:
    case ItemSceneChange:
        // Leaving the layer that keeps its ink.
        if (m_baked) {
            if (BoardWritingLayer *ink = inkLayer())
                ink->inkGone(this, false);
        }
        break;
    default:
        break;
    }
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
    if (!m_baked)
        drawInk(painter);
}

void BoardAbstractWritingUnit::drawInk(QPainter *painter)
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

void BoardAbstractWritingUnit::onBackground()
{
    m_foreground = false;
    applyCacheMode();
}

// In sight it keeps an image of its own, unless the layer keeps its ink.
void BoardAbstractWritingUnit::onForeground()
{
    m_foreground = true;
    applyCacheMode();
}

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
