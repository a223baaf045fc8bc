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

#include <QBitArray>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QStyleOptionGraphicsItem>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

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
constexpr qreal kGroupStep = 16;
// How long a stroke stays unchanged before its ink goes into the image.
constexpr int kSettleMs = 150;
// Settling runs in slices this long, so that input and paints come between them.
constexpr qint64 kSettleSliceNs = 2000000;
// Behind (strokes arrive faster than slices settle them), a slice takes as long as the rest of
// the loop's turn took, up to this: each stroke still to settle is drawn again by every paint
// over it, so a backlog makes the turns longer and would otherwise grow without end.
constexpr qint64 kLongestSettleSliceNs = 8000000;
// Segments waiting to be drawn into the image; past that (no paint comes) the image is drawn
// again, once, when one does.
constexpr size_t kMostGrowth = 65536;
// Areas of the image to draw again kept apart; past that the whole image is drawn again, once.
constexpr int kMostDirtyAreas = 4096;
// The image is drawn again over whole cells of this many pixels: a stroke is drawn when it falls
// on one, at a cost that does not grow with the number of changed areas.
constexpr int kCell = 32;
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
    // repaint. Tight bounds let a paint pass by more groups.
    m_bounds = QRectF(QPointF(std::floor(wanted.left() / kGroupStep) * kGroupStep,
                              std::floor(wanted.top() / kGroupStep) * kGroupStep),
                      QPointF(std::ceil(wanted.right() / kGroupStep) * kGroupStep,
                              std::ceil(wanted.bottom() / kGroupStep) * kGroupStep));
    // A shelf holds what its groups hold.
    if (auto *shelf = qgraphicsitem_cast<BoardWritingGroup *>(parentItem()))
        shelf->include(mapRectToParent(m_bounds));
}

BoardWritingLayer::BoardWritingLayer(QGraphicsScene *scene) : BoardLayer(true, scene)
{
    setFlag(ItemHasNoContents, false);
    setFlag(ItemUsesExtendedStyleOption); // only the exposed part is copied from the image
    m_inkClock.start();
    m_settleTimer.setSingleShot(true);
    connect(&m_settleTimer, &QTimer::timeout, this, [this] { settle(false); });
    m_growthTimer.setSingleShot(true);
    connect(&m_growthTimer, &QTimer::timeout, this, &BoardWritingLayer::showGrowth);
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
    if (!m_group || m_group->isFull()) {
        if (!m_shelf || m_shelf->isFull(BoardWritingGroup::kShelfCapacity))
            m_shelf = new BoardWritingGroup(this);
        m_shelf->take();
        m_group = new BoardWritingGroup(m_shelf);
    }
    m_group->take();
    unit->m_serial = ++m_nextSerial;
    unit->setParentItem(m_group);
    unit->reportReach();
}

// ---- the image of the settled strokes ----

void BoardWritingLayer::strokeChanged(BoardAbstractWritingUnit *unit)
{
    if (unit == m_growing)
        return; // its new segment goes into the image as it is
    if (unit->m_baked) {
        inkDirty(unit->inkAreas(unit->m_inkedTransform, qMax(unit->m_inkedPen, unit->width())));
        unit->setBaked(false);
    }
    unit->m_changedAt = m_inkClock.elapsed();
    if (!unit->m_settling) {
        unit->m_settling = true;
        m_settling.push_back(unit);
    }
    if (!m_settleTimer.isActive())
        m_settleTimer.start(kSettleMs);
}

void BoardWritingLayer::inkGone(BoardAbstractWritingUnit *unit, bool dying)
{
    if (!unit->m_baked)
        return;
    inkDirty(unit->inkAreas(unit->m_inkedTransform, unit->m_inkedPen));
    if (dying)
        unit->m_baked = false; // its flags go with it
    else
        unit->setBaked(false); // it draws itself wherever it goes
}

void BoardWritingLayer::settleInk() { settle(true); }

