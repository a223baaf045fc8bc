/*
 * Covers the primary screen with a frameless window in which the user drags out a region and then
 * shares it. The flag sharing_ splits its life in two: before, share_rect_ can be changed and
 * drives the handles, the bar and the painting; after, the region is frozen and the window is
 * masked down to its outline and widgets. Starting emits signal_startShare, and closing emits
 * signal_stopShare if a share was running, then signal_closed. The chat, user list and tip widgets
 * are made elsewhere and handed in.
 */
#include "screenshareselectwnd.h"

#include "chatcountview.h"
#include "customchatbtn.h"
#include "klocale.h"
#include "pgivelikesview.h"
#include "ppeerlistviewv.h"
#include "publicchatview.h"
#include "puengine.h"
#include "puiconbutton.h"
#include "pusermanager.h"
#include "putranslucency.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>

namespace KX {
namespace {

QString text(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

QColor theme(const char *color) { return QColor(PUEngine::getThemeColor(QLatin1String(color))); }

// The leading space keeps the text off the icon. layoutBar() counts on the width of 110 when it
// places the start and cancel buttons from the right.
QPushButton *barButton(QWidget *parent, const char *name, const char *textId, const char *icon, Qt::CursorShape cursor)
{
    auto *button = new QPushButton(QStringLiteral(" ") + text(textId), parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(110, 35);
    button->setIcon(QIcon(QLatin1String(icon)));
    button->setCursor(cursor);
    return button;
}

QString twoDigits(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Splits seconds into hours, minutes and seconds: 3725 gives 01, 02 (62 minutes modulo 60) and 05.
// Hours are not wrapped, so they may grow past two digits.
QString elapsedText(qint64 seconds)
{
    return text("IDS_SHARING_TIP")
        .arg(twoDigits(seconds / 3600), twoDigits(seconds / 60 % 60), twoDigits(seconds % 60));
}

// These four tests break a drag mode into the edges it moves. A corner satisfies two of them, as
// DragTopLeft does movesLeft() and movesTop(), a side satisfies one, and DragMove and DragNone
// none.
bool movesLeft(ScreenShareSelectWnd::DragMode m)
{
    return m == ScreenShareSelectWnd::DragTopLeft || m == ScreenShareSelectWnd::DragBottomLeft
        || m == ScreenShareSelectWnd::DragLeft;
}
bool movesRight(ScreenShareSelectWnd::DragMode m)
{
    return m == ScreenShareSelectWnd::DragTopRight || m == ScreenShareSelectWnd::DragBottomRight
        || m == ScreenShareSelectWnd::DragRight;
}
bool movesTop(ScreenShareSelectWnd::DragMode m)
{
    return m == ScreenShareSelectWnd::DragTopLeft || m == ScreenShareSelectWnd::DragTopRight
        || m == ScreenShareSelectWnd::DragTop;
}
bool movesBottom(ScreenShareSelectWnd::DragMode m)
{
    return m == ScreenShareSelectWnd::DragBottomLeft || m == ScreenShareSelectWnd::DragBottomRight
        || m == ScreenShareSelectWnd::DragBottom;
}

const char kListHideIcon[] = ":/image_svg_invariable/btn_screenshare_cameralist_hide_normal.svg";
const char kListOpenIcon[] = ":/image_svg_invariable/btn_screenshare_cameralist_open_normal.svg";

} // namespace

ScreenShareSelectWnd::ScreenShareSelectWnd(QWidget *parent) : QDialog(parent)
{
    // Lets signal_startShare carry its ShareRect through a queued connection, which needs the type
    // registered by name.
    qRegisterMetaType<ShareRect>("ShareRect");
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Without a compositor the bar's see-through parts sit on this grey: their dark shades stay
    // apart from black.
    PUTranslucency::setTranslucentWindow(this, QColor(QStringLiteral("#7F7F7F")));
    // The window deletes itself after an accepted close, so it must be created with new, and
    // holders of a pointer should drop it on signal_closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(QStringLiteral(":/Icon/logo.ico")));
    setObjectName(QStringLiteral("ScreenShareSelectWnd"));
    // Without tracking, Qt sends move events only while a button is held, and the cursor would not
    // change when hovering over a handle.
    setMouseTracking(true);
    setWindowTitle(text("IDS_SCREEN_SHARE"));
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    // The region is kept in window coordinates and starts as the whole window, so the bar begins
    // in its inside position.
    share_rect_ = QRect(QPoint(0, 0), size());

    start_btn_ = barButton(this, "ScreenShareStartBtn", "IDS_START_SHARE", ":/Image/ScreenShare/btn_start_share.png",
                           Qt::ArrowCursor);
    cancel_btn_ = barButton(this, "ScreenShareCancelBtn", "IDS_CANCEL_SHARE",
                            ":/Image/ScreenShare/btn_cancel_share.png", Qt::ArrowCursor);
    user_btn_ = barButton(this, "ScreenShareUserBtn", "IDS_USER_LIST", ":/Image/ScreenShare/btn_user.png",
                          Qt::PointingHandCursor);
    drag_tip_ = new QLabel(text("IDS_DRAG_AND_SELECT_SHARE_REGION"), this);
    drag_tip_->setObjectName(QStringLiteral("ScreenShareTipLabel"));
    drag_tip_->setAlignment(Qt::AlignCenter);
    drag_tip_->setFixedSize(130, 35);
    time_label_ = new QLabel(elapsedText(0), this);
    time_label_->setObjectName(QStringLiteral("ScreenShareTipLabel"));
    time_label_->setAlignment(Qt::AlignCenter);
    time_label_->setFixedSize(260, 35);

    chat_btn_ = new CustomChatBtn(this);
    QFrame *back = chat_btn_->backView();
    // The back and the whole control both grow by 40, which keeps the margin around the back at
    // 10: (95 - 75) / 2, as (55 - 35) / 2 was before.
    back->setFixedWidth(back->width() + 40);
    QPushButton *chat = chat_btn_->button();
    chat->setFixedSize(59, 35);
    chat->setObjectName(time_label_->objectName());
    chat->setStyleSheet(QStringLiteral("QPushButton{background-color:#00000000;font-size:14px;font-weight:400;"
                                       "color:#FFFFFF;border:none;border-radius:4px;}"));
    chat->setText(QStringLiteral(" ") + text("IDS_CHAT"));
    chat->setIcon(QIcon(QStringLiteral(":/Image/ScreenShare/icon_chat.png")));
    chat_btn_->setFixedWidth(chat_btn_->width() + 40);

    computeHandles();
    showBarState();
    layoutBar();

    connect(start_btn_, &QPushButton::clicked, this, &ScreenShareSelectWnd::OnClickStartShare);
    connect(cancel_btn_, &QPushButton::clicked, this, &ScreenShareSelectWnd::OnClickCancelShare);
    connect(user_btn_, &QPushButton::clicked, this, &ScreenShareSelectWnd::OnClickUserBtn);
    connect(chat_btn_, &CustomChatBtn::signal_clicked, this, &ScreenShareSelectWnd::OnClickChatBtn);
    share_timer_.setInterval(1000);
    connect(&share_timer_, &QTimer::timeout, this, &ScreenShareSelectWnd::OnShareTimer);
    open_timer_.setSingleShot(true);
    open_timer_.setInterval(kStillDelayMs);
    connect(&open_timer_, &QTimer::timeout, this, &ScreenShareSelectWnd::openOverStill);
}

ScreenShareSelectWnd::~ScreenShareSelectWnd()
{
    share_timer_.stop();
    open_timer_.stop();
    // Lent widgets go back to nobody's watch; their owners take them back on signal_closed.
    if (chat_widget_)
        chat_widget_->removeEventFilter(this);
}

// Qt's show and hide calls arrive here. Without a compositor, a show only starts a timer and
// returns, so isVisible() stays false until openOverStill() runs. A hide in the meantime cancels
// the opening, and a second show doesn't restart the wait.
void ScreenShareSelectWnd::setVisible(bool visible)
{
    if (!visible) {
        open_timer_.stop();
    } else if (!isVisible() && !PUTranslucency::isComposited()) {
        // The picture is taken before the window covers the screen, once the windows that the
        // classroom window uncovered when it hid have painted again (without a compositor they
        // keep its stale pixels until they do).
        if (!open_timer_.isActive()) {
            // The native window exists meanwhile, as it would once shown: callers may wait on it.
            winId();
            open_timer_.start();
        }
        return;
    }
    QDialog::setVisible(visible);
}

// Calls the base version on purpose: this class's setVisible() would find the window still hidden
// and start the timer again. With no screen to grab, the picture keeps its old value, and if that
// is null paintEvent() takes its ordinary path.
void ScreenShareSelectWnd::openOverStill()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        screen_picture_ = screen->grabWindow(0).toImage();
    QDialog::setVisible(true);
}

// Passing null only detaches the current widget. The new one is not reparented here, and
// updateMask() counts direct children, so it has to be one already for the mask to include it.
void ScreenShareSelectWnd::setChatWidget(QWidget *chat)
{
    if (chat_widget_)
        chat_widget_->removeEventFilter(this);
    chat_widget_ = chat;
    if (chat) {
        chat->move((width() - chat->width()) / 2, (height() - chat->height()) / 2);
        chat->installEventFilter(this);
    }
    updateMask();
}

void ScreenShareSelectWnd::setUserListWidget(QWidget *users) { user_list_widget_ = users; }

void ScreenShareSelectWnd::notifyChatMessage()
{
    if (chat_widget_ && chat_widget_->isHidden()) {
        // Messages count as unread only while the chat panel is hidden. The mask is rebuilt
        // because the badge becomes part of the window once it has text.
        chat_btn_->increaseUnreadCount();
        updateMask();
    }
}

void ScreenShareSelectWnd::showLikesTip(QPointer<PGiveLikesView> likes)
{
    if (!likes)
        return;
    // The classroom window is hidden during the share: the tips show on this window instead.
    if (likes->parentWidget() != this) {
        // As a child of this window the tip would be deleted with it, so its owner has to take it
        // back by the time signal_closed has been handled.
        likes->setParent(this);
        likes->installEventFilter(this);
    }
    // The anchor lies 60 left of the region's right side, on its bottom edge: a region at (100,
    // 100) of 800 by 600 gives (840, 700).
    const QPoint anchor(share_rect_.x() + share_rect_.width() - 60, share_rect_.y() + share_rect_.height());
    likes->moveToAnchor(mapTo(likes->window(), anchor));
    updateMask();
}

void ScreenShareSelectWnd::showTopTip(QWidget *tip)
{
    if (!tip)
        return;
    if (tip->parentWidget() != this) {
        tip->setParent(this);
        tip->installEventFilter(this);
    }
    tip->move(share_rect_.x() + (share_rect_.width() - tip->width()) / 2, share_rect_.y() + 10);
    // The explicit show is needed because setParent() hides a widget.
    tip->show();
    tip->raise();
    updateMask();
}

// Acts like the cancel button: it closes the window as well as ending the share.
void ScreenShareSelectWnd::stopShare() { OnClickCancelShare(); }

// Ignored once sharing, since the region has already been sent out with signal_startShare. The
// rectangle is taken as given: the minimum size and screen limits of dragTo() are not applied.
void ScreenShareSelectWnd::setShareRegion(const QRect &region)
{
    if (sharing_)
        return;
    share_rect_ = region;
    computeHandles();
    layoutBar();
    update();
}

// The order is a contract: four corners (top left, top right, bottom left, bottom right), then
// top, left, right and bottom. mousePressEvent(), mouseMoveEvent() and paintEvent() address the
// entries by index. For a region at (100, 100) of 400 by 300, right() is 499, so the top right
// corner starts at x 489 and the top strip at 110, 380 wide.
void ScreenShareSelectWnd::computeHandles()
{
    const QRect &r = share_rect_;
    const int right = r.right(), bottom = r.bottom();
    handles_ = {QRect(r.x(), r.y(), 10, 10),
                QRect(right - 10, r.y(), 10, 10),
                QRect(r.x(), bottom - 10, 10, 10),
                QRect(right - 10, bottom - 10, 10, 10),
                QRect(r.x() + 10, r.y(), r.width() - 20, 10),
                QRect(r.x(), r.y() + 10, 10, r.height() - 20),
                QRect(right - 10, r.y() + 10, 10, r.height() - 20),
                QRect(r.x() + 10, bottom - 10, r.width() - 20, 10)};
}

// Places the bar from the region. With its top at 200 the bar sits at 160, which leaves 5 below
// its 35 high items; with the top at 0 it sits at 15 and d moves it 10 in from the sides.
void ScreenShareSelectWnd::layoutBar()
{
    const QRect &r = share_rect_;
    const int h = height();
    int d = 0, y = r.y() - 40;
    // Too close to the screen's top for a bar above: it goes inside.
    if (r.top() < 46) {
        d = 10;
        y = r.y() + 15;
    }
    time_label_->move(r.x() + d, y);
    user_btn_->move(time_label_->x() + 260 + d + 10, y);
    // The chat control is 55 high against 35 for the others, so starting 10 higher lines up their
    // middles.
    chat_btn_->move(user_btn_->x() + user_btn_->width() + d + 10, y - 10);
    // Counted from the right edge: two widths of 110 and a gap of 10. With right at 999 and d at
    // 0, start is at 769 and cancel at 889.
    start_btn_->move(r.right() - 2 * 110 - d - 10, y);
    cancel_btn_->move(r.right() - d - 110, y);
    // The tip needs 45 below the region. In a window 1080 high, a region ending at 900 puts it at
    // 905, while one ending at 1079 puts it inside, at 1029.
    const bool low = r.bottom() >= h - 45;
    drag_tip_->move(r.right() - (low ? 10 : 0) - drag_tip_->width(), low ? r.bottom() - 50 : r.bottom() + 5);
    updateMask();
}

void ScreenShareSelectWnd::showBarState()
{
    time_label_->setVisible(sharing_);
    chat_btn_->setVisible(sharing_);
    PUserManager *users = PUserManager::getInstance();
    // The user list is offered to a teacher or an assistant only, and only during a share.
    user_btn_->setVisible(sharing_ && (users->isLocalTeacher() || users->isLocalAssistant()));
    start_btn_->setVisible(!sharing_);
    drag_tip_->setVisible(!sharing_);
    cancel_btn_->show();
    // Has to come last, because the mask is built from which widgets are hidden.
    updateMask();
}

void ScreenShareSelectWnd::updateMask()
{
    // While sharing the window must not take the input meant for the shared screen: only the
    // outline and the widgets on it stay part of the window.
    if (!sharing_) {
        clearMask();
        return;
    }
    // Subtracting the rectangle shrunk by 2 from the one grown by 2 leaves a ring 4 wide along the
    // edge, enough for the outline's pen of 3. Everything inside the ring falls out of the window,
    // so clicks there reach the shared screen.
    QRegion region = QRegion(share_rect_.adjusted(-2, -2, 2, 2)).subtracted(QRegion(share_rect_.adjusted(2, 2, -2, -2)));
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // A child that is a window of its own is not clipped by this mask, so it adds nothing to
        // it.
        if (child->isHidden() || child->isWindow())
            continue;
        if (child == chat_btn_) {
            // Its frame is larger than what it draws (the button's back, and the badge while it
            // counts): without a compositor the rest would show as a box of the window's colour.
            if (QWidget *back = chat_btn_->backView())
                region += back->geometry().translated(chat_btn_->pos());
            // The parts' geometry is relative to the chat control, hence the shift by its
            // position: a back at (10, 10) in a control at (600, 160) counts as (610, 170).
            ChatCountView *badge = chat_btn_->badge();
            if (badge && !badge->isHidden() && !badge->countText().isEmpty())
                region += badge->geometry().translated(chat_btn_->pos());
            continue;
        }
        region += child->geometry();
    }
    setMask(region);
}

// Keeps the mask in step with watched widgets that show, hide, move or resize by themselves. It
// only observes: the event goes on to the base class.
bool ScreenShareSelectWnd::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        updateMask();
        break;
    default: break;
    }
    return QDialog::eventFilter(watched, event);
}

