/*
 * Takes one participant's tile through its show types: resting in its slot, dragged out of it, big
 * over the canvas, moved there, or suspended in the slot during a screen share. In the first two
 * the tile lets the mouse through and the origin methods do the work; when big it handles its own
 * mouse events. A drop or double click only asks the stage manager for a change, which comes back
 * through doBigChanged, and doShowTypeChanged then moves the tile between its parents. The
 * function bar and the hand-up and praise overlays are created when first needed.
 */
#include "ppeervideoview.h"

#include "klocale.h"
#include "lottieview.h"
#include "ppeerfunctionview.h"
#include "ppeerview.h"
#include "pstagemanager.h"
#include "puser.h"
#include "pusermanager.h"
#include "toastwidget.h"
#include "wyxlog.h"

#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QSoundEffect>
#include <QTimer>

namespace {
QString ids(const char *id) { return KX::Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

QString sizeText(const QSize &s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }
QString rectText(const QRect &r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A record's value scaled to the canvas; records come from the room, so the product is kept
// out of 32-bit overflow and the result inside the canvas's reach.
int scaled(int canvas, qint32 value, int unit)
{
    // On a canvas 1000 wide, 9600 of 19200 gives 500, while a value of 2000000 would give 104166
    // and is held at 4000.
    const qint64 v = qint64(canvas) * qint64(value) / unit;
    return int(qBound<qint64>(-4 * qint64(canvas), v, 4 * qint64(canvas)));
}
} // namespace

PPeerVideoView::PPeerVideoView(QObject *originView, QWidget *parent)
    : QWidget(parent), PPeerVideoViewHandler(this), PUHoverEventHandler(this), m_originView(originView)
{
    setObjectName(QStringLiteral("PPeerVideoView"));
    // Fits ShowNormal, where the mouse belongs to the slot beneath; doShowTypeChanged switches the
    // attribute with the type.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setAttribute(Qt::WA_Hover, true);
    setMouseTracking(true);
}

PPeerVideoView::~PPeerVideoView()
{
    // While the widget is whole: the frame callback is removed before anything else goes.
    setUser(nullptr);
    // The bar was created with the window as its parent, so it would not go away with the tile.
    if (m_functionView) {
        m_functionView->close();
        m_functionView->destroyLater();
    }
}

PPeerView *PPeerVideoView::originView() const { return qobject_cast<PPeerView *>(m_originView.data()); }

void PPeerVideoView::setOperatorEnable(bool on)
{
    LOG_DEBUG(QStringLiteral("on=%1,m_operatorEnable=%2").arg(on).arg(m_operatorEnable));
    m_operatorEnable = on;
}

void PPeerVideoView::resetState()
{
    m_pressed = false;
    m_isFirstAdjuest = true;
    // This switch and m_bigEnabled go back to true, so an owner that wants one off has to set it
    // again after a reset.
    m_operatorEnable = true;
    m_praising = false;
    m_bigEnabled = true;
    setShowType(ShowNormal);
    if (m_functionView) {
        m_functionView->close();
        m_functionView->setUser(nullptr);
    }
    closePraiseAnimation();
}

void PPeerVideoView::fitToOriginView()
{
    PPeerView *slot = originView();
    if (!slot)
        return;
    // updateBigBounds gives a big tile a minimum size; if it stayed, the tile could not shrink to
    // a smaller slot.
    setMinimumSize(0, 0);
    setGeometry(0, 0, slot->width(), slot->height());
    updateOverlayGeometry();
    show();
}

// ---- show types ----

void PPeerVideoView::doShowTypeChanged(ShowType newType, ShowType oldType)
{
    LOG_DEBUG(QStringLiteral("newType=%1,oldType=%2").arg(newType).arg(oldType));
    // A drag starts in the slot, so during it the tile must go on letting the mouse through.
    const bool transparent = newType == ShowNormal || newType == ShowDragging;
    if (testAttribute(Qt::WA_TransparentForMouseEvents) != transparent)
        setAttribute(Qt::WA_TransparentForMouseEvents, transparent);
    PPeerView *slot = originView();
    if ((newType == ShowNormal || newType == ShowBig || newType == ShowBigSuspended) && slot)
        slot->setTileOver(false);
    // These two types live in the slot. A tile that is already there returns early, so the slot's
    // geometry is never saved as a big one.
    if (newType == ShowNormal || newType == ShowBigSuspended) {
        if (!slot || parentWidget() == slot)
            return;
        // Saved before fitToOriginView overwrites it; the way back to ShowBig restores it further
        // down.
        if (newType == ShowBigSuspended)
            m_savedBigGeometry = geometry();
        hide();
        setParent(slot);
        fitToOriginView();
        return;
    }
    if (!slot || !slot->parentWidget())
        return;
    // Two levels above the slot, outside the list, because a child widget is clipped to its
    // parent. A drag that turns big already has this parent, so it returns here and stays where it
    // was dropped.
    QWidget *target = slot->parentWidget()->parentWidget();
    if (!target || parentWidget() == target)
        return;
    setParent(target);
    const QRect r = slot->geometry();
    // The slot's offset is counted twice, as r.topLeft() already contains it. For a slot at
    // (300,4) in a list at (0,0), mapTo gives (600,8), and the two corrections bring back (300,4).
    QPoint p = slot->mapTo(target, r.topLeft());
    p.setX(p.x() / 2);
    p.setY(p.y() - 4);
    show();
    if (oldType != ShowNormal) {
        // Without a saved rectangle, as when the tile was made big during a share, no geometry is
        // set here.
        if (m_savedBigGeometry.isValid()) {
            setGeometry(m_savedBigGeometry);
            emit sigBigGeometryChanged(getUid(), true);
        }
    } else {
        setGeometry(p.x(), p.y(), r.width(), r.height());
    }
    // The starting point to which originMove adds the mouse's distance.
    m_basePos = p;
}

void PPeerVideoView::doBigChanged(bool on)
{
    m_pressed = false;
    // During a share a big view starts out suspended and turns into ShowBig when the share ends.
    const ShowType bigType = shareActive() ? ShowBigSuspended : ShowBig;
    PPeerView *slot = originView();
    auto created = [this, slot] {
        if (!slot)
            return;
        bool local = false;
        if (QSharedPointer<PUser> user = getUser()) {
            // Reading the flag also clears it, so the next big view counts as local only if the
            // flag has been set again.
            local = user->getBigHeadFlag();
            user->clearBigHeadFlag();
        }
        slot->emitBigViewCreated(local);
    };
    if (!on) {
        // The next big view gets its starting size and place anew.
        m_isFirstAdjuest = true;
        emit sigBigClosed(getUid());
        setShowType(ShowNormal);
    } else if (showType() == ShowDragging && m_bigEnabled) {
        created();
        setShowType(bigType);
        // Holds only while the signal is delivered: an adjuestWidthWidget called directly from a
        // slot then sizes the tile but leaves it where it was dropped.
        m_keepDropPosition = true;
        emit sigBigGeometryChanged(getUid(), false);
        m_keepDropPosition = false;
    } else if (showType() == ShowNormal && m_bigEnabled) {
        // Called directly to end a running hand-up animation before the tile grows.
        onDisplayTimer();
        setShowType(bigType);
        created();
    }
}

void PPeerVideoView::doScreenStatusChanged(bool on)
{
    // When a share starts, a big tile waits in its slot and an unfinished drag is given up. When
    // it ends, only suspended tiles become big again.
    const ShowType type = showType();
    if (on) {
        if (type == ShowBig || type == ShowBigMoving)
            setShowType(ShowBigSuspended);
        else if (type == ShowDragging)
            setShowType(ShowNormal);
    } else if (type == ShowBigSuspended) {
        setShowType(ShowBig);
    }
}

// ---- big views ----

void PPeerVideoView::updateBigBounds(QWidget *canvas)
{
    if (!canvas || !parentWidget())
        return;
    // Goes through global coordinates because the canvas need not share the tile's parent.
    m_bigBounds = QRect(parentWidget()->mapFromGlobal(canvas->mapToGlobal(QPoint(0, 0))), canvas->size());
    // The minimum is 256x144 on a canvas of 1487x836 and scales with it: 743x418 gives 127x72.
    if (canvas->width() > 0 && canvas->height() > 0)
        setMinimumSize(canvas->width() * 256 / 1487, canvas->height() * 144 / 836);
}

void PPeerVideoView::adjuestWidthWidget(QWidget *canvas)
{
    LOG_DEBUG(QStringLiteral("showType()=%1,m_isFirstAdjuest=%2").arg(showType()).arg(m_isFirstAdjuest));
    if (!canvas || !parentWidget() || (showType() != ShowBig && showType() != ShowBigMoving))
        return;
    QRect rect = geometry();
    const QPoint canvasTopLeft = parentWidget()->mapFromGlobal(canvas->mapToGlobal(QPoint(0, 0)));
    // Only the first call for a big view picks a size: a canvas of 1000x500 allows 220x110, into
    // which a 16:9 ratio fits as 195x110. Later calls keep the current size and just bring the
    // tile back onto the canvas.
    if (m_isFirstAdjuest) {
        m_isFirstAdjuest = false;
        rect.setSize(m_ratioSize.scaled(qRound(canvas->width() * 0.22), qRound(canvas->height() * 0.22),
                                        Qt::KeepAspectRatio));
        if (!m_keepDropPosition) {
            QPoint pos = canvasTopLeft;
            const QSharedPointer<PUser> user = getUser();
            const PUser::BigPos cell = user ? user->getBigPos() : PUser::BigPos();
            // Cells are as large as the tile itself: column 1, row 2 with a tile of 195x110 moves
            // it by (195,220).
            if (cell.isValid())
                pos += QPoint(rect.width() * cell.column, rect.height() * cell.row);
            rect.moveTopLeft(pos);
        }
    }
    // Inside the canvas.
    const QRect area(canvasTopLeft, canvas->size());
    if (rect.left() < area.left())
        rect.moveLeft(area.left());
    // Computed from left and width because QRect::right() is one less than their sum.
    if (rect.left() + rect.width() > area.left() + area.width())
        rect.moveLeft(area.left() + area.width() - rect.width());
    if (rect.top() < area.top())
        rect.moveTop(area.top());
    if (rect.top() + rect.height() > area.top() + area.height())
        rect.moveTop(area.top() + area.height() - rect.height());
    setGeometry(rect);
    LOG_DEBUG(QStringLiteral("rect=%1,m_ratioSize=%2,this->geometry()=%3")
                  .arg(rectText(rect), sizeText(m_ratioSize), rectText(geometry())));
    raise();
    // Puts the geometry into the units applyBigViewState reads back: 19200x10800 for the position,
    // 1487x836 for the size. 100 pixels from the left of a canvas 1000 wide become 1920. It reads
    // geometry() instead of rect, since the minimum size may have changed what was set.
    if (canvas->width() > 0 && canvas->height() > 0) {
        const QSharedPointer<PUser> user = getUser();
        m_cameraState.uid = qint32(getUid());
        m_cameraState.x = qint32(qint64(geometry().left() - area.left()) * 19200 / canvas->width());
        m_cameraState.y = qint32(qint64(geometry().top() - area.top()) * 10800 / canvas->height());
        m_cameraState.width = qint32(qint64(width()) * 1487 / canvas->width());
        m_cameraState.height = qint32(qint64(height()) * 836 / canvas->height());
        m_cameraState.position = user ? user->getBigPos().toIndex() : -1;
    }
    updateBigBounds(canvas);
}

void PPeerVideoView::applyBigViewState(QWidget *canvas, const KX::UserCameraState &state)
{
    if (!canvas || state.uid != qint32(getUid()) || !parentWidget())
        return;
    updateBigBounds(canvas);
    // Bounds and minimum are refreshed for other types too, but geometry is applied in ShowBig
    // alone, so a record that arrives during ShowBigMoving does not pull the tile from under the
    // mouse.
    if (canvas->width() <= 0 || canvas->height() <= 0 || showType() != ShowBig)
        return;
    m_cameraState = state;
    // The tile keeps its minimum and stays on the canvas, whatever the record says.
    const QSize size = QSize(scaled(canvas->width(), state.width, 1487), scaled(canvas->height(), state.height, 836))
                           .expandedTo(minimumSize())
                           .boundedTo(canvas->size());
    QPoint onCanvas(scaled(canvas->width(), state.x, 19200), scaled(canvas->height(), state.y, 10800));
    // The size was limited to the canvas above, so the upper bound is not negative, as qBound
    // requires. On a canvas 1000 wide, a tile of 300 with x at 900 ends at 700.
    onCanvas.setX(qBound(0, onCanvas.x(), canvas->width() - size.width()));
    onCanvas.setY(qBound(0, onCanvas.y(), canvas->height() - size.height()));
    setGeometry(QRect(parentWidget()->mapFromGlobal(canvas->mapToGlobal(onCanvas)), size));
    if (QSharedPointer<PUser> user = getUser())
        user->setBigPos(PUser::BigPos(state.position));
}

// ---- mouse ----

void PPeerVideoView::originPress(QMouseEvent *event)
{
    if ((showType() != ShowNormal && showType() != ShowDragging) || !m_operatorEnable)
        return;
    hideFunctionView();
    // A press of another button clears the mark, so the moves that follow do not drag.
    m_pressed = event->button() == Qt::LeftButton;
    if (m_pressed)
        m_pressPos = event->pos();
}

void PPeerVideoView::originMove(QMouseEvent *event)
{
    if ((showType() != ShowNormal && showType() != ShowDragging) || !m_operatorEnable)
        return;
    hideFunctionView();
    // The first move only changes the type, which gives the tile its new parent and sets
    // m_basePos; the tile follows the mouse from the next move on.
    if (showType() == ShowNormal && m_pressed && !shareActive()) {
        setShowType(ShowDragging);
        return;
    }
    if (showType() != ShowDragging || !m_pressed || !parentWidget())
        return;
    // Always counted from the press, so rounding cannot add up: base (300,4), press at (50,40) and
    // mouse at (70,90) give (320,54).
    QPoint p = m_basePos + (event->pos() - m_pressPos);
    auto clamp = [](int v, int hi) {
        // The inner qMax keeps the range valid when the tile is larger than its parent.
        v = qBound(0, v, qMax(0, hi));
        return v < 1 ? 0 : v;
    };
    p.setX(clamp(p.x(), parentWidget()->width() - width()));
    p.setY(clamp(p.y(), parentWidget()->height() - height()));
    move(p);
    raise();
    show();
    if (PPeerView *slot = originView())
        slot->updateTileOver();
}

void PPeerVideoView::originRelease(QMouseEvent *event)
{
    Q_UNUSED(event)
    if ((showType() != ShowNormal && showType() != ShowDragging) || !m_operatorEnable)
        return;
    hideFunctionView();
    m_pressed = false;
    if (showType() != ShowDragging)
        return;
    PPeerView *slot = originView();
    // Dropping the tile on its own slot cancels the drag without asking the room.
    if (slot && slot->isTileOver()) {
        slot->setTileOver(false);
        setShowType(ShowNormal);
        return;
    }
    // The room's big-head change brings the tile to doBigChanged.
    if (!PStageManager::getInstance()->setUserHeadState(getUid(), true))
        setShowType(ShowNormal);
}

void PPeerVideoView::originDoubleClick(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The type stays ShowNormal until doBigChanged is called, so a refused request leaves nothing
    // to undo.
    if (showType() == ShowNormal && m_operatorEnable && !shareActive())
        PStageManager::getInstance()->setUserHeadState(getUid(), true);
}

void PPeerVideoView::mousePressEvent(QMouseEvent *event)
{
    hideFunctionView();
    if (!m_operatorEnable || showType() == ShowNormal || showType() == ShowDragging) {
        // An ignored mouse event goes on to the parent widget.
        event->ignore();
        return;
    }
    // The m_pressed test keeps a second button from restarting a move in progress.
    if (!m_pressed && (showType() == ShowBig || showType() == ShowBigMoving) && !shareActive()) {
        m_pressed = event->button() == Qt::LeftButton;
        if (m_pressed) {
            // A global position, unlike the one originPress stores, because here the tile itself
            // moves under the mouse.
            m_pressPos = event->globalPos();
            doMouseButtonPress(event);
        }
    }
}

void PPeerVideoView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_operatorEnable || showType() == ShowNormal || showType() == ShowDragging) {
        event->ignore();
        return;
    }
    hideFunctionView();
    // Read before finish passes the release on, as that can change the answer.
    const bool wasPressed = PUHoverEventHandler::isPressed();
    auto finish = [this, event] {
        m_pressed = false;
        doMouseButtonRelease(event);
    };
    if (showType() == ShowBigMoving) {
        // Letting go over the slot asks the room to end the big view; the type changes when
        // doBigChanged(false) arrives.
        PPeerView *slot = originView();
        if (slot && slot->isTileOver()) {
            finish();
            PStageManager::getInstance()->setUserHeadState(getUid(), false);
            return;
        }
        // Falls through to the next test on purpose, so a finished move reports its geometry in
        // the same way as a resize.
        setShowType(ShowBig);
    }
    if (showType() == ShowBig && wasPressed) {
        finish();
        emit sigBigGeometryChanged(getUid(), false);
        return;
    }
    finish();
}

