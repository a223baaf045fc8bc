/*
 * Turns one participant's state and video frames into what the tile paints. User signals, screen
 * sharing and widget events lead to updateState, which caches the stage flag, placeholder, notice
 * and badge that painting and frame handling read later. Frames are scaled on the media thread
 * into a buffer guarded by the mutex, and a queued signal then asks for a repaint. Painting
 * records the tile size that the next frame is scaled to, so a newly bound user needs one paint
 * before video can appear. The owner must unbind the user before deleting this object.
 */
#include "ppeervideoviewhandlerprivate.h"

#include "pcoursemanager.h"
#include "ppeervideoviewresources.h"
#include "puengine.h"
#include "puutils.h"
#include "wyxlog.h"

#include <QEvent>
#include <QHoverEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <libyuv/scale_argb.h>
#include <libyuv/video_common.h>

namespace {
constexpr uint kLeftTypes = PUser::UserLeft;
// Microphone, stage, authorisation, pen; away, device authorisation, praise, volume, team.
constexpr uint kRepaintTypes = 0x01 | 0x02 | 0x10 | 0x40 | 0xDE00;
// Changes after which the cached state is worked out again by updateState; the mask above only
// asks for a redraw, since the overlays read those values from the user while painting.
constexpr uint kStateTypes = 0x100 | 0x200 | 0x20 | 0x400;

// Converts pixels to layout units: an image 96 pixels wide with a ratio of 2 gives 48. A ratio of
// zero or less counts as 1, which also avoids dividing by zero.
QSize logicalSize(const QImage &image)
{
    const qreal ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    return QSize(qRound(image.width() / ratio), qRound(image.height() / ratio));
}
} // namespace

// Volumes up to 15 give no bar, then every 20 steps add one, with a limit of 5. For example 16
// gives 31 / 20 = 1, 25 gives 40 / 20 = 2, and 85 or more gives 5.
int PPeerVideoViewHandlerPrivate::volumeBars(int volume)
{
    return volume > 15 ? qMin((volume + 15) / 20, 5) : 0;
}

