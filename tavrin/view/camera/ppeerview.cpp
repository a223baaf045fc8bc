/*
 * Implements a fixed cell that keeps a participant's video tile and stays in place when the tile
 * moves elsewhere. Calls about the user, colours and modes pass straight to the tile, and so do
 * mouse events that reach the cell. The cell itself paints the background, a lock picture and a
 * frame that shows whether the tile is over the list. The tile is held by a guarded pointer, so
 * each use checks first that it still exists.
 */
#include "ppeerview.h"

#include "ppeervideoview.h"
#include "puengine.h"
#include "puser.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
const QImage &lockPicture()
{
    // Loaded on the first paint and then shared by all cells.
    static const QImage picture = PUEngine::getImage(QStringLiteral(":/Image/Peer/icon_peerview_biglock.png"), QSize(50, 50));
    return picture;
}
} // namespace

PPeerView::PPeerView(QWidget *parent)
    : QWidget(parent), m_highlightColor(PUEngine::getThemeColor(QStringLiteral("#03B5AD")))
{
    setObjectName(QStringLiteral("PPeerView"));
    setMouseTracking(true);
    // A pointer that crosses the cell in under 50 ms causes no handleEnter, because leaveEvent
    // stops the timer first.
    m_enterTimer.setSingleShot(true);
    m_enterTimer.setInterval(50);
    connect(&m_enterTimer, &QTimer::timeout, this, &PPeerView::onEnterTimerout);
    m_videoView = new PPeerVideoView(this, this);
}

PPeerView::~PPeerView()
{
    // The tile may float elsewhere: it goes with its slot wherever it is.
    if (m_videoView) {
        // Must come before the delete, while the tile can still announce its closing. Deleting a
        // child also takes it off its parent's list, so QWidget does not delete it again.
        m_videoView->emitBigClosed();
        delete m_videoView.data();
    }
}

PPeerVideoView *PPeerView::videoView() const { return m_videoView.data(); }

uint32_t PPeerView::getUid() const { return m_videoView ? m_videoView->getUid() : 0; }

QSharedPointer<PUser> PPeerView::getUser() const { return m_videoView ? m_videoView->getUser() : nullptr; }

void PPeerView::setUser(QSharedPointer<PUser> user)
{
    if (m_videoView)
        m_videoView->setUser(user);
}

void PPeerView::setOperatorEnable(bool on)
{
    if (m_videoView)
        m_videoView->setOperatorEnable(on);
}

void PPeerView::setFocusTeacher(bool on)
{
    if (m_videoView)
        m_videoView->setFocusTeacher(on);
}

void PPeerView::setBigEnabled(bool on)
{
    if (m_videoView)
        m_videoView->setBigEnabled(on);
}

void PPeerView::setBackgroundColor(const QColor &color)
{
    if (m_videoView)
        m_videoView->setBackgroundColor(color);
}

void PPeerView::setHighlightColor(const QColor &color)
{
    if (color == m_highlightColor)
        return;
    m_highlightColor = color;
    update();
}

void PPeerView::reset()
{
    setTileOver(false);
    if (m_videoView)
        m_videoView->resetState();
}

void PPeerView::setTileOver(bool on)
{
    if (on == m_tileOver)
        return;
    m_tileOver = on;
    update();
}

void PPeerView::updateTileOver()
{
    QWidget *list = parentWidget();
    if (!m_videoView || !list)
        return;
    const int listTop = list->mapToGlobal(QPoint(0, 0)).y();
    const int tileTop = m_videoView->mapToGlobal(QPoint(0, 0)).y();
    // Only heights are compared, and touching edges count as meeting. With a list from 100 to 300,
    // a tile whose top is at 300 is over it, and one at 301 is apart.
    const bool apart = listTop + list->height() < tileTop || tileTop + m_videoView->height() < listTop;
    setTileOver(!apart);
}

// Passes the guarded pointer, so a receiver that keeps it reads null once the tile is gone.
void PPeerView::emitBigViewCreated(bool isLocal) { emit sigBigViewCreated(m_videoView, isLocal); }

void PPeerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_videoView ? m_videoView->backgroundColor() : QColor(Qt::transparent));
    const QImage &picture = lockPicture();
    if (!picture.isNull()) {
        // Converts picture pixels to widget units: 100 pixels at ratio 2 fill 50 units.
        const qreal ratio = picture.devicePixelRatio() > 0 ? picture.devicePixelRatio() : 1.0;
        QRect target(0, 0, qRound(picture.width() / ratio), qRound(picture.height() / ratio));
        target.moveCenter(rect().center());
        painter.drawImage(target, picture);
    }
    if (m_tileOver) {
        painter.setPen(QPen(m_highlightColor, 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect());
    }
}

void PPeerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Multiplying before dividing keeps the integer loss under one pixel: height 100 allows width
    // 177.
    setMaximumWidth(height() * m_aspect.width() / m_aspect.height());
    // A tile moved to another parent has its geometry in that parent's coordinates, so a resize
    // here must leave it alone.
    if (m_videoView && m_videoView->parentWidget() == this)
        m_videoView->setGeometry(0, 0, width(), height());
}

void PPeerView::mousePressEvent(QMouseEvent *event)
{
    if (m_videoView)
        m_videoView->originPress(event);
}

void PPeerView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_videoView)
        m_videoView->originMove(event);
}

void PPeerView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_videoView)
        m_videoView->originRelease(event);
}

void PPeerView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_videoView)
        m_videoView->originDoubleClick(event);
}

void PPeerView::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
    if (m_videoView && m_videoView->showType() == PPeerVideoViewHandler::ShowNormal)
        m_enterTimer.start();
}

void PPeerView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_enterTimer.stop();
    // Leaving also counts during a drag, whereas entering starts the timer only in ShowNormal.
    if (m_videoView
        && (m_videoView->showType() == PPeerVideoViewHandler::ShowNormal
            || m_videoView->showType() == PPeerVideoViewHandler::ShowDragging))
        m_videoView->handleLeave();
}

void PPeerView::onEnterTimerout()
{
    if (m_videoView)
        m_videoView->handleEnter();
}