void BoardWritingLayer::settle(bool all)
{
    const qint64 now = m_inkClock.elapsed();
    QElapsedTimer slice;
    slice.start();
    qint64 budget = kSettleSliceNs;
    if (m_settleCutAtNs >= 0)
        budget = qBound(kSettleSliceNs, m_inkClock.nsecsElapsed() - m_settleCutAtNs, kLongestSettleSliceNs);
    m_settleCutAtNs = -1;
    std::unique_ptr<QPainter> onImage;
    std::vector<QPointer<BoardAbstractWritingUnit>> later;
    qint64 nextDue = -1;
    bool cut = false;
    // Each stroke is looked at once a turn: the ones not due go to the back.
    for (size_t n = m_settling.size(); n > 0 && !m_settling.empty(); --n) {
        if (!all && slice.nsecsElapsed() > budget) {
            cut = true; // the rest on a later turn, after what waits in the loop
            break;
        }
        const QPointer<BoardAbstractWritingUnit> unit = m_settling.front();
        m_settling.pop_front();
        if (!unit)
            continue;
        if (unit->inkLayer() != this) {
            unit->m_settling = false; // removed, or on its way out
            continue;
        }
        const bool writing = unit == m_penUnit || unit == m_mouseUnit;
        const qint64 due = unit->m_changedAt + kSettleMs;
        if (writing || (!all && due > now)) {
            later.push_back(unit);
            if (!writing)
                nextDue = nextDue < 0 ? due : qMin(nextDue, due);
            continue;
        }
        unit->m_settling = false;
        if (!onImage && m_inkValid && !m_inkImage.isNull()) {
            onImage = std::make_unique<QPainter>(&m_inkImage);
            onImage->setRenderHint(QPainter::Antialiasing);
        }
        bake(unit, onImage.get());
    }
    for (const QPointer<BoardAbstractWritingUnit> &unit : later)
        m_settling.push_back(unit);
    if (m_settling.empty())
        return;
    if (cut) {
        m_settleCutAtNs = m_inkClock.nsecsElapsed();
        m_settleTimer.start(0);
    }
    else
        m_settleTimer.start(int(qBound<qint64>(1, nextDue < 0 ? kSettleMs : nextDue - now, kSettleMs)));
}

void BoardWritingLayer::bake(BoardAbstractWritingUnit *unit, QPainter *onImage)
{
    if (unit->m_baked)
        return;
    unit->setBaked(true);
    const bool onTop = unit->m_serial > m_newestBaked;
    m_newestBaked = qMax(m_newestBaked, unit->m_serial);
    // Without an image every settled stroke is drawn when the next one is made.
    if (!m_inkValid || !unit->isVisible())
        return;
    const QTransform toDevice = unit->m_inkedTransform * m_inkTransform;
    if (!toDevice.mapRect(unit->rect()).intersects(QRectF(QPointF(0, 0), QSizeF(m_inkImage.size()) / m_inkImage.devicePixelRatio())))
        return; // out of the image; drawn when scrolled into it
    if (!onTop || !onImage) {
        // Beneath later strokes the image already holds: drawn again in order there.
        inkDirty(unit->inkAreas(unit->m_inkedTransform, unit->m_inkedPen));
        return;
    }
    onImage->save();
    onImage->setWorldTransform(toDevice);
    onImage->setOpacity(unit->opacity() * unit->groupOpacity());
    unit->drawInk(onImage);
    onImage->restore();
}

bool BoardWritingLayer::mayGrowInImage() const { return m_inkCaching && m_inkValid && !m_inkImage.isNull(); }

bool BoardWritingLayer::growsInImage(const BoardAbstractWritingUnit *unit) const
{
    // Drawn alone, a segment looks as it does in the whole stroke only where nothing lies above
    // it, the stroke is opaque and nothing else of it (a selection frame) changes.
    return mayGrowInImage() && qobject_cast<const BoardPlainWritingUnit *>(unit) && unit != m_penUnit && unit->m_baked && unit->m_serial >= m_newestBaked && unit->inkLayer() == this
        && unit->isVisible() && !unit->isSelected() && unit->opacity() >= 1.0 && unit->groupOpacity() >= 1.0
        && unit->m_inkedPen == unit->width() && unit->m_inkedTransform == unit->toLayer();
}