void ScreenShareSelectWnd::OnClickStartShare()
{
    if (sharing_)
        return;
    // Set before the calls below, since showBarState(), updateMask() and paintEvent() all read it.
    sharing_ = true;
    showBarState();
    share_timer_.start();
    // mouseMoveEvent() returns early during a share, so a resize or move cursor left from the
    // selection would otherwise stay.
    setCursor(Qt::ArrowCursor);
    emit signal_startShare(ShareRect{share_rect_.x(), share_rect_.y(), share_rect_.width(), share_rect_.height()});
    showCameraList();
    update();
}

// Runs twice when a share is cancelled, from OnClickCancelShare() and again from closeEvent(). The
// flag makes signal_stopShare go out once, and not at all if no share was started.
void ScreenShareSelectWnd::endShare()
{
    if (!sharing_)
        return;
    sharing_ = false;
    share_timer_.stop();
    emit signal_stopShare();
}

void ScreenShareSelectWnd::OnClickCancelShare()
{
    endShare();
    close();
}

void ScreenShareSelectWnd::OnClickUserBtn()
{
    if (!user_list_widget_)
        return;
    if (user_list_widget_->isHidden()) {
        user_list_widget_->show();
        user_list_widget_->raise();
    } else {
        user_list_widget_->hide();
    }
}

