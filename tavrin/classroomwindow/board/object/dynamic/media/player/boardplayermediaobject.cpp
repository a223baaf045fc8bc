/*
 * Runs the player window of a board medium, with the control widget laid over the video surface.
 * applySize() stores a new size and passes it to the renderer, the controls and the bounding box,
 * while a drag on the box comes back through onBoundingBoxResizing(). The maximize button saves
 * the former place and size in m_restoreRect for the way back. paint() draws only the soft shadow
 * around the window, from an image that is rebuilt when the size has changed.
 */
#include "boardplayermediaobject.h"

#include "boardboundingbox.h"
#include "boardplayermediawidget.h"
#include "boardplayerrenderer.h"
#include "boardrectangularboundingbox.h"
#include "boardlayer.h"
#include "viewsize.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace KX {

namespace {
const QSizeF kStandardSize(1632, 918);
const QSizeF kMaximizedSize(1920, 1080);
// The height of the smallest window, 576 x 324.
constexpr double kMinimumExtent = 324;

// The drop shadow: offset (0, 10), blur 45, colour #60000000.
constexpr qreal kShadowBlur = 45;
constexpr qreal kShadowDy = 10;
constexpr int kShadowAlpha = 0x60;
// The shadow is soft: it is made at an eighth of the size and drawn scaled up.
constexpr qreal kShadowScale = 0.125;

// Three passes of a box blur in each direction: close to a Gaussian.
void blurAlpha(std::vector<float> &a, int w, int h, int radius)
{
    std::vector<float> line;
    // The at function maps a line number and an index to a pixel, so one pass serves both rows and
    // columns. The line is copied out first, as the results overwrite pixels that the sum still
    // has to subtract.
    const auto pass = [&](int count, int length, auto at) {
        line.resize(size_t(length));
        for (int n = 0; n < count; ++n) {
            for (int i = 0; i < length; ++i)
                line[size_t(i)] = at(n, i);
            // Running sum over i - radius to i + radius, with everything outside the line counted
            // as 0. Each step adds one value and drops one, so the cost per pixel does not grow
            // with the radius.
            float sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += (i >= 0 && i < length) ? line[size_t(i)] : 0.f;
            for (int i = 0; i < length; ++i) {
                at(n, i) = sum / float(2 * radius + 1);
                const int out = i - radius;
                const int in = i + radius + 1;
                sum += (in < length ? line[size_t(in)] : 0.f) - (out >= 0 ? line[size_t(out)] : 0.f);
            }
        }
    };
    for (int k = 0; k < 3; ++k) {
        pass(h, w, [&](int y, int x) -> float & { return a[size_t(y) * size_t(w) + size_t(x)]; });
        pass(w, h, [&](int x, int y) -> float & { return a[size_t(y) * size_t(w) + size_t(x)]; });
    }
}

// The shadow's reach beyond the content in image pixels, and in item units.
constexpr int kShadowPad = 6; // kShadowBlur * kShadowScale, rounded up
// 45 * 0.125 = 5.625 is rounded up to 6 image pixels, which makes 6 / 0.125 = 48 item units.
constexpr qreal kShadowMargin = kShadowPad / kShadowScale;
static_assert(kShadowPad >= kShadowBlur * kShadowScale, "the shadow image holds the whole blur");

QImage makeShadow(const QSizeF &content)
{
    const int pad = kShadowPad;
    // Content of 1632 x 918 becomes 204 x 115 pixels (114.75 rounded up), and 216 x 127 with the
    // padding on both sides.
    const int w = qMax(1, int(std::ceil(content.width() * kShadowScale)));
    const int h = qMax(1, int(std::ceil(content.height() * kShadowScale)));
    const int W = w + 2 * pad;
    const int H = h + 2 * pad;
    std::vector<float> alpha(size_t(W) * size_t(H), 0.f);
    for (int y = pad; y < pad + h; ++y)
        std::fill_n(alpha.begin() + qint64(y) * W + pad, w, 1.f);
    // The radius is 6 / 3 = 2. Three passes spread the edge by 3 * 2 = 6 pixels, exactly the
    // padding, so the blur is not cut off at the image's border.
    blurAlpha(alpha, W, H, qMax(1, pad / 3));
    QImage image(W, H, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < H; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        // Black stays 0, 0, 0 under premultiplied alpha, so only the alpha is computed; full
        // coverage gives 0x60, that is 96.
        for (int x = 0; x < W; ++x)
            row[x] = qRgba(0, 0, 0, qBound(0, int(alpha[size_t(y) * size_t(W) + size_t(x)] * kShadowAlpha + 0.5f), 255));
    }
    return image;
}

// Where the shadow image lies: it is a whole number of image pixels, so up to one more of them.
QRectF shadowRect(const QImage &shadow)
{
    // A height of 918 gives 127 rows or 1016 units, 2 more than 918 + 2 * 48 = 1014.
    return QRectF(-kShadowMargin, -kShadowMargin + kShadowDy, shadow.width() / kShadowScale,
                  shadow.height() / kShadowScale);
}
} // namespace

