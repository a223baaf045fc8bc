#include "boardwritinglayer.h"

#include "boardstrokerecognition.h"

#include "boardcolor.h"
#include "boardglobaldata.h"
#include "boardplainwritingunit.h"
#include "boardsmoothwritingunit.h"
#include "boardview.h"
#include "boardwritingcanvas.h"
#include "penevent.h"
#include "wyxlog.h"

#include <QGraphicsSceneMouseEvent>
#include <QTimer>

#include <cmath>

namespace KX {

namespace {
void sendMouse(BoardWritingLayer *layer, QEvent::Type type, const QPointF &last, const QPointF &pos)
{
    QGraphicsSceneMouseEvent event(type);
    event.setButton(Qt::LeftButton);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    event.setLastScenePos(last);
    event.setScenePos(pos);
    event.setPos(pos);
    event.setLastPos(last);
    if (type == QEvent::GraphicsSceneMousePress)
        layer->onMousePress(&event);
    else if (type == QEvent::GraphicsSceneMouseMove)
        layer->onMouseMove(&event);
    else
        layer->onMouseRelease(&event);
}
// Growing in coarse steps keeps the bounds changes few.
constexpr qreal kGroupStep = 128;
} // namespace

BoardWritingGroup::BoardWritingGroup(QGraphicsItem *parent) : QGraphicsItem(parent)
{
    // An item with contents that holds its children lets the paint and the updates skip them when
    // it lies outside; it never takes the mouse.
    setFlag(ItemContainsChildrenInShape);
    setAcceptedMouseButtons(Qt::NoButton);
}

void BoardWritingGroup::include(const QRectF &area)
{
    if (!m_bounds.isEmpty() && m_bounds.contains(area))
        return;
    const QRectF wanted = m_bounds.isEmpty()
        ? area
        : QRectF(QPointF(qMin(m_bounds.left(), area.left()), qMin(m_bounds.top(), area.top())),
                 QPointF(qMax(m_bounds.right(), area.right()), qMax(m_bounds.bottom(), area.bottom())));
    // The group paints nothing and the scene keeps no index: nothing of its old bounds needs a
    // repaint, and a geometry change would repaint every stroke in it.
    m_bounds = QRectF(QPointF(std::floor(wanted.left() / kGroupStep) * kGroupStep - kGroupStep,
                              std::floor(wanted.top() / kGroupStep) * kGroupStep - kGroupStep),
                      QPointF(std::ceil(wanted.right() / kGroupStep) * kGroupStep + kGroupStep,
                              std::ceil(wanted.bottom() / kGroupStep) * kGroupStep + kGroupStep));
}

BoardWritingLayer::BoardWritingLayer(QGraphicsScene *scene) : BoardLayer(true, scene)
{
    qRegisterMetaType<KX::BoardWritingData>();
    qRegisterMetaType<KX::BoardWritingData>("BoardWritingData");
    m_recognition = new BoardStrokeRecognition(this);
    // The view that holds the scene is still being built now; ask it once the loop runs.
    QTimer::singleShot(0, this, [this] {
        BoardView *view = boardView();
        if (!view)
            return;
        m_recognition->setupRecognition();
        if (view->isReady())
            createCanvas();
        else
            connect(view, &BoardView::ready, this, &BoardWritingLayer::createCanvas, Qt::UniqueConnection);
    });
}

BoardWritingLayer::~BoardWritingLayer()
{
    // The canvas is an item of the indicator layer: it goes with this layer.
    delete m_canvas.data();
}

void BoardWritingLayer::createCanvas()
{
    BoardView *view = boardView();
    if (m_canvas || !view)
        return;
    m_canvas = new BoardWritingCanvas(this);
    m_canvas->setCanvasSize(QSizeF(view->size()));
    m_canvas->setZValue(10000);
    m_canvas->setCanvasPos(QPointF(0, view->scrollPosition()));
    applyCanvasPen();
    connect(m_canvas, &BoardWritingCanvas::sigPathReady, this, &BoardWritingLayer::buildSmoothWritingUnit2);
    BoardGlobalData *data = BoardGlobalData::getInstance();
    connect(data, &BoardGlobalData::writingWidthChanged, m_canvas, [this] { applyCanvasPen(); });
    connect(data, &BoardGlobalData::writingColorChanged, m_canvas, [this] { applyCanvasPen(); });
    connect(view, &BoardView::yOffsetChanged, m_canvas, [this](int offset) {
        if (m_canvas)
            m_canvas->setCanvasPos(QPointF(0, offset));
    });
    m_canvas->showCanvas();
}

void BoardWritingLayer::applyCanvasPen()
{
    if (!m_canvas)
        return;
    BoardGlobalData *data = BoardGlobalData::getInstance();
    m_canvas->setPenWidth(data->writingWidth());
    m_canvas->setColor(data->writingColor());
}

void BoardWritingLayer::relayout()
{
    BoardLayer::relayout();
    if (!m_canvas)
        return;
    if (BoardView *view = boardView())
        m_canvas->setCanvasSize(QSizeF(view->size()));
    applyCanvasPen();
}

// An operable board recognises held strokes; one that is not has no recogniser.
void BoardWritingLayer::setScrollEnabled(bool on)
{
    if (on)
        m_recognition->setupRecognition();
    else
        m_recognition->teardown();
}

void BoardWritingLayer::group(BoardAbstractWritingUnit *unit)
{
    if (!m_group || m_group->isFull())
        m_group = new BoardWritingGroup(this);
    m_group->take();
    unit->setParentItem(m_group);
    unit->reportReach();
}

void BoardWritingLayer::adopt(BoardAbstractWritingUnit *unit)
{
    group(unit);
    connect(unit, &BoardAbstractWritingUnit::sigRestRequested, this, &BoardWritingLayer::doRestRequested);
    m_units.insert(unit->uniqueId(), unit);
}

void BoardWritingLayer::onMousePress(QGraphicsSceneMouseEvent *event)
{
    if (m_penUnit || m_mouseUnit)
        return;
    if (m_canvas)
        m_canvas->onMousePress(event);
    BoardGlobalData *data = BoardGlobalData::getInstance();
    m_mouseUnit = new BoardSmoothWritingUnit(data->writingWidth(), data->writingColor(), quint32(data->nextUnitId()),
                                             quint32(data->getUserId()), this);
    adopt(m_mouseUnit);
}

void BoardWritingLayer::onMouseMove(QGraphicsSceneMouseEvent *event)
{
    if (m_penUnit || !m_mouseUnit)
        return;
    if (m_canvas)
        m_canvas->onMouseMove(event);
    BoardWritingData data;
    data.flags = BoardWritingData::MouseStroke;
    data.width = m_mouseUnit->width();
    data.color = m_mouseUnit->color();
    data.unitId = m_mouseUnit->unitId();
    data.creatorId = m_mouseUnit->creatorId();
    data.from = event->lastScenePos();
    data.to = event->scenePos();
    emit writed(data);
    m_recognition->strokeMoved();
}

void BoardWritingLayer::onMouseRelease(QGraphicsSceneMouseEvent *)
{
    if (m_penUnit || !m_mouseUnit)
        return;
    m_recognition->strokeEnded();
    emit sigWriteFinished(qint64(m_mouseUnit->uniqueId()), m_rebuilding);
    if (m_canvas)
        m_canvas->finishStroke();
    m_mouseUnit = nullptr;
}

void BoardWritingLayer::buildSmoothWritingUnit2(QList<QPointF> points)
{
    if (!m_mouseUnit)
        return;
    m_mouseUnit->setPoints(points);
    m_mouseUnit->show();
}

void BoardWritingLayer::buildSmoothWritingUnit(QPainterPath path)
{
    if (!m_mouseUnit)
        return;
    m_mouseUnit->setPath(path);
    m_mouseUnit->show();
}

void BoardWritingLayer::penEvent(const PenEvent &event)
{
    BoardGlobalData *data = BoardGlobalData::getInstance();
    const double level = castFromPenWidth(data->writingWidth());
    switch (event.kind()) {
    case PenEvent::Down:
        if (m_penUnit)
            return;
        m_penUnit = new BoardPlainWritingUnit(2.0, data->writingColor(), quint32(data->nextUnitId()),
                                              quint32(data->getUserId()), this);
        connect(m_penUnit, &BoardAbstractWritingUnit::sigRestRequested, this, &BoardWritingLayer::doRestRequested);
        group(m_penUnit);
        m_penUnit->appendLine(event.from(), event.to(), true);
        m_penUnit->show();
        m_units.insert(m_penUnit->uniqueId(), m_penUnit);
        return;
    case PenEvent::WritingMove: {
        if (!m_penUnit)
            return;
        const double width = level * event.pressure();
        m_penUnit->setWidth(width);
        m_penUnit->appendLine(event.from(), event.to(), true);
        BoardWritingData out;
        out.flags = BoardWritingData::ExactWidth;
        out.width = width;
        out.color = m_penUnit->color();
        out.unitId = m_penUnit->unitId();
        out.creatorId = m_penUnit->creatorId();
        out.from = event.from();
        out.to = event.to();
        emit writed(out);
        // A pen that rests in place sends tiny moves: they do not restart the hold.
        if (QLineF(event.from(), event.to()).length() > 1.0)
            m_recognition->strokeMoved();
        return;
    }
    case PenEvent::HoverMove: {
        BoardWritingData out;
        out.flags = BoardWritingData::ExactWidth | BoardWritingData::HoverOnly;
        out.width = level * event.pressure();
        out.color = data->writingColor();
        out.unitId = 0;
        out.creatorId = quint32(data->getUserId());
        out.from = event.from();
        out.to = event.to();
        emit writed(out);
        return;
    }
    case PenEvent::Up:
        if (!m_penUnit)
            return;
        m_recognition->strokeEnded();
        emit sigWriteFinished(qint64(m_penUnit->uniqueId()), m_rebuilding);
        m_penUnit = nullptr;
        return;
    default:
        return;
    }
}

void BoardWritingLayer::addRemoteSegment(const BoardWritingData &data)
{
    const quint64 key = data.uniqueId();
    if (m_erased.contains(key))
        return;
    const double width = data.width == 0 ? 2.0 : data.width;
    BoardAbstractWritingUnit *unit = m_units.value(key);
    const bool created = !unit;
    if (created) {
        if (data.flags & BoardWritingData::MouseStroke)
            unit = new BoardSmoothWritingUnit(width, data.color, data.unitId, data.creatorId, this);
        else
            unit = new BoardPlainWritingUnit(width, data.color, data.unitId, data.creatorId, this);
        adopt(unit);
    }
    unit->setWidth(width);
    unit->appendLine(data.from, data.to, true);
    if (created)
        unit->show();
}

bool BoardWritingLayer::removeWriting(qint64 uniqueId, bool silent, bool isGroup)
{
    const quint64 key = quint64(uniqueId);
    BoardAbstractWritingUnit *unit = m_units.value(key);
    if (!unit)
        return false;
    m_units.remove(key);
    const bool wasMouseUnit = unit == m_mouseUnit;
    if (unit == m_penUnit)
        m_penUnit = nullptr;
    if (wasMouseUnit)
        m_mouseUnit = nullptr;
    unit->destroy();
    m_erased.insert(key);
    // Its pending points find no unit now and are dropped.
    if (wasMouseUnit && m_canvas)
        m_canvas->finishStroke();
    if (!silent)
        emit erased(uniqueId, isGroup);
    return true;
}

void BoardWritingLayer::showCanvas()
{
    if (m_canvas)
        m_canvas->showCanvas();
}

void BoardWritingLayer::endWriting()
{
    if (m_canvas)
        m_canvas->finishAndHide();
    m_penUnit = nullptr;
    m_mouseUnit = nullptr;
}

void BoardWritingLayer::doRestRequested(qulonglong uniqueId, uint, uint, QList<QList<QLineF>> objList,
                                        bool need_selected)
{
    m_rebuilding = true;
    BoardGlobalData *data = BoardGlobalData::getInstance();
    const QColor savedColor = data->writingColor();
    const int savedWidth = data->writingWidth();
    if (BoardAbstractWritingUnit *unit = m_units.value(uniqueId)) {
        data->setWritingColor(unit->color());
        data->setWritingWidth(int(unit->width()));
    }
    removeWriting(qint64(uniqueId), false, true);
    if (!objList.isEmpty()) {
        LOG_INFO(QString("objList.count()=%1").arg(objList.count()));
        for (const QList<QLineF> &lines : qAsConst(objList)) {
            if (lines.isEmpty())
                continue;
            const QPointF start = lines.first().p1();
            sendMouse(this, QEvent::GraphicsSceneMousePress, start, start);
            QPointer<BoardSmoothWritingUnit> rebuilt = m_mouseUnit;
            for (const QLineF &line : lines)
                sendMouse(this, QEvent::GraphicsSceneMouseMove, line.p1(), line.p2());
            sendMouse(this, QEvent::GraphicsSceneMouseRelease, lines.last().p1(), lines.last().p2());
            if (need_selected && rebuilt)
                rebuilt->setSelected(true);
        }
    }
    data->setWritingColor(savedColor);
    data->setWritingWidth(savedWidth);
    m_rebuilding = false;
}

} // namespace KX
