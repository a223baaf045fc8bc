/*
 * Handles what the room reports about audio devices, the video channel and network statistics, and
 * what the digital pens report. One connect step ties the room wrapper's, the title bar's and the
 * window's own pen signals to the slots below. Device notices are only logged, video notices turn
 * into start, stop or teardown calls on the room object, and pen notices end in a toast and the
 * title bar's pen mark. The room object may be absent, so each slot that uses it tests the pointer
 * first.
 */
#include "canvasview.h"
#include "classroomwindow.h"
#include "classroomwndtitlebar.h"
#include "deviceseletionwidget.h"
#include "klocale.h"
#include "networkstateinfo.h"
#include "pcoursemanager.h"
#include "puutils.h"
#include "robotpenwindows.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <vector>

namespace KX {
namespace {

// Picture ids of the video channel: the start and stop slots compare against them to tell the
// camera from the shared screen.
constexpr uchar kCameraPicture = 0;
constexpr uchar kScreenPicture = 1;

QString tr_(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

// Gives the bytes that "%s" in QString::asprintf expects, which is UTF-8. The array is a temporary
// that lives until the end of the calling statement, so its constData() may be used inside that
// call but must not be stored.
QByteArray utf8(const QString &name) { return name.toUtf8(); }

} // namespace

// Needs the room wrapper and the title bar to exist already, since connecting from a null sender
// fails. Run it once per window: a second run would connect each slot again, and one pen event
// would then show two toasts.
void ClassroomWindow::connectDeviceSignals()
{
    // Made hidden and owned by the window as its parent; the title bar's device button later moves
    // and shows this same widget.
    m_deviceSelectionWidget = new DeviceSeletionWidget(this);
    m_deviceSelectionWidget->hide();

    ZoneFrameWrapper *room = m_zoneFrameWrapper;
    connect(room, &ZoneFrameWrapper::signal_on_dev_state_changed, this, &ClassroomWindow::OnDevStateChanged);
    connect(room, &ZoneFrameWrapper::signal_on_dev_added, this, &ClassroomWindow::OnDevAdded);
    connect(room, &ZoneFrameWrapper::signal_on_dev_removed, this, &ClassroomWindow::OnDevRemoved);
    connect(room, &ZoneFrameWrapper::signal_on_default_device_changed, this, &ClassroomWindow::OnDefaultDeviceChanged);
    connect(room, &ZoneFrameWrapper::signal_on_open_mic_failed, this, &ClassroomWindow::OnOpenMicFailed);
    connect(room, &ZoneFrameWrapper::signal_on_open_speaker_failed, this, &ClassroomWindow::OnOpenSpeakerFailed);
    connect(room, &ZoneFrameWrapper::signal_on_recording_error, this, &ClassroomWindow::OnRecordingError);
    connect(room, &ZoneFrameWrapper::signal_on_playing_error, this, &ClassroomWindow::OnPlayingError);
    connect(room, &ZoneFrameWrapper::signal_on_state_info, this, &ClassroomWindow::OnStateInfo);
    connect(room, &ZoneFrameWrapper::signal_on_vch_connect_notify, this, &ClassroomWindow::OnVchConnectNotify);
    connect(room, &ZoneFrameWrapper::signal_on_vch_error_notify, this, &ClassroomWindow::OnVchErrorNotify);
    connect(room, &ZoneFrameWrapper::signal_on_vch_disconnect_notify, this, &ClassroomWindow::OnVchDisconnectNotify);
    // The lambda drops the signal's second argument, which the slot does not take. Passing this as
    // context ends the connection when the window is destroyed.
    connect(room, &ZoneFrameWrapper::signal_on_vch_start_record, this,
            [this](uchar pic_id, int) { OnVchStartRecord(pic_id); });
    connect(room, &ZoneFrameWrapper::signal_on_vch_stop_record, this, &ClassroomWindow::OnVchStopRecord);
    connect(room, &ZoneFrameWrapper::signal_on_vch_start_play, this, &ClassroomWindow::OnVchStartPlay);
    connect(room, &ZoneFrameWrapper::signal_on_vch_stop_play, this, &ClassroomWindow::OnVchStopPlay);
    connect(room, &ZoneFrameWrapper::signal_on_vch_state, this, &ClassroomWindow::OnVchState);
    connect(room, &ZoneFrameWrapper::signal_on_vch_adjust, this, &ClassroomWindow::OnVchAdjust);

    connect(m_titleBar, &ClassroomWndTitlebar::signal_devSelectClicked, this, &ClassroomWindow::OnDevSelectClicked);
    connect(m_titleBar, &ClassroomWndTitlebar::signal_blePenClicked, this, &ClassroomWindow::OnBlePenClicked);

    // Emitted on the pens' threads, handled here.
    connect(this, &ClassroomWindow::signal_robotPenFound, this, &ClassroomWindow::slotOnRobotPenFound);
    // The default connection type compares the emitting thread with the window's at each emit, so
    // a signal from a pen thread is queued to the window's event loop. A direct connection would
    // run the toast and title bar calls on the pen's thread, where widgets must not be touched.
    connect(this, &ClassroomWindow::signal_robotPenConnected, this, &ClassroomWindow::slotOnRobotPenConnected);
    connect(this, &ClassroomWindow::signal_robotPenConnectFailed, this, &ClassroomWindow::slotOnRobotPenConnectFailed);
    connect(this, &ClassroomWindow::signal_robotPenDisconnected, this, &ClassroomWindow::slotOnRobotPenDisconnected);
    connect(this, &ClassroomWindow::signal_robotPenChanged, this, &ClassroomWindow::slotOnRobotPenChanged);
    connect(this, &ClassroomWindow::signal_spcdPenConnected, this, &ClassroomWindow::slotOnSPCDPenConnected);
    connect(this, &ClassroomWindow::signal_spcdPenDisconnected, this, &ClassroomWindow::slotOnSPCDPenDisconnected);
}

void ClassroomWindow::OnDevStateChanged(QString dev_name, uint new_state)
{
    LOG_INFO(QString::asprintf("Device state changed, dev name: %s, new state: %u", utf8(dev_name).constData(), new_state));
}

void ClassroomWindow::OnDevAdded(QString dev_name)
{
    LOG_INFO(QString::asprintf("Device added, dev name: %s", utf8(dev_name).constData()));
}

void ClassroomWindow::OnDevRemoved(QString dev_name)
{
    LOG_INFO(QString::asprintf("Device removed, dev name: %s", utf8(dev_name).constData()));
}

void ClassroomWindow::OnDefaultDeviceChanged(QString dev_name, uint flow, uint role)
{
    LOG_WARNING(QString::asprintf("Default device changed, new default dev: %s, flow: %u, role: %u",
                                  utf8(dev_name).constData(), flow, role));
}

void ClassroomWindow::OnOpenMicFailed() { LOG_ERROR(QStringLiteral("Open mic failed")); }
void ClassroomWindow::OnOpenSpeakerFailed() { LOG_ERROR(QStringLiteral("Open speaker failed")); }
void ClassroomWindow::OnRecordingError() { LOG_ERROR(QStringLiteral("Recording error")); }
void ClassroomWindow::OnPlayingError() { LOG_ERROR(QStringLiteral("Playing error")); }

void ClassroomWindow::OnDevSelectClicked(QPoint bnt_pos, QSize size)
{
    if (!m_deviceSelectionWidget)
        return;
    const QPoint global = PUUtils::mapToScreen(this, bnt_pos);
    // Centres the panel under the button, 7 pixels below it. A button at screen position (500,
    // 100), 40 wide and 30 high, with a panel 300 wide gives x = 500 + 20 - 150 = 370 and y = 100
    // + 30 + 7 = 137.
    const int x = global.x() + size.width() / 2 - m_deviceSelectionWidget->width() / 2;
    const int y = global.y() + size.height() + 7;
    m_deviceSelectionWidget->move(x, y);
    m_deviceSelectionWidget->show();
}

void ClassroomWindow::OnBlePenClicked(QPoint, QSize)
{
    // The pen picker is never made: the found pens are kept, none is chosen.
    if (!m_blePenView)
        return;
}

void ClassroomWindow::OnStateInfo(QString info)
{
    NetworkStateInfo stats;
    // A report that does not parse is dropped, so the title bar keeps the last loss and round-trip
    // values it was given.
    if (!ParseNetworkStateInfo(info.toUtf8(), &stats))
        return;
    if (m_titleBar)
        m_titleBar->updateNetworkState(stats.loss, stats.rtt);
}

void ClassroomWindow::OnVchConnectNotify(int) {}

// Shared by the error and disconnect notices. It ends the video channel's three parts but leaves
// m_zoneFrame set, so the room object stays in use for later calls.
void ClassroomWindow::tearDownVideoChannel()
{
    if (!m_zoneFrame)
        return;
    m_zoneFrame->vch_teardown_1(0);
    m_zoneFrame->vch_teardown_2(0);
    m_zoneFrame->vch_teardown_3(0);
}

void ClassroomWindow::OnVchErrorNotify(int res)
{
    LOG_ERROR(QStringLiteral("vch error:res=%1").arg(res));
    tearDownVideoChannel();
    showToastWidget(tr_("IDS_VIDEO_ERROR"), 3000);
}

// Same teardown as for an error, but without a log line or toast.
void ClassroomWindow::OnVchDisconnectNotify() { tearDownVideoChannel(); }

void ClassroomWindow::OnVchStartRecord(uchar pic_id)
{
    // The shared screen's channel is the canvas's.
    if (pic_id != kCameraPicture || !m_zoneFrame)
        return;
    MultiSdk::UserInfo local;
    // Zero means the local user was filled in; with any other result the camera is not started.
    if (m_zoneFrame->get_local_user(&local) != 0)
        return;
    // The local user's big_head bit, read at this moment, selects the capture size for this start
    // of the camera.
    const QSize size = PCourseManager::getInstance()->getCourseVideoSize((local.state_bits & MultiSdk::big_head) != 0);
    m_zoneFrame->start_camera_video(0, 0, size.width(), size.height(), 16, 9);
}

// Unlike the start notice, this one acts on the shared screen as well as the camera; other picture
// ids are ignored.
void ClassroomWindow::OnVchStopRecord(uchar pic_id)
{
    if (!m_zoneFrame)
        return;
    if (pic_id == kCameraPicture)
        m_zoneFrame->stop_camera_video();
    else if (pic_id == kScreenPicture)
        m_zoneFrame->stop_screen_share();
}

// Playing passes the picture id through unchanged, so a participant's camera and screen take the
// same path.
void ClassroomWindow::OnVchStartPlay(uint uid, uchar pic_id)
{
    if (m_zoneFrame)
        m_zoneFrame->start_video_play(uid, pic_id);
}

void ClassroomWindow::OnVchStopPlay(uint uid, uchar pic_id)
{
    if (m_zoneFrame)
        m_zoneFrame->stop_video_play(uid, pic_id);
}

void ClassroomWindow::OnVchState(uint, uint) {}

void ClassroomWindow::OnVchAdjust(uchar pic_id, uint rate, int flag)
{
    // The cast matches "%u": a uchar passed through variable arguments would otherwise arrive as
    // an int.
    LOG_INFO(QString::asprintf("Vch adjust, pic_id: %u, rate: %u, flag: %d", uint(pic_id), rate, flag));
}

// Names stay in the order the pens were found, and a name reported twice is listed twice.
void ClassroomWindow::slotOnRobotPenFound(QString dev_name) { m_blePenList.append(dev_name); }

void ClassroomWindow::slotOnRobotPenConnected()
{
    showToastWidget(tr_("IDS_PEN_CONNECTED"), 3000);
    if (m_titleBar)
        m_titleBar->setPenConnected(true);
}

// Clears the pen mark as a lost pen does, so a failed attempt never leaves an earlier connected
// mark standing.
void ClassroomWindow::slotOnRobotPenConnectFailed()
{
    showToastWidget(tr_("IDS_PEN_CONNECT_FAILED"), 3000);
    if (m_titleBar)
        m_titleBar->setPenConnected(false);
}

void ClassroomWindow::slotOnRobotPenDisconnected()
{
    showToastWidget(tr_("IDS_PEN_LOST"), 3000);
    if (m_titleBar)
        m_titleBar->setPenConnected(false);
}

void ClassroomWindow::slotOnRobotPenChanged(int status)
{
    // Status 2 takes the same path as a lost pen: toast and cleared mark. Status 1 refreshes the
    // device list first and then connects with 0, provided the pen object exists. Any other status
    // is ignored.
    if (status == 2) {
        slotOnRobotPenDisconnected();
    } else if (status == 1 && m_robotPen) {
        m_robotPen->refreshDevices();
        m_robotPen->connect(0);
    }
}

// Both kinds of pen drive the same title bar mark and use the same texts, so the mark shows the
// latest event of either kind.
void ClassroomWindow::slotOnSPCDPenConnected()
{
    showToastWidget(tr_("IDS_PEN_CONNECTED"), 3000);
    if (m_titleBar)
        m_titleBar->setPenConnected(true);
}

void ClassroomWindow::slotOnSPCDPenDisconnected()
{
    showToastWidget(tr_("IDS_PEN_LOST"), 3000);
    if (m_titleBar)
        m_titleBar->setPenConnected(false);
}

} // namespace KX