// An empty result tells drawOverlays to leave out both the number and its icon. 99 is still
// written in full, while 100 becomes "99+".
QString PPeerVideoViewHandlerPrivate::likesText(int count)
{
    if (count <= 0)
        return QString();
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

// Runs inside the owner's constructor, before the owner's m_d is assigned. Nothing here may call
// the owner's pure virtual hooks or its methods that go through m_d; the owner calls updateState
// once this returns.
PPeerVideoViewHandlerPrivate::PPeerVideoViewHandlerPrivate(PPeerVideoViewHandler *owner, QObject *widget)
    : m_backgroundColor(PUEngine::getThemeColor(QStringLiteral("#016469"))),
      m_p(owner),
      m_watchWidget(qobject_cast<QWidget *>(widget))
{
    PPeerVideoViewResources::instance();
    PCourseManager *courses = PCourseManager::getInstance();
    m_screenShareActive = courses->isScreenShareActive();
    connect(courses, &PCourseManager::sigScreenStatusChanged, this,
            &PPeerVideoViewHandlerPrivate::onScreenStatusChanged);
    // The signal is emitted on the media thread. The queued connection moves the repaint to this
    // object's thread, where widgets may be touched.
    connect(this, &PPeerVideoViewHandlerPrivate::sigVideoChanged, this, &PPeerVideoViewHandlerPrivate::onVideoChanged,
            Qt::QueuedConnection);
    if (m_watchWidget)
        m_watchWidget->installEventFilter(this);
}

// Does not unregister the video callback, which captures this object. The owner has to call
// setUser(nullptr) first, or a late frame would reach a deleted object.
PPeerVideoViewHandlerPrivate::~PPeerVideoViewHandlerPrivate() = default;

// Swaps the user in a fixed order: detach the old one, clear the frame under the mutex, attach the
// new one, then rebuild the cached state. m_updating keeps paint from drawing a half-switched
// tile. A user with the same uid changes nothing, so the frame and callback in place are kept;
// null always goes through and unbinds.
void PPeerVideoViewHandlerPrivate::setUser(QSharedPointer<PUser> user)
{
    m_updating = true;
    if (m_user && user && m_user->getUid() == user->getUid()) {
        m_updating = false;
        return;
    }
    // Without the tile's mutex: the media thread may hold the user's lock and wait for ours.
    if (m_user) {
        disconnect(m_user.data(), nullptr, this, nullptr);
        if (!m_callbackId.isNull())
            m_user->unregisterVideoCB(m_callbackId);
        m_callbackId = QUuid();
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_user = user;
        m_frame.reset();
        m_frameSize = QSize();
        m_renderSize = QSize();
    }
    m_pendingBig = false;
    if (user) {
        m_pendingBig = user->isBigHead();
        connect(user.data(), &PUser::sigDataChanged, this, &PPeerVideoViewHandlerPrivate::onUserDataChagned);
        m_callbackId = user->registerVideoCB(
            [this](uint8_t source, const MultiSdk::VideoFrame &frame) { onVideoFrame(source, frame); });
    }
    // Back to a neutral state, so that updateState compares the new user with empty values and not
    // with the previous user's placeholder and notice.
    m_visible = false;
    m_placeholder = 0;
    m_notice.clear();
    m_noticeLines.clear();
    m_noticeBox = QRect();
    updateState();
    if (m_watchWidget) {
        // A tile that is already on screen gets no new Show event, so its visibility is read here
        // and a waiting big view is applied at once.
        m_visible = m_watchWidget->isVisible();
        if (m_visible && m_pendingBig)
            applyPendingBig();
    }
    m_updating = false;
    if (m_watchWidget && m_watchWidget->isVisible())
        m_watchWidget->update();
}

// Recomputes the cached state and repaints only if the stage flag, placeholder or notice differs.
// Being away comes before missing permissions and keeps placeholder 0. A blocked camera selects
// placeholder 2, which replaces the video, while a blocked microphone alone only adds a notice.
// Placeholder 1 needs both no user and the focus teacher flag.
void PPeerVideoViewHandlerPrivate::updateState()
{
    bool onStage = false;
    int placeholder = 0;
    QString notice;
    const PPeerVideoViewResources &res = PPeerVideoViewResources::instance();
    if (!m_user) {
        if (m_p->isFocusTeacher())
            placeholder = 1;
        m_bigHeadBadge = false;
    } else {
        onStage = m_user->isOnStage();
        m_bigHeadBadge = m_screenShareActive && m_user->isBigHead();
        const bool camera = m_user->isCameraUnauthorized();
        const bool mic = m_user->isMicUnauthorized();
        if (m_user->isAFK()) {
            notice = res.textScreenCutOut;
        } else if (camera || mic) {
            placeholder = camera ? 2 : 0;
            notice = camera && mic ? res.textCameraMicNoAuth : camera ? res.textCameraNoAuth : res.textMicNoAuth;
        }
    }
    if (placeholder != m_placeholder || notice != m_notice || onStage != m_onStage) {
        m_onStage = onStage;
        m_placeholder = placeholder;
        if (notice != m_notice) {
            m_notice = notice;
            m_noticeLines.clear();
            m_noticeBox = QRect();
        }
        repaint();
    }
    const PPeerVideoViewHandler::ShowType type = m_p->showType();
    if (m_watchWidget
        && (type == PPeerVideoViewHandler::ShowBig || type == PPeerVideoViewHandler::ShowBigMoving)) {
        // A big tile has to be hidden during screen sharing and shown otherwise. Equal values mean
        // the tile is in the wrong state: visible while sharing, or hidden while not.
        if (m_watchWidget->isVisible() == m_screenShareActive)
            m_watchWidget->setVisible(!m_screenShareActive);
    }
}

// The flag only asks for a check. The user's big state is read again here, so a request that was
// withdrawn before the tile was shown does not open a big view.
void PPeerVideoViewHandlerPrivate::applyPendingBig()
{
    if (!m_pendingBig || !m_user || !m_user->isBigHead())
        return;
    m_pendingBig = false;
    m_p->doBigChanged(true);
    updateState();
}

// Handles one set of change bits. The order matters: the frame is freed first, leaving ends the
// work, and the hooks run before the repaint and state update, which therefore see what the hooks
// left behind.
void PPeerVideoViewHandlerPrivate::onUserDataChagned(uint32_t uid, PUser::ChangeTypes types, QVariant)
{
    if (!m_user || m_user->getUid() != uid)
        return;
    const uint t = uint(types);
    // Becoming invisible through a state change counts as leaving, just like the explicit left
    // bits.
    const bool leaving = (t & kLeftTypes) || ((t & PUser::StateChanged) && !m_user->isVisible());
    if (t & PUser::StageChanged) {
        if (leaving || !m_user->isVisible() || !m_user->isOnStage())
            freeFrame();
    }
    if (leaving) {
        // The tile may be reset and rebound from here: nothing below is about this user any more.
        m_p->doLeave();
        return;
    }
    if (t & PUser::PraiseAdded)
        m_p->playPraiseAnimation();
    if (t & PUser::HandUp)
        m_p->doHandUp(5000);
    if (t & PUser::BigHeadChanged) {
        const bool big = m_user->isBigHead();
        if (m_watchWidget && m_watchWidget->parentWidget()) {
            m_p->doBigChanged(big);
            updateState();
        } else {
            // Without a parent there is no canvas to place a big view on, so switching on waits
            // for the Show event or the next setUser. Switching off needs no canvas and is passed
            // on at once.
            m_pendingBig = true;
            if (!big) {
                m_p->doBigChanged(false);
                updateState();
            }
        }
    }
    // doBigChanged runs the owner's code, which can unbind the user through setUser, so the
    // pointer is checked again.
    if (!m_user)
        return;
    if (t & kRepaintTypes)
        repaint();
    if (t & kStateTypes)
        updateState();
}

void PPeerVideoViewHandlerPrivate::onVideoChanged() { repaint(); }

// The flag is stored before the hook runs, and updateState comes last so that the tile's
// visibility follows whatever show type the hook leaves.
void PPeerVideoViewHandlerPrivate::onScreenStatusChanged(bool on)
{
    if (on == m_screenShareActive)
        return;
    m_screenShareActive = on;
    m_p->doScreenStatusChanged(on);
    updateState();
}

void PPeerVideoViewHandlerPrivate::setBackgroundColor(const QColor &color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    repaint();
}

QSize PPeerVideoViewHandlerPrivate::frameSize() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frameSize;
}