void BoardWritingLayer::grow(BoardAbstractWritingUnit *unit)
{
    if (m_growth.size() >= kMostGrowth) {
        // No paint has come for a long time: the whole image is drawn again when one does.
        m_growth.clear();
        m_inkAllDirty = true;
    }
    const QLineF last = unit->m_lines.last();
    const QLineF segment = unit->m_inkedTransform.map(QLineF(unit->fromScene(last.p1()), unit->fromScene(last.p2())));
    const qreal pad = unit->width() / 2 + 2;
    const QRectF area = QRectF(segment.p1(), segment.p2()).normalized().adjusted(-pad, -pad, pad, pad);
    if (!m_inkTransform.mapRect(area).intersects(QRectF(QPointF(0, 0), QSizeF(m_inkImage.size()) / m_inkImage.devicePixelRatio())))
        return; // out of the image; drawn when scrolled into it
    if (!m_growthTimer.isActive())
        m_growthTimer.start(0);
    if (m_inkAllDirty)
        return; // the whole layer is drawn again already
    m_growth.push_back({segment, unit->pen()});
    // Consecutive segments of a stroke join into one area to repaint.
    if (!m_growthShown.isEmpty() && m_growthShown.last().intersects(area))
        m_growthShown.last() |= area;
    else
        m_growthShown.append(area);
}

void BoardWritingLayer::showGrowth()
{
    QGraphicsScene *s = scene();
    if (m_inkAllDirty)
        update();
    else if (s)
        for (const QRectF &area : qAsConst(m_growthShown))
            s->update(mapRectToScene(area));
    m_growthShown.clear();
}

void BoardWritingLayer::inkDirty(const QVector<QRectF> &areas)
{
    if (m_inkAllDirty)
        return; // the whole layer is drawn again already
    m_inkAreasAsked += areas.size();
    if (m_inkAreasAsked > kMostDirtyAreas) {
        // So many areas (a page cleared, say) cost more apart than the whole layer does once.
        m_inkAllDirty = true;
        m_inkDirty.clear();
        update();
        return;
    }
    QGraphicsScene *s = scene();
    for (const QRectF &area : areas) {
        if (area.isEmpty())
            continue;
        // Straight to the views, each area as it is: an update of this item would join them all
        // into one rectangle over most of the board.
        if (s)
            s->update(mapRectToScene(area));
        if (!m_inkValid)
            continue;
        // The areas a stroke changes follow each other: the last few take in a near one.
        constexpr qreal kNear = 8;
        const QRectF reach = area.adjusted(-kNear, -kNear, kNear, kNear);
        bool joined = false;
        for (int i = m_inkDirty.size() - 1; i >= qMax(0, m_inkDirty.size() - 4); --i) {
            if (m_inkDirty.at(i).intersects(reach)) {
                m_inkDirty[i] |= area;
                joined = true;
                break;
            }
        }
        if (!joined)
            m_inkDirty.append(area);
    }
}

// The parts of the layer the painter draws now: its clip's rectangles (a few areas far apart
// would otherwise make one rectangle over most of the board), a little larger as the clip is
// rounded to whole pixels; without a clip, what falls on the device.
QVector<QRectF> BoardWritingLayer::paintedAreas(QPainter *painter, const QRectF &exposed)
{
    QVector<QRectF> areas;
    const QRectF wanted = exposed.adjusted(-2, -2, 2, 2);
    const QTransform toLayer = painter->worldTransform().inverted();
    if (painter->hasClipping()) {
        for (const QRect &r : painter->clipRegion())
            areas.append(QRectF(r).adjusted(-2, -2, 2, 2) & wanted);
    } else if (QPaintDevice *device = painter->device()) {
        const QRectF onDevice(0, 0, device->width(), device->height());
        areas.append(toLayer.mapRect(onDevice).adjusted(-2, -2, 2, 2) & wanted);
    } else {
        areas.append(wanted);
    }
    return areas;
}