void PPeerVideoView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && showType() == ShowBig && m_operatorEnable) {
        PStageManager::getInstance()->setUserHeadState(getUid(), false);
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void PPeerVideoView::doHoverMove(QHoverEvent *event)
{
    if (m_operatorEnable)
        PUHoverEventHandler::doHoverMove(event);
}

QRect PPeerVideoView::resizeBounds()
{
    // Resizing is held to the canvas. An empty rectangle is returned when the tile is not big, a
    // share is running or there is no parent.
    if ((showType() == ShowBig || showType() == ShowBigMoving) && !shareActive() && parentWidget())
        return m_bigBounds;
    return QRect();
}

QRect PPeerVideoView::moveBounds()
{
    // Wider than resizeBounds: the tile may leave the canvas, otherwise it could not be dragged
    // back to its slot.
    if ((showType() == ShowBig || showType() == ShowBigMoving) && !shareActive() && parentWidget())
        return QRect(QPoint(0, 0), parentWidget()->size());
    return QRect();
}

void PPeerVideoView::moved()
{
    if (!m_operatorEnable)
        return;
    // The first step of a move changes the type; the later ones keep the slot's mark up to date,
    // which mouseReleaseEvent reads.
    if (showType() == ShowBig)
        setShowType(ShowBigMoving);
    else if (showType() == ShowBigMoving && originView())
        originView()->updateTileOver();
}

bool PPeerVideoView::isResizable()
{
    return m_operatorEnable && (showType() == ShowBig || showType() == ShowBigMoving) && !shareActive();
}

void PPeerVideoView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Hand-up and praise overlays have no layout, so each resize has to place them again.
    updateOverlayGeometry();
    if (showType() == ShowBig && m_operatorEnable && !shareActive())
        doResize(event);
}

