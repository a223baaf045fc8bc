/*
 * Ties a board object to its bounding box and tool bar and decides who may handle it. setCreator
 * derives the editing rights and sets the item flags; buildBoundingBox then asks the subclass for
 * a box. From there itemChange passes position, visibility and selection on to the box, and the
 * event handlers act only while the scene's action is selecting. The tool bar appears after a
 * mouse release with the handles shown, follows the object's moves and goes when focus is lost.
 * Box and bar may be null at almost any time, so their users test them first.
 */
#include "boardstandardobject.h"

#include "boardboundingbox.h"
#include "boardglobaldata.h"
#include "boardlayer.h"
#include "boardscene.h"
#include "boardtoolbar.h"
#include "boardview.h"

#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>

namespace KX {

namespace {
constexpr qreal kUnsetZValue = 1000000;
}

BoardStandardObject::BoardStandardObject(bool deferred, BoardLayer *layer) : BoardLayerObject(deferred, layer)
{
    // Keeps a new object above siblings with lower values until setZ gives it its place. As m_z
    // starts at -1, setZ(-1) returns early and leaves this value standing.
    setZValue(kUnsetZValue);
}

BoardStandardObject::~BoardStandardObject()
{
    // The pointers are null if the items were deleted elsewhere first, and deleting null does
    // nothing.
    delete m_boundingBox.data();
    delete m_toolBar.data();
}

BoardBoundingBox *BoardStandardObject::boundingBox() const { return m_boundingBox.data(); }

BoardToolBar *BoardStandardObject::toolBar() const { return m_toolBar.data(); }

void BoardStandardObject::setZ(int z)
{
    if (z == m_z)
        return;
    m_z = z;
    setZValue(z);
}

void BoardStandardObject::setCreator(int uid)
{
    m_creatorId = uid;
    // Every flag below depends on this result, and addToolAction reads it too, so actions added
    // before this call are dropped.
    m_editable = BoardGlobalData::getInstance()->isLocalTeacherOrSelf(uid);
    setEnabled(m_editable);
    setFlag(ItemIsMovable, m_editable && isMovable());
    setFlag(ItemIsFocusable, m_editable);
    setBoxOpacity(m_editable);
    setAcceptHoverEvents(m_editable);
    setFlag(ItemIsSelectable, m_editable);
    // Without this flag Qt does not report position changes to itemChange, and neither box nor
    // tool bar would follow a move.
    setFlag(ItemSendsGeometryChanges, m_editable);
    // Comes last, so an override finds the flags already set and can adjust them.
    onEditableChanged(m_editable);
}

// Switches moving, focus and the box's opacity only; m_editable, selection and hover events stay
// as they were.
void BoardStandardObject::setInteractive(bool on)
{
    setFlag(ItemIsMovable, on && isMovable());
    setFlag(ItemIsFocusable, on);
    setBoxOpacity(on);
}

void BoardStandardObject::setBoxOpacity(bool on)
{
    // Uses opacity instead of hiding, so the box's own visible state survives the switch.
    if (m_boundingBox)
        m_boundingBox->setOpacity(on ? 1.0 : 0.0);
}

bool BoardStandardObject::isOwnedByLocalUser() const
{
    return BoardGlobalData::getInstance()->isLocalUser(m_creatorId);
}

// Calling this from the constructor of this class would reach the base createBoundingBox, which
// returns null, and no box would be made. Repeated calls keep the existing box.
void BoardStandardObject::buildBoundingBox()
{
    if (m_boundingBox)
        return;
    m_boundingBox = createBoundingBox();
    if (m_boundingBox)
        m_boundingBox->rebuild();
}

void BoardStandardObject::dropBoundingBox()
{
    if (!m_boundingBox)
        return;
    m_boundingBox->setEnabled(false);
    m_boundingBox->hide();
    delete m_boundingBox.data();
    m_boundingBox = nullptr;
}

void BoardStandardObject::remove()
{
    // During a resize the request is dropped, not postponed: the caller has to ask again.
    if (isBusy())
        return;
    // Looked up before destroy, so the signal does not depend on the layer link afterwards. The
    // object itself must outlive destroy, since its box is dropped and its pointer is emitted
    // after that.
    BoardScene *scene = layer() ? layer()->boardScene() : nullptr;
    destroy();
    dropBoundingBox();
    if (scene)
        emit scene->elementRemoved(this);
}

// Unlike remove, this goes ahead during a resize and does not emit elementRemoved.
void BoardStandardObject::destroyQuietly()
{
    destroy();
    dropBoundingBox();
}

void BoardStandardObject::moveToViewCentre()
{
    BoardView *view = boardView();
    if (!view)
        return;
    const QRectF area = fromScene(QRectF(view->visibleSceneRect()));
    const QRectF r = rect();
    // Half the spare room goes on each side: an area at x 100 and 800 wide puts a 200 wide object
    // at x 400. An object larger than the view sticks out equally on both sides.
    setPos(area.x() + (area.width() - r.width()) * 0.5, area.y() + (area.height() - r.height()) * 0.5);
}

QPointF BoardStandardObject::localPos(const QPointF &scenePoint) const { return fromScene(scenePoint) - pos(); }

void BoardStandardObject::addToolAction(const ToolAction &action)
{
    if (m_editable)
        m_toolActions.append(action);
}

void BoardStandardObject::prepareToolBar()
{
    if (m_toolBar || m_toolActions.isEmpty())
        return;
    m_toolBar = new BoardToolBar(this, m_toolActions);
}

void BoardStandardObject::repositionToolBar()
{
    if (m_toolBar)
        m_toolBar->placeNextTo();
}

void BoardStandardObject::destroyToolBar()
{
    if (!m_toolBar)
        return;
    // Deletion waits for the event loop, so the bar outlives the event being handled. Clearing the
    // pointer at once lets prepareToolBar make a new one meanwhile.
    m_toolBar->deleteLater();
    m_toolBar = nullptr;
}

bool BoardStandardObject::isMovable() const { return true; }

bool BoardStandardObject::isBusy() const { return m_boundingBox && m_boundingBox->isResizing(); }

QPointF BoardStandardObject::boardPos() const { return pos(); }

void BoardStandardObject::setBoardPos(const QPointF &p) { setPos(p); }

void BoardStandardObject::onEditableChanged(bool) {}

BoardBoundingBox *BoardStandardObject::createBoundingBox() { return nullptr; }

void BoardStandardObject::onVisibleChanged(bool visible)
{
    // Only hiding is passed on; showing the object again does not bring the box back here.
    if (!visible && m_boundingBox)
        m_boundingBox->hide();
}

void BoardStandardObject::onSelectedChanged(bool selected)
{
    if (m_boundingBox)
        m_boundingBox->setTargetSelected(selected);
}

void BoardStandardObject::onPositionChanged(const QPointF &p)
{
    // The box is not a child of this object, so it has to be moved along explicitly.
    if (m_boundingBox)
        m_boundingBox->setPos(p);
}

bool BoardStandardObject::isSelectAction() const
{
    BoardScene *scene = boardScene();
    return scene && scene->action() == BoardActionSelect;
}

void BoardStandardObject::focusInEvent(QFocusEvent *event)
{
    if (!isSelectAction()) {
        event->ignore();
        return;
    }
    BoardLayerObject::focusInEvent(event);
    // With focus the box receives hover events itself; without it the object receives them and
    // forwards them to the box. focusOutEvent swaps this back.
    setAcceptHoverEvents(false);
    if (m_boundingBox)
        m_boundingBox->setAcceptHoverEvents(true);
}

void BoardStandardObject::focusOutEvent(QFocusEvent *event)
{
    if (!isSelectAction()) {
        event->ignore();
        return;
    }
    BoardLayerObject::focusOutEvent(event);
    destroyToolBar();
    setAcceptHoverEvents(true);
    if (m_boundingBox)
        m_boundingBox->setAcceptHoverEvents(false);
}

void BoardStandardObject::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    if (!isSelectAction()) {
        event->ignore();
        return;
    }
    BoardLayerObject::hoverEnterEvent(event);
    if (m_boundingBox)
        m_boundingBox->handleHoverEnter(event);
}

