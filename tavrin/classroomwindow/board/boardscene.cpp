/*
 * Runs one board: a graphics scene that stacks five layers and routes mouse, keyboard, pen and
 * received stroke records to them. setAction() chooses the tool; a left press may set a mouse
 * handler for it, which gets the moves and the left release and is then dropped. Scrolling decides
 * which deferred objects come to the foreground, and weak pointers track them. Objects created
 * here get id and creator before elementAdded is emitted. Uploads wait in a table shared by all
 * scenes; a report, the removal of the selected object or the end of its scene takes an entry out.
 */
#include "boardscene.h"

#include "boardabstractwritingunit.h"
#include "boardboundingbox.h"
#include "boardboundinglayer.h"
#include "boardcolor.h"
#include "boardglobaldata.h"
#include "boardindicator.h"
#include "boardindicatorlayer.h"
#include "boardlayer.h"
#include "boardlayerobject.h"
#include "boardmediaobject.h"
#include "boardmultimedialayer.h"
#include "boardobjectlayer.h"
#include "boardpictureobject.h"
#include "boardplainwritingunit.h"
#include "boardplayermediaobject.h"
#include "boardsmoothwritingunit.h"
#include "boardwritingcanvas.h"
#include "boardselectionindicator.h"
#include "boardshapeobject.h"
#include "boardstandardobject.h"
#include "boardstickerobject.h"
#include "boardtextitem.h"
#include "boardtextobject.h"
#include "boardtoolbar.h"
#include "boardview.h"
#include "boardwritinglayer.h"
#include "iboardmouseeventhandler.h"
#include "iboarduploadnotifier.h"
#include "penevent.h"
#include "viewsize.h"
#include "wyxlog.h"

#include <QGraphicsSceneHelpEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QKeyEvent>
#include <QStringList>
#include <QToolTip>
#include <QtEndian>

#include <map>