bool PPeerVideoViewHandlerPrivate::hasFrame() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frame != nullptr;
}

// Watches the tile without consuming its events. A resize drops the wrapped notice, because its
// line breaks and box depend on the tile's size; drawNotice builds them again on the next paint.
bool PPeerVideoViewHandlerPrivate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchWidget) {
        switch (event->type()) {
        case QEvent::Resize:
            m_noticeLines.clear();
            m_noticeBox = QRect();
            break;
        case QEvent::Show:
            m_visible = true;
            applyPendingBig();
            LOG_DEBUG(QStringLiteral("m_watchWidget->size()=%1,m_p->getUid()=%2")
                          .arg(QStringLiteral("%1x%2").arg(m_watchWidget->width()).arg(m_watchWidget->height()))
                          .arg(m_p->getUid()));
            break;
        case QEvent::Hide:
            m_visible = false;
            LOG_DEBUG(QStringLiteral("m_watchWidget->size()=%1,m_p->getUid()=%2")
                          .arg(QStringLiteral("%1x%2").arg(m_watchWidget->width()).arg(m_watchWidget->height()))
                          .arg(m_p->getUid()));
            break;
        case QEvent::HoverMove: m_p->doHoverMove(static_cast<QHoverEvent *>(event)); break;
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Runs on the media thread and accepts only source 0. The lock covers the checks, the buffer
// change and the conversion, so paint cannot read a picture that is half written.
void PPeerVideoViewHandlerPrivate::onVideoFrame(unsigned char source, const MultiSdk::VideoFrame &frame)
{
    if (source != 0)
        return;
    bool converted = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Each chroma plane has half the width, rounded up, so a frame 641 wide needs chroma
        // strides of at least 321.
        const bool usable = frame.y && frame.u && frame.v && frame.width > 0 && frame.height > 0
                            && frame.stride_y >= frame.width && frame.stride_u >= (frame.width + 1) / 2
                            && frame.stride_v >= (frame.width + 1) / 2;
        // The old picture is dropped as well, so paint falls back to the placeholder image instead
        // of showing a stale frame. The render size stays invalid after a user change until paint
        // has run once.
        if (!usable || !m_visible || !m_renderSize.isValid() || m_renderSize.isEmpty() || !m_onStage
            || m_placeholder != 0) {
            m_frame.reset();
            m_frameSize = QSize();
            return;
        }
        // Scales to cover the whole tile; paint cuts off the excess. A 640x480 frame for a 320x180
        // tile becomes 320x240, which takes 320 * 240 * 4 = 307200 bytes. The buffer is reused
        // while this size stays the same.
        const QSize target = QSize(frame.width, frame.height).scaled(m_renderSize, Qt::KeepAspectRatioByExpanding);
        if (target.isEmpty())
            return;
        if (target != m_frameSize || !m_frame) {
            m_frameSize = target;
            m_frame.reset(new uchar[size_t(target.width()) * size_t(target.height()) * 4]);
        }
        const int w = m_frameSize.width();
        const int h = m_frameSize.height();
        converted = libyuv::YUVToARGBScaleClip(frame.y, frame.stride_y, frame.u, frame.stride_u, frame.v, frame.stride_v,
                                               libyuv::FOURCC_I420, frame.width, frame.height, m_frame.get(), w * 4,
                                               libyuv::FOURCC_ARGB, w, h, 0, 0, w, h, libyuv::kFilterNone)
                    == 0;
    }
    if (converted)
        emit sigVideoChanged();
}

// Leaves the render size alone, so the next usable frame can be converted without waiting for
// another paint.
void PPeerVideoViewHandlerPrivate::freeFrame()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frame.reset();
    m_frameSize = QSize();
}