// ---- function bar ----

void PPeerVideoView::handleEnter()
{
    PUserManager *users = PUserManager::getInstance();
    // The local teacher and assistant get the bar even where operating the tile is switched off.
    // It stays away during a drag or move and while a button is held.
    if (!getUser() || !(m_operatorEnable || users->isLocalAssistant() || users->isLocalTeacher())
        || (showType() != ShowNormal && showType() != ShowBig) || m_pressed)
        return;
    if (!m_functionView) {
        m_functionView = new PPeerFunctionView(this, window());
        connect(m_functionView, &PPeerFunctionView::sigTooltipChanged, this, &PPeerVideoView::onTooltipChanged);
        connect(m_functionView, &PPeerFunctionView::sigPraisingClicked, this, &PPeerVideoView::onPraisingClicked);
    }
    // The bar is kept between visits while the tile may have changed its user, so the user is set
    // at each entry.
    m_functionView->setUser(getUser());
    m_functionView->show();
    m_functionView->raise();
}

void PPeerVideoView::handleLeave()
{
    if (m_functionView)
        m_functionView->hide();
    setCursor(Qt::ArrowCursor);
}

void PPeerVideoView::hideFunctionView()
{
    if (m_functionView)
        m_functionView->hide();
}

void PPeerVideoView::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
    handleEnter();
}