void BoardWritingLayer::drawSettled(QPainter *painter, const std::function<bool(const QRectF &)> &touches)
{
    const qreal opacity = painter->opacity();
    for (QGraphicsItem *shelfItem : childItems()) {
        auto *shelf = qgraphicsitem_cast<BoardWritingGroup *>(shelfItem);
        if (!shelf || !shelf->isVisible() || !touches(shelf->mapRectToParent(shelf->boundingRect())))
            continue;
        for (QGraphicsItem *child : shelf->childItems()) {
            auto *group = qgraphicsitem_cast<BoardWritingGroup *>(child);
            if (!group || !group->isVisible() || !touches(group->mapRectToItem(this, group->boundingRect())))
                continue;
            for (QGraphicsItem *item : group->childItems()) {
                auto *unit = dynamic_cast<BoardAbstractWritingUnit *>(item);
                if (!unit || !unit->m_baked || !unit->isVisible() || unit->opacity() <= 0)
                    continue;
                const QTransform toLayer = unit->toLayer();
                if (!touches(toLayer.mapRect(unit->rect())))
                    continue;
                painter->save();
                painter->setTransform(toLayer, true);
                painter->setOpacity(opacity * unit->opacity() * unit->groupOpacity());
                unit->drawInk(painter);
                painter->restore();
            }
        }
    }
}

void BoardWritingLayer::refreshImage(QWidget *widget, const QTransform &toDevice)
{
    const qreal ratio = widget->devicePixelRatioF();
    const QSize pixels = (QSizeF(widget->size()) * ratio).toSize();
    const QRect whole(QPoint(0, 0), widget->size());
    QRegion redraw;
    const bool sameScale = toDevice.type() <= QTransform::TxScale && m_inkTransform.type() <= QTransform::TxScale
        && qFuzzyCompare(toDevice.m11(), m_inkTransform.m11()) && qFuzzyCompare(toDevice.m22(), m_inkTransform.m22());
    if (!m_inkValid || m_inkWidget != widget || m_inkImage.size() != pixels || !sameScale) {
        m_inkWidget = widget;
        m_inkImage = QPixmap(pixels);
        m_inkImage.setDevicePixelRatio(ratio);
        m_inkImage.fill(Qt::transparent); // with an alpha channel from now on
        redraw = whole;
    } else if (toDevice.dx() != m_inkTransform.dx() || toDevice.dy() != m_inkTransform.dy()) {
        // Scrolled: what stays in sight moves with it, only the uncovered part is drawn.
        const qreal dx = (toDevice.dx() - m_inkTransform.dx()) * ratio;
        const qreal dy = (toDevice.dy() - m_inkTransform.dy()) * ratio;
        if (dx == std::round(dx) && dy == std::round(dy) && std::abs(dx) < pixels.width()
            && std::abs(dy) < pixels.height()) {
            QRegion uncovered;
            m_inkImage.scroll(int(dx), int(dy), m_inkImage.rect(), &uncovered);
            for (const QRect &r : uncovered)
                redraw += QRectF(r.x() / ratio, r.y() / ratio, r.width() / ratio, r.height() / ratio).toAlignedRect();
        } else {
            redraw = whole;
        }
    }
    m_inkTransform = toDevice;
    m_inkValid = true;
    m_inkAreasAsked = 0;
    if (m_inkAllDirty) {
        redraw = whole;
        m_inkAllDirty = false;
    }
    redraw &= whole;
    if (redraw == QRegion(whole)) {
        m_growth.clear(); // the growing strokes are drawn whole with the rest
    } else if (!m_growth.empty()) {
        // Before the areas drawn again below, which are drawn whole and in order over them.
        QPainter image(&m_inkImage);
        image.setRenderHint(QPainter::Antialiasing);
        image.setWorldTransform(toDevice);
        image.setBrush(Qt::NoBrush);
        // The segments of one pen in a row go as one path, as a whole stroke does.
        QPainterPath path;
        for (size_t i = 0; i < m_growth.size(); ++i) {
            const Growth &g = m_growth[i];
            path.moveTo(g.segment.p1());
            path.lineTo(g.segment.p2());
            if (i + 1 == m_growth.size() || !(m_growth[i + 1].pen == g.pen)) {
                image.setPen(g.pen);
                image.drawPath(path);
                path.clear();
            }
        }
        m_growth.clear();
    }
    if (redraw.isEmpty() && m_inkDirty.isEmpty())
        return;
    const int columns = whole.width() / kCell + 1;
    const int rows = whole.height() / kCell + 1;
    QBitArray cells(columns * rows);
    const auto mark = [&](const QRect &r) {
        for (int y = qMax(0, r.top() / kCell); y <= qMin(rows - 1, r.bottom() / kCell); ++y)
            for (int x = qMax(0, r.left() / kCell); x <= qMin(columns - 1, r.right() / kCell); ++x)
                cells.setBit(y * columns + x);
    };
    for (const QRect &r : redraw)
        mark(r);
    for (const QRectF &r : qAsConst(m_inkDirty)) {
        const QRect area = toDevice.mapRect(r).toAlignedRect().adjusted(-1, -1, 1, 1) & whole;
        if (!area.isEmpty())
            mark(area);
    }
    m_inkDirty.clear();
    // The clip: each row's runs of cells.
    QVector<QRect> runs;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            if (!cells.testBit(y * columns + x))
                continue;
            const int first = x;
            while (x + 1 < columns && cells.testBit(y * columns + x + 1))
                ++x;
            runs.append(QRect(first * kCell, y * kCell, (x - first + 1) * kCell, kCell) & whole);
        }
    }
    if (runs.isEmpty())
        return;
    redraw = QRegion();
    redraw.setRects(runs.constData(), runs.size());
    const auto touches = [&](const QRectF &layerRect) {
        const QRect r = toDevice.mapRect(layerRect).toAlignedRect().adjusted(-2, -2, 2, 2) & whole;
        if (r.isEmpty())
            return false;
        for (int y = r.top() / kCell; y <= r.bottom() / kCell; ++y)
            for (int x = r.left() / kCell; x <= r.right() / kCell; ++x)
                if (cells.testBit(y * columns + x))
                    return true;
        return false;
    };
    QPainter image(&m_inkImage);
    image.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect &r : qAsConst(runs))
        image.fillRect(r, Qt::transparent);
    image.setCompositionMode(QPainter::CompositionMode_SourceOver);
    image.setRenderHint(QPainter::Antialiasing);
    image.setClipRegion(redraw);
    image.setWorldTransform(toDevice);
    drawSettled(&image, touches);
}