void PPeerVideoViewHandlerPrivate::repaint()
{
    if (m_watchWidget)
        m_watchWidget->update();
}

void PPeerVideoViewHandlerPrivate::paint()
{
    if (m_updating || !m_watchWidget)
        return;
    const PPeerVideoViewResources &res = PPeerVideoViewResources::instance();
    QPainter painter(m_watchWidget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const int placeholder = m_placeholder;
    const QImage picture = placeholder == 2 ? res.cameraOff : placeholder == 1 ? res.teacherLeave : QImage();
    if (placeholder == 0) {
        bool drawn = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_renderSize = m_watchWidget->size();
            if (m_frame) {
                // Painted straight from the converted picture, under the mutex, never copied.
                const QImage frame(m_frame.get(), m_frameSize.width(), m_frameSize.height(), m_frameSize.width() * 4,
                                   QImage::Format_ARGB32_Premultiplied);
                // Shows the middle of a picture larger than the tile: 320x240 in a 320x180 tile
                // gives dy = 60, so 30 rows are cut at the top and 30 at the bottom. If the tile
                // has grown since the conversion, the smaller picture is drawn at the top left
                // until a new frame arrives.
                const int dx = qMax(0, frame.width() - m_watchWidget->width());
                const int dy = qMax(0, frame.height() - m_watchWidget->height());
                const QRect source(dx / 2, dy / 2, frame.width() - dx, frame.height() - dy);
                painter.drawImage(QRect(QPoint(0, 0), source.size()), frame, source);
                drawn = true;
            }
        }
        if (!drawn)
            drawPlaceholder(painter, res.cameraOff);
        if (m_user)
            drawOverlays(painter);
    } else {
        drawPlaceholder(painter, picture);
        if (placeholder == 2 && m_user)
            drawOverlays(painter);
    }
    drawNotice(painter);
}