void PPeerVideoView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    handleLeave();
}

void PPeerVideoView::onTooltipChanged(const QString &text) { KX::ToastWidget::showToast(this, text, 1000); }

void PPeerVideoView::onPraisingClicked()
{
    // Clicks are ignored for a second after an animation has started.
    if (m_praising)
        return;
    PUserManager *users = PUserManager::getInstance();
    if (users->canPraise())
        users->praiseUser(getUid());
    else
        KX::ToastWidget::showToast(this, ids("IDS_PRAISE_EXCEEDED").arg(users->getPraiseTotalCount()), 3000);
}

// ---- animations ----

void PPeerVideoView::closePraiseAnimation()
{
    if (m_praiseAnimation) {
        m_praiseAnimation->close();
        m_praiseAnimation->deleteLater();
        // Cleared at once, so that updateOverlayGeometry does not touch an animation that is
        // waiting to be deleted.
        m_praiseAnimation = nullptr;
    }
}

void PPeerVideoView::playPraiseAnimation()
{
    LOG_INFO(QStringLiteral("m_praising=%1,m_isShow=%2,m_praiseAnimation=%3")
                 .arg(m_praising)
                 .arg(m_isShow)
                 .arg(m_praiseAnimation != nullptr));
    // A hidden tile plays neither sound nor animation, and m_praising allows one start per second.
    if (m_praising || !m_isShow)
        return;
    m_praising = true;
    if (!m_praiseSound) {
        m_praiseSound = new QSoundEffect(this);
        m_praiseSound->setLoopCount(1);
        m_praiseSound->setSource(QUrl(QStringLiteral("qrc:/sound/Praise.wav")));
    }
    m_praiseSound->play();
    closePraiseAnimation();
    auto *animation = new KX::LottieView(QStringLiteral(":/Lottie/PraiseAnimation.json"),
                                         KX::LottieView::PlayOnce | KX::LottieView::AutoPlay
                                             | KX::LottieView::DeleteOnFinish,
                                         this);
    m_praiseAnimation = animation;
    // The animation covers the whole tile and would otherwise take its mouse events.
    animation->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    raise();
    animation->setGeometry(rect());
    animation->show();
    connect(animation, &KX::LottieView::finished, this, &PPeerVideoView::onPraiseAnimationFinished);
    QPointer<PPeerVideoView> self(this);
    // Counts from the start, whether or not the animation has ended. A praise after that second
    // may replace a running animation, which is why closePraiseAnimation is called before the new
    // one is created.
    QTimer::singleShot(1000, this, [self] {
        if (self)
            self->m_praising = false;
    });
}