BoardPlayerMediaObject::BoardPlayerMediaObject(BoardLayer *layer)
    : BoardMediaObject(true, layer, new BoardPlayerMediaWidget)
{
    m_playerWidget = static_cast<BoardPlayerMediaWidget *>(mediaWidget());
    m_renderer = new BoardPlayerRenderer(this);
    // The drop shadow is painted by the window (paint): a graphics effect on this item or on the
    // video surface renders them through a cache that leaves the surface's frames out.
    m_renderer->setAspectSize(QSize(16, 9));
    installSceneEventFilter(m_playerWidget);
    // The controls lie above the video surface and start hidden.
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

QRectF BoardPlayerMediaObject::boundingRect() const
{
    // One image pixel, 8 item units, for the rounding up in makeShadow(). The bounding rectangle
    // must cover all that paint() draws, or moving the window could leave traces of shadow.
    const qreal slack = 1 / kShadowScale;
    return m_size.isEmpty() ? rect()
                            : rect().adjusted(-kShadowMargin, -kShadowMargin + kShadowDy, kShadowMargin + slack,
                                              kShadowMargin + kShadowDy + slack);
}

// Only the window itself, so the shadow around it does not take clicks or hovering.
QPainterPath BoardPlayerMediaObject::shape() const
{
    QPainterPath path;
    path.addRect(rect());
    return path;
}

void BoardPlayerMediaObject::paint(QPainter *painter)
{
    if (!painter || m_size.isEmpty())
        return;
    // Blurring is costly, so the image is kept until the size differs.
    if (m_shadowFor != m_size) {
        m_shadow = makeShadow(m_size);
        m_shadowFor = m_size;
    }
    const QRectF target = shadowRect(m_shadow);
    // Only around the window: under a letterboxed video the board shows as it is.
    painter->save();
    painter->setClipRegion(QRegion(target.toAlignedRect()).subtracted(QRegion(rect().toRect())));
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, m_shadow);
    painter->restore();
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
    // Has to come before m_size changes, because boundingRect() depends on it and the scene must
    // still see the old area.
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

// With sceneUnits the size is applied as given. Otherwise it goes from logical to local and then
// to the layer's units, the reverse of logicalContentSize().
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

// Switches only the look and the interactivity. Size, position and m_restoreRect stay as they are
// and modified() is not emitted, unlike in the two button handlers.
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
    // Taken before applySize() overwrites m_size.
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
    // Empty when no place was saved, for example after setMaximized(true) alone; the window then
    // falls back to the standard size in the middle of the view.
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

// Does not use applySize(), whose followTarget() would have the box follow the item while the item
// is following the box.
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
    // Called by name because the slot is private in the base class and a direct call would not
    // compile. Renaming the slot would show up only at run time. After the end, that handler
    // restarts from 0.
    QMetaObject::invokeMethod(this, "onPlayButtonClicked");
}

void BoardPlayerMediaObject::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    BoardMediaObject::hoverEnterEvent(event);
    // Hovering brings up the controls only for the owner.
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