void PPeerVideoViewHandlerPrivate::drawPlaceholder(QPainter &painter, const QImage &picture)
{
    painter.fillRect(m_watchWidget->rect(), m_backgroundColor);
    if (picture.isNull())
        return;
    const QSize size = logicalSize(picture);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(m_watchWidget->rect().center());
    painter.drawImage(target, picture);
}

// Needs a bound user, which paint checks. Drawing order also sets the layout: the likes limit the
// group name, and the state icons limit the nickname.
void PPeerVideoViewHandlerPrivate::drawOverlays(QPainter &painter)
{
    const PPeerVideoViewResources &res = PPeerVideoViewResources::instance();
    const int m = res.margin;
    const int i = res.iconSize.width();
    const int f = res.fontSize;
    const QRect view = painter.viewport();
    const int left = view.left();
    const int top = view.top();
    const int right = view.right();
    const int bottom = view.bottom();
    const QColor white(PUEngine::getThemeColor(QStringLiteral("#FFFFFF")));
    painter.save();
    painter.setFont(PUUtils::makeFont(f, false));

    // Likes, top right.
    int rightLimit = right;
    const QString likes = likesText(m_user->getPraiseCount());
    if (!likes.isEmpty()) {
        painter.setPen(white);
        // The area is 2 * f high and centred on the middle of the icon row, so text and icon line
        // up. The measured box then gives the icon's place just left of the number.
        const QRect area(left + m, top + m + i / 2 - f, right - m - (left + m), 2 * f);
        const int flags = Qt::AlignRight | Qt::AlignVCenter;
        const QRect box = painter.boundingRect(area, flags, likes);
        painter.drawText(area, flags, likes);
        const QRect icon(box.left() - i, top + m, i, i);
        if (!res.likes.isNull())
            painter.drawImage(icon, res.likes);
        rightLimit = icon.left();
    }

    // Role or group, top left.
    const QImage *role = m_user->isTeacher() ? &res.teacher : m_user->isAssistant() ? &res.assistant : nullptr;
    const MultiSdk::UserInfo info = m_user->getUserInfo();
    if (role) {
        if (!role->isNull())
            painter.drawImage(QRect(left + m, top + m, i, i), *role);
    } else if (info.group_id != 0) {
        // The badge is 10 wider than its text, so a name that fills this width still ends 5 before
        // the likes icon or the right edge.
        const int width = rightLimit - left - m - 15;
        if (width > 0) {
            const QString name = PUUtils::splitTextToLines(&painter, QString::fromStdString(info.group_name), width, 1)
                                     .join(QLatin1Char('\n'));
            const QRect box = painter.boundingRect(QRect(left + m, top + m, width, res.badgeHeight), Qt::AlignCenter, name);
            const QRect badge(left + m, top + m, box.width() + 10, box.height() + 2);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(PUEngine::getThemeColor(QStringLiteral("#50000000"))));
            painter.drawRoundedRect(badge, 4, 4);
            painter.setPen(white);
            painter.drawText(badge, Qt::AlignCenter, name);
        }
    }

    // Bottom shade.
    QLinearGradient shade(0, bottom - 3 * i, 0, bottom);
    shade.setColorAt(0, QColor(PUEngine::getThemeColor(QStringLiteral("#00000000"))));
    shade.setColorAt(1, QColor(PUEngine::getThemeColor(QStringLiteral("#52000000"))));
    // QRect::bottom() is the last row inside the rectangle, so the extra 1 makes the shade reach
    // it.
    painter.fillRect(QRect(0, bottom - 3 * i, m_watchWidget->width(), 3 * i + 1), shade);

    // Microphone and its level, bottom left.
    const QRect mic(left + m, bottom - m - i, i, i);
    const QImage &micImage = m_user->isMicOn() ? res.micOn : res.micOff;
    if (!micImage.isNull())
        painter.drawImage(mic, micImage);
    if (m_user->isMicOn()) {
        const int bars = volumeBars(m_user->getVolume());
        painter.setPen(Qt::NoPen);
        painter.setBrush(white);
        // Bars are 3 high and 6 apart, stacked upwards from the icon. A volume of 50 gives 65 / 20
        // = 3 bars, at 6, 12 and 18 above its top.
        for (int n = 0; n < bars; ++n)
            painter.drawRoundedRect(QRectF(mic.left(), mic.top() - 6 - 6 * n, i, 3), 1.5, 1.5);
    }

    // State icons from the right.
    int x = right - m;
    // Moves x left by one icon before drawing, so icons sit side by side from the right. An image
    // that failed to load still takes its place.
    auto place = [&](const QImage &image) {
        x -= i;
        if (!image.isNull())
            painter.drawImage(QRect(x, bottom - m - i, i, i), image);
    };
    if (m_user->isStudent()) {
        if (m_user->getPKTeam() == 0)
            place(res.teamRed);
        else if (m_user->getPKTeam() == 1)
            place(res.teamBlue);
    }
    if (m_user->hasPen() && !m_user->isTeacher())
        place(res.pen);
    if (m_user->isAuthorized() && !m_user->isTeacher())
        place(res.authorized);
    if (m_bigHeadBadge)
        place(res.bigHead);

    // Name.
    painter.setPen(white);
    const int nameX = left + i + 2 * m;
    // x is now the left edge of the last icon placed, or the right margin if there is none. The
    // name keeps 9 clear of it and is left out when no room remains.
    const int nameWidth = x - nameX - 9;
    if (nameWidth > 0) {
        const QString nick = PUUtils::splitTextToLines(&painter, QString::fromStdString(info.nick_name), nameWidth, 1)
                                 .join(QLatin1Char('\n'));
        const QRect box =
            painter.boundingRect(QRect(nameX, bottom - i / 2 - f / 2 - m, nameWidth, f), Qt::AlignCenter, nick);
        // Only the height and size of the measured box are used. Its x was centred in the free
        // width, so starting at nameX places the name next to the microphone.
        painter.drawText(QRect(nameX, box.top(), qMin(box.width(), m_watchWidget->width()),
                               qMin(box.height(), m_watchWidget->height())),
                         Qt::AlignCenter, nick);
    }
    painter.restore();
}