void PPeerVideoView::doHandUp(int msec)
{
    if (!m_handUpBgLabel) {
        m_handUpBgLabel = new QLabel(this);
        m_handUpBgLabel->setObjectName(QStringLiteral("PeerHandUpBgLabel"));
        m_handUpBgLabel->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        m_handUpBgLabel->hide();
    }
    if (!m_handUpLabel) {
        m_handUpLabel = new QLabel(this);
        m_handUpLabel->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        m_handUpLabel->hide();
    }
    if (!m_handUpMovie) {
        m_handUpMovie = new QMovie(QStringLiteral(":/Lottie/Handup.gif"), QByteArray(), this);
        // The speed is in percent, so the movie runs three times as fast.
        m_handUpMovie->setSpeed(300);
    }
    if (!m_displayTimer) {
        m_displayTimer = new QTimer(this);
        m_displayTimer->setSingleShot(true);
        connect(m_displayTimer, &QTimer::timeout, this, &PPeerVideoView::onDisplayTimer);
    }
    // A second call during the display starts movie and time afresh.
    if (m_displayTimer->isActive()) {
        m_handUpBgLabel->hide();
        m_handUpLabel->hide();
        m_displayTimer->stop();
        m_handUpMovie->stop();
    }
    m_handUpLabel->setMovie(m_handUpMovie);
    m_handUpLabel->setAlignment(Qt::AlignCenter);
    m_handUpBgLabel->show();
    m_handUpLabel->show();
    m_handUpLabel->raise();
    m_handUpMovie->start();
    // Zero or a negative time means five seconds.
    m_displayTimer->start(msec < 1 ? 5000 : msec);
    // Has to come after the labels are shown, because hidden ones are skipped there.
    updateOverlayGeometry();
}