void BoardWritingLayer::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    // Only the board's own view keeps the image; a picture of the board, a second view or a
    // layer out of sight gets the settled strokes drawn one by one.
    if (!m_inkCaching || !widget || painter->device() != widget || widget->size().isEmpty()
        || (m_inkWidget && m_inkWidget != widget)) {
        if (copyImage(painter, option->exposedRect))
            return;
        if (!m_inkValid) {
            // Without an image, what was asked for is drawn now.
            m_inkAllDirty = false;
            m_inkAreasAsked = 0;
        }
        const QVector<QRectF> areas = paintedAreas(painter, option->exposedRect);
        drawSettled(painter, [&areas](const QRectF &r) {
            return std::any_of(areas.cbegin(), areas.cend(), [&r](const QRectF &a) { return a.intersects(r); });
        });
        return;
    }
    const QTransform toDevice = painter->worldTransform();
    refreshImage(widget, toDevice);
    const qreal ratio = widget->devicePixelRatioF();
    const QRect target =
        toDevice.mapRect(option->exposedRect).toAlignedRect().adjusted(-1, -1, 1, 1) & QRect(QPoint(0, 0), widget->size());
    if (target.isEmpty())
        return;
    painter->save();
    painter->resetTransform();
    painter->drawPixmap(QRectF(target), m_inkImage,
                        QRectF(target.x() * ratio, target.y() * ratio, target.width() * ratio, target.height() * ratio));
    painter->restore();
}