void PPeerVideoViewHandlerPrivate::drawNotice(QPainter &painter)
{
    if (m_notice.isEmpty())
        return;
    painter.save();
    painter.setPen(QColor(PUEngine::getThemeColor(QStringLiteral("#FFFFFF"))));
    painter.setFont(PUUtils::makeFont(PPeerVideoViewResources::instance().noticeFontSize, false));
    // The wrapped text is kept between paints and emptied when the notice, the user or the tile
    // size changes. The font must be set before this, since wrapping and measuring use the
    // painter's font. The box gets 10 of padding on each side.
    if (m_noticeLines.isEmpty()) {
        m_noticeLines = PUUtils::splitTextToLines(&painter, m_notice, m_watchWidget->width() - 36, 2)
                            .join(QLatin1Char('\n'));
        m_noticeBox = painter.boundingRect(painter.viewport(), Qt::AlignCenter, m_noticeLines).adjusted(-10, -10, 10, 10);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(PUEngine::getThemeColor(QStringLiteral("#80000000"))));
    painter.drawRoundedRect(m_noticeBox, 8, 8);
    painter.setPen(QColor(PUEngine::getThemeColor(QStringLiteral("#FFFFFF"))));
    painter.drawText(m_noticeBox, Qt::AlignCenter, m_noticeLines);
    painter.restore();
}