namespace KX {

namespace {

// Objects whose file is being uploaded, by upload id. The owning scene is kept so that a scene
// going away forgets only its own; the guard so that an object deleted meanwhile is never told.
struct PendingUpload
{
    IBoardUploadNotifier *notifier = nullptr;
    QPointer<QObject> guard;
    const QGraphicsScene *scene = nullptr;
};
QHash<int, PendingUpload> g_pendingUploads;
// Raised before use, so the first id is 1 and 0 can stand for no upload, as insertPicture()
// returns it for a web address. One counter serves all scenes, so two boards do not hand out the
// same id.
int g_uploadCounter = 0;

QString pointerText(const void *p) { return QString("0x%1").arg(quintptr(p), 0, 16); }

// Reads from bytes, so the offset needs no alignment; the records have a 16-bit value at 5 and a
// 32-bit one at 30. There is no bounds check here: the caller must have tested the record's size.
template <typename T> T readLE(const QByteArray &record, int offset)
{
    return qFromLittleEndian<T>(reinterpret_cast<const uchar *>(record.constData()) + offset);
}

// Looks at the item and its direct parent, so a control placed right inside a media object counts
// as media, but one nested deeper does not.
bool isMediaItem(QGraphicsItem *item)
{
    return dynamic_cast<BoardMediaObject *>(item) || (item->parentItem() && dynamic_cast<BoardMediaObject *>(item->parentItem()));
}

} // namespace

BoardScene::BoardScene(QObject *parent) : QGraphicsScene(parent)
{
    setSceneRect(0, 0, -1, -1);
    setItemIndexMethod(QGraphicsScene::NoIndex);
    m_objectLayer = new BoardObjectLayer(this);
    // The z values set the stacking, whatever the order of creation: objects 101, strokes 102,
    // indicators 103, media 104, and the bounding layer above them at 200.
    m_objectLayer->setZValue(101);
    m_writingLayer = new BoardWritingLayer(this);
    m_writingLayer->setZValue(102);
    m_boundingLayer = new BoardBoundingLayer(this);
    m_boundingLayer->setZValue(200);
    m_indicatorLayer = new BoardIndicatorLayer(this);
    m_indicatorLayer->setZValue(103);
    m_multimediaLayer = new BoardMultimediaLayer(this);
    m_multimediaLayer->setZValue(104);
    m_allLayers = {m_objectLayer, m_writingLayer, m_indicatorLayer, m_multimediaLayer, m_boundingLayer};
    // The indicator layer is the one left out: fit() does not lay it out again when the scene
    // rectangle changes.
    m_fittedLayers = {m_objectLayer, m_writingLayer, m_multimediaLayer, m_boundingLayer};

    m_penIndicator = new BoardPenIndicator(m_indicatorLayer);
    m_penIndicator->setPos(0, 0);
    m_penIndicator->hide();
    m_mouseIndicator = new BoardMouseIndicator(m_boundingLayer);
    m_mouseIndicator->setPos(0, 0);
    m_mouseIndicator->hide();

    connect(this, &QGraphicsScene::sceneRectChanged, this, [this] { fit(); });
    // The view must already be the parent at this point. Without it nothing is connected, and
    // scrolling would not reach onViewportChanged().
    if (BoardView *view = boardView())
        connect(view, &BoardView::yOffsetChanged, this, [this] { onViewportChanged(); });
    connect(m_writingLayer, &BoardWritingLayer::erased, this, &BoardScene::writingErased);
    connect(m_writingLayer, &BoardWritingLayer::writed, this, &BoardScene::writingWrited);
    connect(m_writingLayer, &BoardWritingLayer::sigWriteFinished, this, &BoardScene::sigWriteFinished);
}

BoardScene::~BoardScene()
{
    // Only this board's pictures and videos stop waiting: the other boards' uploads still count.
    for (auto it = g_pendingUploads.begin(); it != g_pendingUploads.end();) {
        if (it->scene == this)
            it = g_pendingUploads.erase(it);
        else
            ++it;
    }
}

BoardView *BoardScene::boardView() const { return qobject_cast<BoardView *>(parent()); }

void BoardScene::setAction(BoardAction action)
{
    // Ends text editing and drops the selection, even when the same tool is chosen again.
    clean();
    LOG_INFO(QStringList({QString("m_action=%1").arg(m_action), QString("action=%1").arg(action),
                          QString("m_writingLayer=%1").arg(pointerText(m_writingLayer))})
                 .join(","));
    // Both sides of a change are served while m_action still holds the old tool: going from pen to
    // pointer emits pointerShow and then ends the writing. Choosing the same tool again skips all
    // of this.
    if (action != m_action) {
        if (action == BoardActionPointer)
            emit pointerShow();
        if (m_action == BoardActionPointer)
            emit pointerHide();
        if (action == BoardActionPen)
            m_writingLayer->showCanvas();
        if (m_action == BoardActionPen)
            m_writingLayer->endWriting();
    }
    m_action = action;
    // Only the empty action drops the handler at once; with other tools a drag in progress keeps
    // its handler until the left release.
    if (action == BoardActionNone) {
        m_mouseHandler = nullptr;
        m_mouseHandlerObject = nullptr;
    }
}

QRectF BoardScene::selectionBoundingRect() const
{
    // Each item adds a rectangle at its pos() with the size of its bounding rectangle, so the
    // result is in the coordinates of the items' parents. It is null when nothing is selected.
    QRectF out;
    for (QGraphicsItem *item : selectedItems())
        out = out.united(QRectF(item->pos(), item->boundingRect().size()));
    return out;
}

// Tells whether a press at this point belongs to something already on the board. pressWithTool()
// starts a rubber band only when it does not.
bool BoardScene::hasSelectableAt(const QPointF &p) const
{
    const QList<QGraphicsItem *> under = items(p, Qt::IntersectsItemShape, Qt::DescendingOrder);
    for (QGraphicsItem *item : under) {
        if (dynamic_cast<BoardStandardObject *>(item) || dynamic_cast<BoardAbstractWritingUnit *>(item)
            || dynamic_cast<BoardBoundingBox *>(item)) {
            if (item->shape().contains(item->mapFromScene(p)))
                return true;
            continue;
        }
        // The item may be a part of an object, so the parent's shape is tested with the point
        // mapped into the parent's own coordinates.
        QGraphicsItem *parent = item->parentItem();
        if (parent && dynamic_cast<BoardStandardObject *>(parent) && parent->shape().contains(parent->mapFromScene(p)))
            return true;
        if (dynamic_cast<BoardToolBar *>(item))
            return true;
    }
    return false;
}

bool BoardScene::isEditingText() const { return focusItem() && dynamic_cast<BoardTextItem *>(focusItem()); }

void BoardScene::setOperable(bool on)
{
    for (BoardLayer *layer : qAsConst(m_allLayers))
        layer->setScrollEnabled(on);
    // Switching off also hides the mouse indicator; switching on does not bring it back, that
    // takes showMouseIndicator().
    if (!on && m_mouseIndicator->isVisible())
        m_mouseIndicator->hide();
}

void BoardScene::setPenOperable(bool on)
{
    for (BoardLayer *layer : qAsConst(m_allLayers))
        layer->setViewFlag(on);
}

void BoardScene::fit()
{
    for (BoardLayer *layer : qAsConst(m_fittedLayers))
        layer->relayout();
}

void BoardScene::clean()
{
    clearFocus();
    clearSelection();
    if (focusItem())
        setFocusItem(nullptr, Qt::OtherFocusReason);
}

// ---- input ----

void BoardScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Only the select tool gives Qt the press up front. With the other tools Qt's own selecting
    // and dragging would start under the stroke or shape being drawn.
    if (m_action == BoardActionSelect)
        QGraphicsScene::mousePressEvent(event);
    const QList<QGraphicsItem *> under = items(event->scenePos(), Qt::IntersectsItemShape, Qt::DescendingOrder);
    for (QGraphicsItem *item : under) {
        if (isMediaItem(item)) {
            // Media objects and their controls take the press themselves.
            QGraphicsScene::mousePressEvent(event);
            return;
        }
    }
    if (event->button() != Qt::LeftButton)
        return;
    pressWithTool(event);
    // Called after pressWithTool(), so a handler created by this very press also receives it as
    // its first event.
    if (m_mouseHandler && m_mouseHandlerObject)
        m_mouseHandler->onMousePress(event);
}