void ScreenShareSelectWnd::OnClickChatBtn()
{
    // The badge was cleared by the click.
    updateMask();
    if (!chat_widget_)
        return;
    if (!chat_widget_->isHidden()) {
        chat_widget_->hide();
        return;
    }
    // A PublicChatView is opened through its own showAndUpdate(), any other widget with a plain
    // show. The event filter set in setChatWidget() sees the change and extends the mask.
    if (auto *panel = qobject_cast<PublicChatView *>(chat_widget_.data()))
        panel->showAndUpdate();
    else
        chat_widget_->show();
    chat_widget_->raise();
    chat_widget_->setFocus();
}

void ScreenShareSelectWnd::OnShareTimer()
{
    // The time is a count of the timer's 1000 ms ticks, so the label first changes one second
    // after the start.
    ++elapsed_seconds_;
    time_label_->setText(elapsedText(elapsed_seconds_));
}

// Creates the list and its toggle on first use and reuses them when the list is reopened, but
// loads the users again each time.
void ScreenShareSelectWnd::showCameraList()
{
    if (!camera_list_) {
        camera_list_ = new PPeerListViewV(this);
        camera_list_->setOperatorEnable(false);
        camera_list_->setBigEnabled(false);
        camera_list_->setMinimumWidth(camera_list_width_);
        camera_list_->setMaximumWidth(camera_list_width_);
        camera_list_->adjuestMacCountWidthHeight(height() - camera_list_top_);
        camera_list_->installEventFilter(this);
        connect(camera_list_, &PPeerListViewV::sigFirstCenterChanged, this,
                &ScreenShareSelectWnd::onFirstCenterChanged);
    }
    if (!camera_toggle_) {
        camera_toggle_ = new PUIconButton(this);
        camera_toggle_->setFixedSize(24, 60);
        connect(camera_toggle_, &PUIconButton::sigClicked, this, &ScreenShareSelectWnd::onVdeioBtnClicked);
    }
    camera_list_->move(width() - camera_list_right_ - camera_list_width_, camera_list_top_);
    camera_list_->show();
    camera_list_->loadUsers();
    camera_toggle_->setIconPath(QLatin1String(kListHideIcon));
    camera_toggle_->move(width() - camera_list_right_ - camera_list_width_ - camera_toggle_->width(), 0);
    // Must follow show(), because onFirstCenterChanged() does nothing while the list is hidden. It
    // replaces the 0 set above as the toggle's height.
    onFirstCenterChanged(camera_list_->firstCenter());
    camera_toggle_->show();
    updateMask();
}