void PPeerVideoView::onDisplayTimer()
{
    // doBigChanged may call this before a hand was ever raised, when none of these objects exists.
    if (m_handUpBgLabel)
        m_handUpBgLabel->hide();
    if (m_handUpLabel)
        m_handUpLabel->hide();
    if (m_handUpMovie)
        m_handUpMovie->stop();
    if (m_displayTimer)
        m_displayTimer->stop();
}

void PPeerVideoView::updateOverlayGeometry()
{
    // Tiles up to 100 wide get a picture of 100x100, wider ones 120x120, centred at the bottom: a
    // tile of 240x135 puts it at (60,15).
    if (m_handUpBgLabel && m_handUpLabel && !m_handUpBgLabel->isHidden() && !m_handUpLabel->isHidden()) {
        const QSize size = width() <= 100 ? QSize(100, 100) : QSize(120, 120);
        m_handUpLabel->setFixedSize(size);
        m_handUpLabel->move(width() / 2 - size.width() / 2, height() - size.height());
        if (m_handUpMovie)
            m_handUpMovie->setScaledSize(size);
        m_handUpBgLabel->setGeometry(rect());
    }
    if (m_praiseAnimation)
        m_praiseAnimation->setGeometry(rect());
}

// ---- painting and visibility ----

void PPeerVideoView::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    PPeerView *slot = originView();
    // In the slot the tile has to match the slot's size. If it does not, this paint only corrects
    // the geometry, and the resize brings another paint.
    if (slot && parentWidget() == slot && size() != slot->size()) {
        LOG_DEBUG(QStringLiteral("adjuest size:m_originView->size()=%1,this->size()=%2,this->isVisible()=%3")
                      .arg(sizeText(slot->size()), sizeText(size()))
                      .arg(isVisible()));
        fitToOriginView();
        return;
    }
    paint();
}

void PPeerVideoView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_isShow = true;
}

void PPeerVideoView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_isShow = false;
    // The bar belongs to the window and would stay on screen without the tile. A change of parent
    // hides a visible tile too, so it also ends a praise animation.
    if (m_functionView)
        m_functionView->close();
    closePraiseAnimation();
}

void PPeerVideoView::doLeave()
{
    // Read before the signals, since the peer list takes the user off the slot while it handles
    // sigLeaved.
    const uint32_t uid = getUid();
    LOG_INFO(QStringLiteral("uid=%1").arg(uid));
    emit sigLeaved(uid);
    if (PPeerView *slot = originView())
        emit slot->sigLeaved(uid);
    resetState();
}