void BoardScene::pressWithTool(QGraphicsSceneMouseEvent *event)
{
    BoardGlobalData *data = BoardGlobalData::getInstance();
    switch (m_action) {
    case BoardActionSelect:
        // Qt has already handed this press to the item, so no rubber band is started over it.
        if (hasSelectableAt(event->scenePos()))
            return;
        m_mouseHandler = m_boundingLayer->createSelectionIndicator(BoardSelectionIndicator::ObjectSelection);
        // The handler is kept twice, as interface and as QObject. The two are set and cleared
        // together, and events are passed on only while both are set.
        m_mouseHandlerObject = dynamic_cast<QObject *>(m_mouseHandler);
        return;
    case BoardActionEraser:
        m_mouseHandler = m_boundingLayer->createSelectionIndicator(BoardSelectionIndicator::StrokeSelection);
        m_mouseHandlerObject = dynamic_cast<QObject *>(m_mouseHandler);
        return;
    case BoardActionText:
        pressText(event);
        return;
    case BoardActionShape: {
        BoardShapeObject *shape = BoardShapeObject::createDefaultShape(m_objectLayer);
        // Without a shape the handler is cleared, so the press is not passed on to an earlier one.
        if (!shape) {
            m_mouseHandler = nullptr;
            m_mouseHandlerObject = nullptr;
            return;
        }
        // The id is cut to 16 bits, so 65537 would become 1. Id and creator are set before
        // elementAdded so that its receivers can read them.
        shape->setObjectId(quint16(data->nextObjectId()));
        shape->setCreator(data->getUserId());
        emit elementAdded(shape);
        m_mouseHandler = shape;
        m_mouseHandlerObject = shape;
        return;
    }
    case BoardActionPen:
        m_mouseHandler = m_writingLayer;
        m_mouseHandlerObject = m_writingLayer;
        return;
    default:
        return;
    }
}