void ScreenShareSelectWnd::onVdeioBtnClicked()
{
    if (!camera_list_ || !camera_toggle_)
        return;
    if (camera_list_->isHidden()) {
        showCameraList();
        return;
    }
    camera_toggle_->setIconPath(QLatin1String(kListOpenIcon));
    // With the list folded away, the toggle takes over its right edge and keeps its own y, so it
    // stays at the same height.
    camera_toggle_->move(width() - camera_list_right_ - camera_toggle_->width(), camera_toggle_->y());
    camera_list_->hide();
    updateMask();
}

void ScreenShareSelectWnd::onFirstCenterChanged(QPoint center)
{
    if (!camera_list_ || camera_list_->isHidden() || !camera_toggle_)
        return;
    // Centres the toggle on the given height: with its 60 pixels, a centre at 150 puts its top at
    // 120. The toggle has no event filter, so the mask must be updated by hand after the move.
    camera_toggle_->move(camera_toggle_->x(), center.y() - camera_toggle_->height() / 2);
    updateMask();
}

void ScreenShareSelectWnd::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Source mode overwrites pixels, alpha included. Blending a transparent colour over the old
    // content would leave it unchanged.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    // No compositor shows what is under the window: the still picture stands in for it.
    const bool still = !sharing_ && !PUTranslucency::isComposited() && !screen_picture_.isNull();
    if (still)
        painter.drawImage(rect(), screen_picture_);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QColor dim = theme(sharing_ ? "#00000000" : "#66000000");
    painter.setPen(Qt::NoPen);
    if (still) {
        // Dimmed outside the selection only, so the region shows the screen as it will be shared.
        painter.setBrush(dim);
        // Subtracting the region from the window's rectangle leaves a frame-shaped path, so the
        // picture within the region isn't darkened.
        painter.drawPath([this] {
            QPainterPath outside;
            outside.addRect(rect());
            QPainterPath region;
            region.addRect(share_rect_);
            return outside.subtracted(region);
        }());
    } else {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setBrush(dim);
        painter.drawRect(rect());
    }
    if (share_rect_.isEmpty())
        return;
    const QColor blue = theme("#1AA5FF");
    // On the path without a still picture, Source mode is in force, so this fill replaces the
    // dimming inside the region. While selecting, it asks for an alpha of 1 instead of 0:
    // practically invisible, yet not fully transparent, which matters where a system such as
    // Windows passes clicks through fully transparent pixels.
    painter.setBrush(still ? QBrush(Qt::NoBrush) : QBrush(theme(sharing_ ? "#00000000" : "#01000000")));
    painter.setPen(QPen(blue, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRect(share_rect_);
    if (!sharing_) {
        // Only the four corners are drawn. The side strips, entries 4 to 7, respond to the mouse
        // without being painted.
        for (int i = 0; i < 4; ++i)
            painter.fillRect(handles_[size_t(i)], blue);
        if (still)
            paintRegionSize(&painter);
    }
}

void ScreenShareSelectWnd::paintRegionSize(QPainter *painter)
{
    // The size that will be shared, in the screen's own pixels, just inside the region's corner.
    const qreal ratio = devicePixelRatioF();
    // Widget sizes are in logical pixels: a region of 640 by 360 at a ratio of 1.5 reads 960 x
    // 540.
    const QString size = QStringLiteral("%1 x %2").arg(qRound(share_rect_.width() * ratio)).arg(qRound(share_rect_.height() * ratio));
    QFont font = painter->font();
    font.setPixelSize(14);
    painter->setFont(font);
    const QRect box = painter->fontMetrics().boundingRect(size).adjusted(-6, -3, 6, 3);
    // Only the size of the text's box is used, since its origin is relative to the baseline. The
    // offset of 14 clears the 10 pixel corner handle.
    const QRect place(share_rect_.topLeft() + QPoint(14, 14), box.size());
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setPen(Qt::NoPen);
    painter->setBrush(theme("#B2000000"));
    painter->drawRect(place);
    painter->setPen(theme("#FFFFFF"));
    painter->drawText(place, Qt::AlignCenter, size);
}

void ScreenShareSelectWnd::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || sharing_) {
        QDialog::mousePressEvent(event);
        return;
    }
    // Must list the modes in the order computeHandles() fills handles_. Corners come first, so
    // they win where a side strip touches them.
    static const DragMode order[8] = {DragTopLeft, DragTopRight, DragBottomLeft, DragBottomRight,
                                      DragTop,     DragLeft,     DragRight,      DragBottom};
    drag_mode_ = DragNone;
    for (size_t i = 0; i < handles_.size(); ++i) {
        if (handles_[i].contains(event->pos())) {
            drag_mode_ = order[i];
            break;
        }
    }
    // Handles lie inside the region, so moving is chosen only after none of them matched. A press
    // outside the region leaves DragNone, and dragging then does nothing.
    if (drag_mode_ == DragNone && share_rect_.contains(event->pos()))
        drag_mode_ = DragMove;
    last_point_ = event->pos();
}