// A picture of the board's view as it shows (same place, scale and pixels) is the image's ink.
bool BoardWritingLayer::copyImage(QPainter *painter, const QRectF &exposed)
{
    QPaintDevice *device = painter->device();
    if (!m_inkCaching || !m_inkValid || !m_inkWidget || m_inkImage.isNull() || !device
        || device->devicePixelRatioF() != m_inkImage.devicePixelRatioF())
        return false;
    const QTransform toDevice = painter->worldTransform();
    if (toDevice != m_inkTransform)
        return false;
    const QRect whole(QPoint(0, 0), m_inkWidget->size());
    const QRect target = toDevice.mapRect(exposed).toAlignedRect().adjusted(-1, -1, 1, 1)
        & QRect(0, 0, device->width(), device->height());
    if (target.isEmpty())
        return true;
    if (!whole.contains(target))
        return false; // partly out of the image
    refreshImage(m_inkWidget, toDevice);
    const qreal ratio = m_inkImage.devicePixelRatioF();
    painter->save();
    painter->resetTransform();
    painter->drawPixmap(QRectF(target), m_inkImage,
                        QRectF(target.x() * ratio, target.y() * ratio, target.width() * ratio, target.height() * ratio));
    painter->restore();
    return true;
}

// Out of sight the image is let go; it is drawn anew when the board shows again.
void BoardWritingLayer::onBackground()
{
    m_inkCaching = false;
    m_inkImage = QPixmap();
    m_inkWidget = nullptr;
    m_inkValid = false;
    m_inkDirty.clear();
    m_growth.clear();
}

void BoardWritingLayer::onForeground() { m_inkCaching = true; }

void BoardWritingLayer::adopt(BoardAbstractWritingUnit *unit)
{
    group(unit);
    connect(unit, &BoardAbstractWritingUnit::sigRestRequested, this, &BoardWritingLayer::doRestRequested);
    m_units.insert(unit->uniqueId(), unit);
}

void BoardWritingLayer::onMousePress(QGraphicsSceneMouseEvent *event)
{
    // While a digital pen touches the board the mouse does not write.
    if (m_penDown || m_penUnit || m_mouseUnit)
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
    if (m_penDown || m_penUnit || !m_mouseUnit)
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
    if (m_penDown || m_penUnit || !m_mouseUnit)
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
        // A pen-down carries no position: the stroke begins with the first move.
        m_penDown = true;
        return;
    case PenEvent::WritingMove: {
        if (!m_penDown)
            return;
        if (!m_penUnit) {
            m_penUnit = new BoardPlainWritingUnit(2.0, data->writingColor(), quint32(data->nextUnitId()),
                                                  quint32(data->getUserId()), this);
            connect(m_penUnit, &BoardAbstractWritingUnit::sigRestRequested, this,
                    &BoardWritingLayer::doRestRequested);
            group(m_penUnit);
            m_penUnit->show();
            m_units.insert(m_penUnit->uniqueId(), m_penUnit);
        }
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
        m_penDown = false;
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
    if (!unit) {
        const bool smooth = data.flags & BoardWritingData::MouseStroke;
        if (smooth)
            unit = new BoardSmoothWritingUnit(width, data.color, data.unitId, data.creatorId, this);
        else
            unit = new BoardPlainWritingUnit(width, data.color, data.unitId, data.creatorId, this);
        // A new stroke lies above every stroke in the image: it is there from the start. A smoothed
        // one bends its last piece again with every point, so it settles as a whole instead.
        if (!smooth && mayGrowInImage()) {
            m_growing = unit;
            adopt(unit);
            unit->setBaked(true);
            m_newestBaked = qMax(m_newestBaked, unit->m_serial);
            unit->appendLine(data.from, data.to, true);
            grow(unit);
            // Shown once it has a place: the scene tells a stroke out of sight that it is.
            unit->show();
            unit->m_inkedVisible = unit->isVisible();
            m_growing = nullptr;
            return;
        }
        adopt(unit);
        unit->appendLine(data.from, data.to, true);
        unit->show();
        return;
    }
    unit->setWidth(width); // another width: the stroke is drawn again whole
    if (growsInImage(unit)) {
        m_growing = unit;
        unit->appendLine(data.from, data.to, true);
        m_growing = nullptr;
        grow(unit);
    } else {
        unit->appendLine(data.from, data.to, true);
    }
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
    m_penDown = false;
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