// A press on an existing text goes to that text through Qt; elsewhere it creates a new text.
// Neither case sets m_mouseHandler, so the new text has to be given the press directly at the end.
void BoardScene::pressText(QGraphicsSceneMouseEvent *event)
{
    clearSelection();
    m_objectLayer->clearHover();
    const QPointF p = event->scenePos();
    if (BoardTextObject *text = m_objectLayer->textObjectAt(p)) {
        // Only the text may take this press: the others under it lose their selectable flag
        // while Qt hands the press out.
        QList<QGraphicsItem *> lowered;
        for (QGraphicsItem *item : items(p, Qt::IntersectsItemShape, Qt::DescendingOrder)) {
            if (item != text && dynamic_cast<BoardStandardObject *>(item) && (item->flags() & QGraphicsItem::ItemIsSelectable)) {
                item->setFlag(QGraphicsItem::ItemIsSelectable, false);
                lowered.append(item);
            }
        }
        QGraphicsScene::mousePressEvent(event);
        // The flag is given back only to the items that lost it here; those that were not
        // selectable before stay so.
        for (QGraphicsItem *item : qAsConst(lowered))
            item->setFlag(QGraphicsItem::ItemIsSelectable, true);
        event->accept();
        return;
    }
    clearSelection();
    m_objectLayer->clearHover();
    // The press finishes the text being edited and places the new one at once: the keys typed
    // right after it belong to the new text.
    if (isEditingText())
        setFocusItem(nullptr, Qt::OtherFocusReason);
    BoardGlobalData *data = BoardGlobalData::getInstance();
    auto *text = new BoardTextObject(true, m_objectLayer);
    text->setObjectId(quint16(data->nextObjectId()));
    text->setCreator(data->getUserId());
    emit elementAdded(text);
    text->onMousePress(event);
}

void BoardScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    // Qt gets the event first with its true position, and pointerMove reports that one too. The
    // handler sees it after clamping, so the order of these steps matters.
    QGraphicsScene::mouseMoveEvent(event);
    if (m_action == BoardActionPointer)
        emit pointerMove(event->scenePos());
    if (m_mouseHandler && m_mouseHandlerObject) {
        clampSceneMouseEvent(event);
        m_mouseHandler->onMouseMove(event);
    }
}

void BoardScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsScene::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        if (m_mouseHandler && m_mouseHandlerObject)
            m_mouseHandler->onMouseRelease(event);
        // Dropped after the handler has seen the release, so later moves without a pressed button
        // do not reach it. Releasing another button leaves the handler in place.
        m_mouseHandler = nullptr;
        m_mouseHandlerObject = nullptr;
    }
    // Stroke units are gathered by unique id and told afterwards, in ascending id order, whatever
    // the order of the selection. Standard objects report modified at once within the loop.
    std::map<quint64, BoardAbstractWritingUnit *> units;
    for (QGraphicsItem *item : selectedItems()) {
        if (auto *object = dynamic_cast<BoardStandardObject *>(item))
            emit object->modified();
        else if (auto *unit = dynamic_cast<BoardAbstractWritingUnit *>(item))
            units[unit->uniqueId()] = unit;
    }
    for (const auto &entry : units)
        entry.second->doUpdatePos();
}

void BoardScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_action == BoardActionSelect || m_action == BoardActionText)
        QGraphicsScene::mouseDoubleClickEvent(event);
}

void BoardScene::keyPressEvent(QKeyEvent *event)
{
    // While a text item has the focus the keys are left to it, so undo there does not touch the
    // board. The modifiers must be Control alone: Control+Shift+Z does not match.
    if (!dynamic_cast<BoardTextItem *>(focusItem()) && event->modifiers() == Qt::ControlModifier) {
        if (event->key() == Qt::Key_Z)
            emit sigUndoRequested(true);
        else if (event->key() == Qt::Key_Y)
            emit sigUndoRequested(false);
    }
    QGraphicsScene::keyPressEvent(event);
}

