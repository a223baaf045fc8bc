#include "boardplayermediaobject.h"

#include "boardboundingbox.h"
#include "boardplayermediawidget.h"
#include "boardplayerrenderer.h"
#include "boardrectangularboundingbox.h"
#include "boardlayer.h"
#include "viewsize.h"

namespace KX {

namespace {
const QSizeF kStandardSize(1632, 918);
const QSizeF kMaximizedSize(1920, 1080);
// The height of the smallest window, 576 x 324.
constexpr double kMinimumExtent = 324;
} // namespace

BoardPlayerMediaObject::BoardPlayerMediaObject(BoardLayer *layer)
    : BoardMediaObject(true, layer, new BoardPlayerMediaWidget)
{
    m_playerWidget = static_cast<BoardPlayerMediaWidget *>(mediaWidget());
    m_renderer = new BoardPlayerRenderer(this);
    // No drop shadow here: a graphics effect on this item or on the video surface caches the
    // window and leaves the surface's frames out of the picture.
    m_renderer->setAspectSize(QSize(16, 9));
    installSceneEventFilter(m_playerWidget);
    m_renderer->setZValue(0);
    m_playerWidget->setZValue(1);
    m_playerWidget->hide();
    m_playerWidget->setFocusProxy(this);
    connect(m_playerWidget, &BoardPlayerMediaWidget::closeButtonClicked, this,
            &BoardPlayerMediaObject::onCloseButtonClicked);
    connect(m_playerWidget, &BoardPlayerMediaWidget::replyButtonClicked, this,
            &BoardPlayerMediaObject::onReplayButtonClicked);
    connect(m_playerWidget, &BoardPlayerMediaWidget::enterMaxButtonClicked, this,
            &BoardPlayerMediaObject::onEnterMaxButtonClicked);
    connect(m_playerWidget, &BoardPlayerMediaWidget::leaveMaxButtonClicked, this,
            &BoardPlayerMediaObject::onLeaveMaxButtonClicked);
}

void BoardPlayerMediaObject::onEditableChanged(bool editable)
{
    if (!m_playerWidget)
        return;
    if (editable) {
        m_playerWidget->showControls();
        m_playerWidget->hideUnlessReplaying();
    } else {
        m_playerWidget->showViewerUi();
    }
    m_playerWidget->resize(m_size);
}

BoardBoundingBox *BoardPlayerMediaObject::createBoundingBox()
{
    if (boundingBox())
        return boundingBox();
    auto *box = new BoardRectangularBoundingBox(4, this);
    box->setMinimumSize(kMinimumExtent);
    connect(box, &BoardBoundingBox::resized, this, &BoardPlayerMediaObject::onBoundingBoxResized);
    connect(box, &BoardBoundingBox::resizing, this, &BoardPlayerMediaObject::onBoundingBoxResizing);
    return box;
}

void BoardPlayerMediaObject::applySize(const QSizeF &size)
{
    prepareGeometryChange();
    m_size = size;
    if (m_renderer)
        m_renderer->resize(size);
    if (m_playerWidget)
        m_playerWidget->resize(size);
    if (BoardBoundingBox *box = boundingBox())
        box->followTarget();
    else
        buildBoundingBox();
}

void BoardPlayerMediaObject::setContentSize(const QSizeF &size, bool sceneUnits)
{
    QSizeF s = size;
    if (!sceneUnits && layer())
        s = layer()->fromScene(QSizeF(ToLocalX(size.width()), ToLocalY(size.height())));
    applySize(s);
}

QSizeF BoardPlayerMediaObject::logicalContentSize() const
{
    const QSizeF scene = layer() ? layer()->toScene(m_size) : m_size;
    return QSizeF(ToLogicalX(scene.width()), ToLogicalY(scene.height()));
}

void BoardPlayerMediaObject::resetContentSize()
{
    applySize(kStandardSize);
    moveToViewCentre();
}

void BoardPlayerMediaObject::centreInView()
{
    if (m_size.isEmpty())
        resetContentSize();
    else
        moveToViewCentre();
}

void BoardPlayerMediaObject::setMaximized(bool maximized)
{
    if (maximized == m_max)
        return;
    m_max = maximized;
    setInteractive(!maximized);
    if (m_playerWidget)
        m_playerWidget->setMaximizedLook(maximized);
}

void BoardPlayerMediaObject::onEnterMaxButtonClicked()
{
    if (!m_max) {
        m_max = true;
        setInteractive(false);
        if (m_playerWidget)
            m_playerWidget->setMaximizedLook(true);
    }
    m_restoreRect = QRectF(boardPos(), m_size);
    applySize(kMaximizedSize);
    moveToViewCentre();
    emit modified();
}

void BoardPlayerMediaObject::onLeaveMaxButtonClicked()
{
    if (m_max) {
        m_max = false;
        setInteractive(true);
        if (m_playerWidget)
            m_playerWidget->setMaximizedLook(false);
    }
    if (m_restoreRect.isEmpty()) {
        applySize(kStandardSize);
        moveToViewCentre();
    } else {
        applySize(m_restoreRect.size());
        setBoardPos(m_restoreRect.topLeft());
    }
    m_restoreRect = QRectF();
    emit modified();
}

void BoardPlayerMediaObject::onBoundingBoxResizing()
{
    auto *box = qobject_cast<BoardRectangularBoundingBox *>(boundingBox());
    if (!box)
        return;
    prepareGeometryChange();
    m_size = box->innerRect().size();
    if (m_renderer)
        m_renderer->resize(m_size);
    if (m_playerWidget)
        m_playerWidget->resize(m_size);
}

void BoardPlayerMediaObject::onCloseButtonClicked()
{
    // Gone for everybody: the board's handler takes it out of the room. Not inside the button's
    // own click, as the window takes its widget with it.
    QMetaObject::invokeMethod(this, &BoardPlayerMediaObject::remove, Qt::QueuedConnection);
}

void BoardPlayerMediaObject::onReplayButtonClicked()
{
    QMetaObject::invokeMethod(this, "onPlayButtonClicked");
}

void BoardPlayerMediaObject::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    BoardMediaObject::hoverEnterEvent(event);
    if (isOwnedByLocalUser() && m_playerWidget)
        m_playerWidget->show();
}

void BoardPlayerMediaObject::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    BoardMediaObject::hoverLeaveEvent(event);
    if (m_playerWidget)
        m_playerWidget->hideUnlessReplaying();
}

} // namespace KX
