/*
 * Controls how the classroom window sits on the screen: its fitted size, the switch between normal
 * and full screen, and the toasts, child dialogs and rebuild mask that must follow. m_windowState
 * drives the switch and is read by the title bar slots and the resize and show events.
 * RestoreNormalWindow goes through LeaveFullScreen and then puts back the geometry that
 * EnterFullScreen saved. canLeaveFocusMode decides whether the title bar may minimize or restore
 * the window. Event reporting for live classes is here too.
 */
#include "classroomwindow.h"

#include "canvasbgview.h"
#include "canvasview.h"
#include "classroomwndtitlebar.h"
#include "custommsgbox.h"
#include "klocale.h"
#include "pclientmanager.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "ppeerlistviewh.h"
#include "pudialog.h"
#include "pusermanager.h"
#include "screenshareselectwnd.h"
#include "toastwidget.h"
#include "wyxlog.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace KX {
namespace {
// Values of m_windowState, which is separate from Qt's own windowState().
constexpr int kFullScreen = 3;
constexpr int kNormal = 1;
} // namespace

// Finds the largest window whose canvas keeps a 16:9 shape. For 1920x1040 available, a bar of 40
// and a camera strip of 100, the canvas is 880 high and the window 1564x1020. With 1280 available,
// 1564 does not fit, so the width becomes 1260 and the height 40 + 708 + 100 = 848. Multiplying
// before dividing keeps the integer ratio exact to the pixel.
QSize ClassroomWindow::fittedSize(const QRect &available, int barHeight, int cameraHeight)
{
    const int viewHeight = available.height() - 20 - barHeight - cameraHeight;
    int width = viewHeight * 19200 / 10800;
    int height = available.height() - 20;
    if (available.width() < width) {
        width = available.width() - 20;
        height = barHeight + (available.width() - 20) * 10800 / 19200 + cameraHeight;
    }
    return QSize(width, height);
}

void ClassroomWindow::InitSize()
{
    const int cameraHeight = m_peerViewList ? m_peerViewList->height() : 0;
    const int barHeight = m_titleBar ? m_titleBar->height() : 26;
    QScreen *where = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect available = where ? where->availableGeometry() : QRect();
    const QSize size = fittedSize(available, barHeight, cameraHeight);
    LOG_INFO(QStringLiteral("view_height=%1").arg(available.height() - 20 - barHeight - cameraHeight) + QLatin1Char(',')
             + QStringLiteral("barHeight=%1").arg(barHeight) + QLatin1Char(',')
             + QStringLiteral("camera_height=%1").arg(cameraHeight));
    resize(size);
    // The available area need not start at 0,0, for example on a second screen, so its origin is
    // added to the centring offset.
    move(available.x() + (available.width() - size.width()) / 2,
         available.y() + (available.height() - size.height()) / 2);
}

// Teachers, assistants and replays are let through before the course is looked at; for anyone else
// the course's focus_mode must be 0.
bool ClassroomWindow::canLeaveFocusMode() const
{
    PUserManager *users = PUserManager::getInstance();
    return users->isLocalTeacher() || users->isLocalAssistant() || m_classMode == ClassModeReplay
           || PCourseManager::getInstance()->getCurrentCourse()->getConfigInfo().focus_mode == 0;
}

void ClassroomWindow::reshowChildDialogs(bool staysOnTop)
{
    for (PUDialog *dialog : findChildren<PUDialog *>()) {
        const bool visible = dialog->isVisible();
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint, staysOnTop);
        // Changing a window flag hides the dialog.
        if (visible)
            dialog->show();
    }
}

void ClassroomWindow::EnterFullScreen()
{
    if (m_windowState == kFullScreen)
        return;
    // Set before any geometry changes, so that resizeEvent leaves the mask alone and a nested call
    // returns at once.
    m_windowState = kFullScreen;
    m_titleBar->setFullScreenState(1);
    m_canvasBGView->enterFullScreen();
    if (m_canvas)
        m_canvas->EnterFullScreen();
    setMovable(false);
    // Has to be read before setGeometry below, since RestoreNormalWindow returns to this
    // rectangle.
    m_normalGeometry = geometry();
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    QRect screenRect = QGuiApplication::primaryScreen()->geometry();
    // One pixel short of the screen, so that the window manager keeps it an ordinary window.
    screenRect.setHeight(screenRect.height() - 1);
    setGeometry(screenRect);
    // Changing a window flag hides the window, so it must be shown again.
    show();
    if (m_rebuildMask)
        m_rebuildMask->resize(size());
    emit signal_enterFullScreen();
    reshowChildDialogs(true);
}

// Undoes the full-screen look only. m_windowState and the geometry are left for
// RestoreNormalWindow to reset.
void ClassroomWindow::LeaveFullScreen()
{
    if (m_windowState != kFullScreen)
        return;
    m_titleBar->setFullScreenState(0);
    m_contentLayout->removeWidget(m_titleBar);
    m_contentLayout->insertWidget(0, m_titleBar);
    m_canvasBGView->leaveFullScreen();
    if (m_canvas)
        m_canvas->LeaveFullScreen();
    emit signal_leaveFullScreen();
    reshowChildDialogs(false);
}

void ClassroomWindow::RestoreNormalWindow()
{
    if (m_windowState == kNormal)
        return;
    if (m_windowState == kFullScreen)
        LeaveFullScreen();
    // Follows LeaveFullScreen, which does nothing unless the state is still kFullScreen, and
    // precedes setGeometry, so that resizeEvent places the mask below the title bar again.
    m_windowState = kNormal;
    setDragging(false);
    setMovable(true);
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    setGeometry(m_normalGeometry);
    show();
    emit signal_restoreNormalWindow();
}