void BoardScene::removeSelected()
{
    // The selection is copied into a set before anything is removed, because removing items
    // changes the selection. visitBoardObjects() then settles the order.
    QSet<BoardLayerObject *> selected;
    for (QGraphicsItem *item : selectedItems()) {
        if (auto *object = dynamic_cast<BoardLayerObject *>(item))
            selected.insert(object);
    }
    visitBoardObjects(selected, [](BoardLayerObject *object) {
        // A picture still uploading forgets its upload: a later report finds nothing.
        if (auto *notifier = dynamic_cast<IBoardUploadNotifier *>(object))
            g_pendingUploads.remove(notifier->uploadId());
        object->remove();
    });
}

void BoardScene::keyReleaseEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        removeSelected();
        QGraphicsScene::keyReleaseEvent(event);
        return;
    case Qt::Key_Escape:
        // Escape cancels just a shape being drawn. Clearing the handler below keeps the rest of
        // the drag away from the shape, which the event loop deletes later.
        if (m_action != BoardActionShape)
            return;
        if (m_mouseHandler && m_mouseHandlerObject)
            m_mouseHandlerObject->deleteLater();
        m_mouseHandler = nullptr;
        m_mouseHandlerObject = nullptr;
        QGraphicsScene::keyReleaseEvent(event);
        return;
    default:
        QGraphicsScene::keyReleaseEvent(event);
    }
}

void BoardScene::helpEvent(QGraphicsSceneHelpEvent *event)
{
    const QList<QGraphicsItem *> under = items(event->scenePos(), Qt::IntersectsItemShape, Qt::DescendingOrder);
    for (QGraphicsItem *item : under) {
        // Layers and bounding boxes are looked through. The first other item decides: if it has no
        // tip, the search stops instead of showing the tip of something hidden beneath it.
        if (dynamic_cast<BoardLayer *>(item) || dynamic_cast<BoardBoundingBox *>(item))
            continue;
        if (item->toolTip().isEmpty())
            return;
        QToolTip::showText(event->screenPos(), item->toolTip(), event->widget());
        return;
    }
}

// The items are not offered the wheel; the ignored event is left to the view.
void BoardScene::wheelEvent(QGraphicsSceneWheelEvent *event) { event->ignore(); }

// ---- received strokes, indicators ----

void BoardScene::applyWritingEvent(const QByteArray &record, bool showIndicator)
{
    BoardView *view = boardView();
    // The last field read is the 4-byte author at offset 30, so a record needs at least 30 + 4 =
    // 34 bytes. Shorter ones are dropped without being read.
    if (!view || record.size() < 34)
        return;
    const int kind = quint8(record.at(4));
    const int page = readLE<qint16>(record, 5);
    const qint8 colour = qint8(record.at(7));
    const quint32 unitId = readLE<quint32>(record, 8);
    const qint32 x1 = readLE<qint32>(record, 12);
    const qint32 y1 = readLE<qint32>(record, 16);
    const qint32 x2 = readLE<qint32>(record, 20);
    const qint32 y2 = readLE<qint32>(record, 24);
    const qint8 width = qint8(record.at(28));
    const quint32 author = readLE<quint32>(record, 30);
    // The x coordinates go through the y factor too: the grid is square in local units.
    const QPointF from = view->toScenePos(BoardPosition{page, QPointF(ToLocalY(double(x1)), ToLocalY(double(y1)))});
    const QPointF to = view->toScenePos(BoardPosition{page, QPointF(ToLocalY(double(x2)), ToLocalY(double(y2)))});
    // A hover record adds no segment but can still move the author's indicator below.
    if (!(kind & BoardWritingData::HoverOnly) && m_writingLayer) {
        BoardWritingData data;
        data.flags = kind;
        // The same width byte is read in two ways, and a flag in the record's kind decides which
        // conversion applies.
        data.width = (kind & BoardWritingData::ExactWidth) ? castToExactWidth(width) : castToPenWidth(width);
        data.color = castToColor(colour);
        data.unitId = unitId;
        data.creatorId = author;
        data.from = from;
        data.to = to;
        m_writingLayer->addRemoteSegment(data);
    }
    if (showIndicator) {
        // Each author has one indicator, created at the first record that shows it and reused
        // afterwards. It is placed at the end point of the segment.
        BoardWritingIndicator *indicator = m_writingIndicators.value(int(author));
        if (!indicator) {
            indicator = new BoardWritingIndicator(int(author), m_indicatorLayer);
            m_writingIndicators.insert(int(author), indicator);
        }
        indicator->showAt(colour, to);
    }
}