void ScreenShareSelectWnd::mouseMoveEvent(QMouseEvent *event)
{
    if (sharing_)
        return;
    if (!(event->buttons() & Qt::LeftButton)) {
        const QPoint p = event->pos();
        Qt::CursorShape shape = Qt::ArrowCursor;
        // Entries 1 and 2 are the top right and bottom left corners, which share one diagonal; 0
        // and 3 share the other.
        if (handles_[1].contains(p) || handles_[2].contains(p))
            shape = Qt::SizeBDiagCursor;
        else if (handles_[0].contains(p) || handles_[3].contains(p))
            shape = Qt::SizeFDiagCursor;
        else if (handles_[4].contains(p) || handles_[7].contains(p))
            shape = Qt::SizeVerCursor;
        else if (handles_[5].contains(p) || handles_[6].contains(p))
            shape = Qt::SizeHorCursor;
        else if (share_rect_.contains(p))
            shape = Qt::SizeAllCursor;
        setCursor(shape);
        return;
    }
    if (drag_mode_ != DragNone)
        dragTo(event->pos());
}

void ScreenShareSelectWnd::dragTo(const QPoint &pos)
{
    QPoint p = pos;
    QRect r = share_rect_;
    if (drag_mode_ == DragMove) {
        r.translate(p - last_point_);
        const int maxX = width() - 1 - r.width(), maxY = height() - 1 - r.height();
        // The lower limit is applied last, so it wins for an oversized region: one as wide as the
        // window gives maxX -1 and stays at 0. In a window 1920 wide, an 800 wide region stops at
        // 1119.
        r.moveTopLeft(QPoint(qMax(0, qMin(maxX, r.x())), qMax(0, qMin(maxY, r.y()))));
        // Moves on even when the region is held at an edge, so it follows again as soon as the
        // mouse turns back.
        last_point_ = p;
    } else {
        const int right = r.right(), bottom = r.bottom(), left = r.left(), top = r.top();
        if (movesLeft(drag_mode_)) {
            p.setX(qMax(0, p.x()));
            // The opposite edge stays fixed: with right at 499 and the mouse at 50, the width is
            // 449 and the left edge lands on 51. Dragging past the right edge makes the difference
            // negative, and kMinWidth takes over, so the rectangle can't flip.
            const int w = qMax(kMinWidth, right - p.x());
            r.setLeft(right + 1 - w);
            r.setRight(right);
        } else if (movesRight(drag_mode_)) {
            p.setX(qMin(width(), p.x()));
            r.setLeft(left);
            r.setWidth(qMax(kMinWidth, p.x() - left));
        }
        // A separate test from the horizontal one, so a corner drag adjusts both axes in a single
        // call.
        if (movesTop(drag_mode_)) {
            p.setY(qMax(0, p.y()));
            const int h = qMax(kMinHeight, bottom - p.y());
            r.setTop(bottom + 1 - h);
            r.setBottom(bottom);
        } else if (movesBottom(drag_mode_)) {
            p.setY(qMin(height(), p.y()));
            r.setTop(top);
            r.setHeight(qMax(kMinHeight, p.y() - top));
        }
    }
    // Stored before the calls below, which read share_rect_ and not r.
    share_rect_ = r;
    layoutBar();
    computeHandles();
    update();
}

void ScreenShareSelectWnd::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        drag_mode_ = DragNone;
    QDialog::mouseReleaseEvent(event);
}

// Swallows the keys QDialog would act on: Escape rejects the dialog, and Return or Enter may press
// a default button, which could start or cancel a share by accident.
void ScreenShareSelectWnd::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter: event->accept(); return;
    default: QDialog::keyPressEvent(event);
    }
}

void ScreenShareSelectWnd::closeEvent(QCloseEvent *event)
{
    // Comes first so that listeners hear signal_stopShare before signal_closed.
    endShare();
    QDialog::closeEvent(event);
    // Reports only a close that went through, and only once if close() is called again. The signal
    // goes out while the window still exists, so directly connected owners can take their widgets
    // back in time.
    if (event->isAccepted() && !closed_reported_) {
        closed_reported_ = true;
        emit signal_closed();
    }
}

} // namespace KX