void ClassroomWindow::OnTitleBarMaximizeClicked()
{
    if (m_windowState == kNormal)
        EnterFullScreen();
    else if (m_windowState == kFullScreen && canLeaveFocusMode())
        RestoreNormalWindow();
}

void ClassroomWindow::OnTitleBarMinimizeClicked()
{
    if (canLeaveFocusMode())
        showMinimized();
}

void ClassroomWindow::OnFullScreenModeChange()
{
    // Both branches end in show(), which would bring a hidden window back on screen.
    if (isHidden())
        return;
    if (m_windowState == kFullScreen)
        RestoreNormalWindow();
    else
        EnterFullScreen();
}

void ClassroomWindow::showToastWidget(const QString &text, int display_time)
{
    // While the local screen is shared the classroom window is hidden: the select window takes the toasts.
    QWidget *parent = this;
    // Toasts sit 20 pixels below the top of the canvas area, measured in window coordinates.
    int topMargin = (m_canvasBGView ? m_canvasBGView->mapTo(this, QPoint(0, 0)).y() : 0) + 20;
    if (PCourseManager::getInstance()->isLocalScreenSharing() && m_canvas) {
        if (QWidget *share = m_canvas->VisibleShareSelectWnd()) {
            parent = share;
            topMargin = share->y() + 20;
        }
    }
    LOG_INFO(QStringLiteral("topMargin=%1").arg(topMargin) + QLatin1Char(',')
             + QStringLiteral("display_time=%1").arg(display_time) + QLatin1Char(',')
             + QStringLiteral("text=%1").arg(text));
    auto *toast = new ToastWidget(parent, text, display_time, true);
    // Server and room texts are shown as they are, never read as markup.
    if (auto *label = toast->findChild<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    toast->setText(text);
    toast->move((parent->width() - toast->width()) / 2, topMargin);
    toast->show();
    toast->raise();
}

// Does nothing outside live mode. An empty courseId stands for the course manager's current
// course, so callers that pass one report before LeaveRoom.
void ClassroomWindow::reportClassroomEvent(int step, const QString &courseId)
{
    if (m_classMode != ClassModeLive)
        return;
    WYXHttp::EventData event;
    event.event_id = 10058;
    event.param1 = QString::number(step);
    event.course_id = courseId.isEmpty() ? PCourseManager::getInstance()->getCurrentCourseId() : courseId;
    PClientManager::getInstance()->reportEvent(event);
}

void ClassroomWindow::slotForceLogout()
{
    // The window may be hidden, as during local screen sharing, and the box belongs to it.
    show();
    m_forceLogout = true;
    const auto text = [](const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); };
    QPointer<ClassroomWindow> self(this);
    ShowCustomMsgBox(
        this, text("IDS_WARNING"), text("IDS_FORCE_LOGOUT_CLASSROOM"),
        [self] {
            if (!self)
                return;
            self->reportClassroomEvent(2, QString());
            self->close();
        },
        {}, 1);
}

void ClassroomWindow::changeEvent(QEvent *event)
{
    // Covers a return from the minimized state: visible dialogs are hidden and shown again so that
    // they reappear with the window. EnterFullScreen sets a geometry rather than Qt's full-screen
    // state, so it is not excluded here.
    if (event->type() == QEvent::WindowStateChange
        && !(windowState() & (Qt::WindowMinimized | Qt::WindowFullScreen))) {
        for (PUDialog *dialog : findChildren<PUDialog *>()) {
            if (dialog->isVisible()) {
                dialog->hide();
                dialog->show();
            }
        }
    }
    MovableFramelessDlg::changeEvent(event);
}

void ClassroomWindow::resizeEvent(QResizeEvent *event)
{
    if (m_windowState != kFullScreen && m_rebuildMask) {
        const int h = m_titleBar ? m_titleBar->height() : 26;
        m_rebuildMask->setGeometry(0, h, width(), height() - h);
    }
    LayoutReplayOverlays();
    MovableFramelessDlg::resizeEvent(event);
    if (m_aiComboBox)
        m_aiComboBox->move((event->size().width() - m_aiComboBox->width()) / 2, 0);
    updateWaterMarkRange();
}

void ClassroomWindow::showEvent(QShowEvent *event)
{
    MovableFramelessDlg::showEvent(event);
    if (!m_firstShow)
        return;
    // Cleared before EnterFullScreen, whose show() can bring control back to this handler.
    m_firstShow = false;
    // A replay has no pens to write with.
    if (m_classMode == ClassModeLive)
        startPens();
    if (!canLeaveFocusMode() && m_windowState == kNormal)
        EnterFullScreen();
}

// These getters give positions in window coordinates. For a missing widget the size is an invalid
// QSize and the position 0,0, as with the camera strip after LeaveRoom.
QSize ClassroomWindow::titleBarSize() const { return m_titleBar ? m_titleBar->size() : QSize(); }
QPoint ClassroomWindow::titleBarPos() const { return m_titleBar ? m_titleBar->mapTo(this, QPoint()) : QPoint(); }
QSize ClassroomWindow::peerViewListSize() const { return m_peerViewList ? m_peerViewList->size() : QSize(); }
QPoint ClassroomWindow::peerViewListPos() const
{
    return m_peerViewList ? m_peerViewList->mapTo(this, QPoint()) : QPoint();
}
QSize ClassroomWindow::canvasSize() const { return m_canvasView ? m_canvasView->size() : QSize(); }
QPoint ClassroomWindow::canvasPos() const { return m_canvasView ? m_canvasView->mapTo(this, QPoint()) : QPoint(); }

} // namespace KX