void BoardScene::applyEraseEvent(const QByteArray &record, bool silent)
{
    // The stroke id takes 8 bytes from offset 4, hence the minimum of 12.
    if (!m_writingLayer || record.size() < 12)
        return;
    m_writingLayer->removeWriting(readLE<qint64>(record, 4), silent, false);
}

void BoardScene::handlePenEvent(const PenEvent &event)
{
    m_writingLayer->penEvent(event);
    // The writing layer gets each pen event, the indicator only the moves.
    if (event.isMove())
        m_penIndicator->penEvent(event);
}

void BoardScene::showMouseIndicator()
{
    if (!m_mouseIndicator->isVisible())
        m_mouseIndicator->show();
}

void BoardScene::hideMouseIndicator()
{
    if (m_mouseIndicator->isVisible())
        m_mouseIndicator->hide();
}

void BoardScene::moveMouseIndicator(const QPointF &p)
{
    // The shift by 16 is made in scene units before the conversion: (100, 80) becomes (84, 64) and
    // is then mapped. The bounding layer does the mapping because it is the indicator's parent.
    if (m_mouseIndicator && m_boundingLayer)
        m_mouseIndicator->setPos(m_boundingLayer->fromScene(p - QPointF(16, 16)));
}

void BoardScene::activate()
{
    if (m_multimediaLayer)
        m_multimediaLayer->activate();
}

void BoardScene::DoReplayPause(bool pause)
{
    if (!m_multimediaLayer) {
        LOG_INFO("break on this line");
        return;
    }
    m_multimediaLayer->setReplayPaused(pause);
}

void BoardScene::SetSpeed(float speed)
{
    if (!m_multimediaLayer) {
        LOG_INFO("break on this line");
        return;
    }
    m_multimediaLayer->setSpeed(speed);
}

// ---- visible part ----

void BoardScene::onViewportChanged()
{
    BoardView *view = boardView();
    if (!view)
        return;
    QList<QPointer<BoardLayerObject>> now;
    QHash<BoardLayerObject *, QPointer<BoardLayerObject>> nowIndex;
    for (QGraphicsItem *item : items(QRectF(view->visibleSceneRect()), Qt::IntersectsItemShape, Qt::DescendingOrder)) {
        auto *object = dynamic_cast<BoardLayerObject *>(item);
        if (object && object->isDeferred() && !nowIndex.contains(object)) {
            now.append(object);
            nowIndex.insert(object, object);
        }
    }
    // m_tracked must still hold the former set here, or each visible object would look known and
    // none would be brought forward. Weak pointers are tested because a callback may delete
    // objects.
    for (const QPointer<BoardLayerObject> &object : qAsConst(now)) {
        if (object && !isTracked(object))
            object->onForeground();
    }
    // With release off, objects that left the view are not told, yet they drop out of the tracked
    // set. Scrolled back into view, they get onForeground() again.
    if (m_backgroundRelease) {
        for (const QPointer<BoardLayerObject> &object : qAsConst(m_tracked)) {
            if (object && !nowIndex.contains(object))
                object->onBackground();
        }
    }
    m_tracked = now;
    m_trackedIndex = nowIndex;
}

bool BoardScene::isTracked(BoardLayerObject *object) const
{
    // A pointer left by an object that is gone may be taken by a new one: that one is not tracked.
    const auto it = m_trackedIndex.constFind(object);
    return it != m_trackedIndex.constEnd() && it.value() == object;
}