void BoardStandardObject::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    if (!isSelectAction()) {
        event->ignore();
        return;
    }
    BoardLayerObject::hoverMoveEvent(event);
    if (m_boundingBox)
        m_boundingBox->handleHoverMove(event);
}

void BoardStandardObject::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    if (!isSelectAction()) {
        event->ignore();
        return;
    }
    BoardLayerObject::hoverLeaveEvent(event);
    if (m_boundingBox)
        m_boundingBox->handleHoverLeave(event);
}

void BoardStandardObject::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (!isSelectAction()) {
        // An ignored press goes on to whatever lies beneath, and the base handler, which would
        // select the object, does not run.
        event->ignore();
        return;
    }
    BoardLayerObject::mousePressEvent(event);
}

void BoardStandardObject::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!isSelectAction()) {
        event->ignore();
        return;
    }
    BoardLayerObject::mouseMoveEvent(event);
}

void BoardStandardObject::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!isSelectAction()) {
        event->ignore();
        return;
    }
    // Runs first because it can still change the selection, which reaches the box through
    // itemChange before its handles are checked.
    BoardLayerObject::mouseReleaseEvent(event);
    if (m_boundingBox && m_boundingBox->handlesShown()) {
        prepareToolBar();
        repositionToolBar();
    }
}

QVariant BoardStandardObject::itemChange(GraphicsItemChange change, const QVariant &value)
{
    switch (change) {
    case ItemPositionChange:
        repositionToolBar();
        break;
    case ItemVisibleHasChanged:
        onVisibleChanged(value.toBool());
        break;
    case ItemPositionHasChanged:
        // Placed again once the move is done too, or the bar would lag one move behind.
        repositionToolBar();
        onPositionChanged(value.toPointF());
        break;
    case ItemSelectedHasChanged:
        onSelectedChanged(value.toBool());
        break;
    default:
        break;
    }
    // The base result must be returned, since for ItemPositionChange Qt takes it as the position
    // to apply.
    return BoardLayerObject::itemChange(change, value);
}

} // namespace KX