// Handles an object that appears without any scrolling. If it lies in the visible part it is
// brought forward and tracked now; otherwise it waits for onViewportChanged().
void BoardScene::registerViewportObject(BoardLayerObject *object)
{
    if (!object || !object->isDeferred() || isTracked(object))
        return;
    BoardView *view = boardView();
    QRect r = object->rect().toRect();
    // A rectangle at the origin carries only a size, so the position is taken from pos(): 200 by
    // 100 at (0, 0) with pos (50, 900) is tested at (50, 900).
    if (r.topLeft() == QPoint(0, 0))
        r.moveTopLeft(object->pos().toPoint());
    const QRectF visible = view ? object->fromScene(QRectF(view->visibleSceneRect())) : QRectF();
    // An object without a size yet cannot be tested and counts as visible. Without a view the
    // visible part is empty, so an object with a size is left out.
    if (!r.isEmpty() && !visible.intersects(r))
        return;
    object->onForeground();
    m_tracked.append(object);
    m_trackedIndex.insert(object, object);
}

QList<BoardLayerObject *> BoardScene::trackedObjects() const
{
    QList<BoardLayerObject *> out;
    for (const QPointer<BoardLayerObject> &object : m_tracked) {
        if (object)
            out.append(object);
    }
    return out;
}

void BoardScene::OnBringToBackground()
{
    if (!m_backgroundRelease)
        return;
    // Text editing and selection end before layers and objects are told to go to the background.
    clean();
    for (BoardLayer *layer : qAsConst(m_allLayers))
        layer->onBackground();
    for (const QPointer<BoardLayerObject> &object : qAsConst(m_tracked)) {
        if (object)
            object->onBackground();
    }
}

// Unlike the way to the background, this does not ask whether release is enabled, so tracked
// objects may get onForeground() without an onBackground() before it.
void BoardScene::OnBringToForeground()
{
    for (BoardLayer *layer : qAsConst(m_allLayers))
        layer->onForeground();
    for (const QPointer<BoardLayerObject> &object : qAsConst(m_tracked)) {
        if (object)
            object->onForeground();
    }
}

// ---- content ----

void BoardScene::insertMedia(int kind, const QString &url, const QString &name)
{
    BoardMediaObject *media = nullptr;
    if (kind == 1) {
        media = new BoardAudioMediaObject(m_multimediaLayer);
    } else if (kind == 2) {
        auto *video = new BoardVideoMediaObject(m_multimediaLayer);
        connect(video, &BoardVideoMediaObject::snapshotted, this, &BoardScene::prepareUploadingSnapshot);
        media = video;
    } else {
        return;
    }
    BoardGlobalData *data = BoardGlobalData::getInstance();
    // Clears the old selection so that the new object ends up as the only selected one.
    clean();
    media->show();
    media->moveToViewCentre();
    media->setUrl(url);
    media->setName(name);
    media->setObjectId(quint16(data->nextObjectId()));
    media->setCreator(data->getUserId());
    emit elementAdded(media);
    media->setSelected(true);
    // Emitted last, when address, name, id and creator are in place for the receivers.
    emit media->created();
}

// Returns the upload id for a local file, or 0 for a web address, which needs no upload. "https"
// passes the prefix test as well.
int BoardScene::insertPicture(const QString &pathOrUrl)
{
    BoardGlobalData *data = BoardGlobalData::getInstance();
    auto *picture = new BoardPictureObject(m_objectLayer);
    picture->setObjectId(quint16(data->nextObjectId()));
    picture->setCreator(data->getUserId());
    // The scroll offset is a scene position, so the picture appears at the start of the part now
    // in view; without a view it keeps its default position.
    if (BoardView *view = boardView())
        picture->setPos(picture->fromScene(QPointF(view->scrollOffset())));
    clean();
    emit elementAdded(picture);
    picture->show();
    if (pathOrUrl.startsWith(QLatin1String("http"))) {
        picture->insertFromUrl(pathOrUrl);
        return 0;
    }
    picture->loadFromLocalFile(pathOrUrl);
    return registerUploadNotifier(picture);
}

void BoardScene::addRecognizedObject(BoardStandardObject *object)
{
    emit elementAdded(object);
    if (object)
        emit object->created();
}

void BoardScene::removeObjectQuietly(BoardStandardObject *object)
{
    if (object)
        object->destroyQuietly();
}

void BoardScene::prepareUploadingSnapshot(QString icon)
{
    // sender() is set only while a signal is being delivered, so this works as a slot; called
    // directly it finds no video and returns.
    auto *video = qobject_cast<BoardVideoMediaObject *>(sender());
    if (!video)
        return;
    // Registered before the signal goes out, so that a report arriving at once already finds its
    // entry.
    const int id = registerUploadNotifier(video);
    if (id != 0) {
        if (BoardView *view = boardView())
            emit view->snapshotToBeUploaded(id, icon);
    }
}

// ---- uploads ----

int BoardScene::registerUploadNotifier(IBoardUploadNotifier *notifier)
{
    ++g_uploadCounter;
    PendingUpload entry;
    entry.notifier = notifier;
    entry.guard = dynamic_cast<QObject *>(notifier);
    // The scene is the one at the time of registration. For a notifier that is no graphics item or
    // is in no scene it stays null, and then no scene's destructor removes the entry.
    if (auto *item = dynamic_cast<QGraphicsItem *>(notifier))
        entry.scene = item->scene();
    if (notifier)
        notifier->setUploadId(g_uploadCounter);
    g_pendingUploads.insert(g_uploadCounter, entry);
    return g_uploadCounter;
}

void BoardScene::notifyUploadFinished(int uploadId, const QString &url)
{
    if (g_pendingUploads.isEmpty() || !g_pendingUploads.contains(uploadId))
        return;
    // Taken out before the notifier is called, so a second report with the same id ends at the
    // check above.
    const PendingUpload entry = g_pendingUploads.take(uploadId);
    // A notifier without a guard (not an object) is trusted as it is.
    if (entry.notifier && (entry.guard || !dynamic_cast<QObject *>(entry.notifier)))
        entry.notifier->uploaded(url);
}

bool BoardScene::hasPendingUpload(int uploadId) { return g_pendingUploads.contains(uploadId); }

// ---- removal order ----

void visitBoardObjects(const QSet<BoardLayerObject *> &objects, const std::function<void(BoardLayerObject *)> &visit)
{
    QList<BoardLayerObject *> plain;
    // The maps sort by id, smallest first. Content with ids 7 and 3, another standard object with
    // 9 and a stroke with 2 are visited as 9, 3, 7, 2.
    std::map<quint16, BoardStandardObject *> other;
    std::map<quint16, BoardStandardObject *> content;
    std::map<quint64, BoardAbstractWritingUnit *> strokes;
    for (BoardLayerObject *object : objects) {
        if (!object)
            continue;
        if (auto *unit = qobject_cast<BoardAbstractWritingUnit *>(object)) {
            strokes[unit->uniqueId()] = unit;
        } else if (auto *s = qobject_cast<BoardStandardObject *>(object)) {
            const bool isContent = qobject_cast<BoardTextObject *>(s) || qobject_cast<BoardShapeObject *>(s)
                || qobject_cast<BoardPictureObject *>(s) || qobject_cast<BoardStickerObject *>(s);
            (isContent ? content : other)[s->objectId()] = s;
        } else {
            // These have no id to sort by and keep the order in which the set yields them.
            plain.append(object);
        }
    }
    // Visiting starts only after all objects are sorted into groups, so a visit that removes its
    // object does not disturb the walk through the set.
    for (BoardLayerObject *object : qAsConst(plain))
        visit(object);
    for (const auto &entry : other)
        visit(entry.second);
    for (const auto &entry : content)
        visit(entry.second);
    for (const auto &entry : strokes)
        visit(entry.second);
}

} // namespace KX
