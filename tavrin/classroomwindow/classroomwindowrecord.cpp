/*
 * Links the local recorder with the title bar, the toasts and the room's audio events.
 * connectLocalRecord creates the recorder and has to run before the other methods, which use it
 * without a test. Clicks travel from the title bar to the recorder, and its state and messages
 * come back through signals.
 */
#include "classroomwindow.h"
#include "classroomwndtitlebar.h"
#include "klocale.h"
#include "localrecordcontrol.h"
#include "pcourse.h"
#include "zoneframewrapper.h"

namespace KX {

void ClassroomWindow::connectLocalRecord()
{
    m_localRecord = new LocalRecordControl(this, this);
    connect(m_titleBar, &ClassroomWndTitlebar::signal_localRecordClicked, this, &ClassroomWindow::OnLocalRecordClicked);
    connect(m_localRecord, &LocalRecordControl::recordingChanged, this, [this](bool recording) {
        if (m_titleBar)
            m_titleBar->updateLocalRecordState(recording);
    });
    // The recorder sends a text id, which is translated here; a detail, if there is one, follows
    // after a full-width colon.
    connect(m_localRecord, &LocalRecordControl::toastRequested, this, [this](const QString &id, const QString &detail) {
        QString text = Locale::GetInstance().GetStringFromID(id);
        if (!detail.isEmpty())
            text += QStringLiteral("：") + detail;
        showToastWidget(text, 3000);
    });
    connect(m_zoneFrameWrapper, &ZoneFrameWrapper::sig_current_audio_device_changed, this,
            &ClassroomWindow::onCurrentAudioDeviceChanged);
    // While recording, the microphone track follows the local user's microphone.
    connect(m_zoneFrameWrapper, &ZoneFrameWrapper::signal_on_user_mic_state_change, this, [this](uint uid, bool on) {
        MultiSdk::UserInfo local;
        // The signal comes for other users' microphones as well, so the uid is compared with the
        // local user's, and only after get_local_user has returned 0.
        if (m_zoneFrame && m_zoneFrame->get_local_user(&local) == 0 && local.uid == uid)
            m_localRecord->OnUserMicStateChange(on);
    });
}

void ClassroomWindow::OnLocalRecordClicked(QPoint bnt_pos, QSize size)
{
    // Set on each click, so the recorder works with the course name of that moment.
    m_localRecord->setCourseName(m_courseName);
    m_localRecord->OnLocalRecordClicked(bnt_pos, size);
}

void ClassroomWindow::slotStopLocalRecord() { m_localRecord->slotStopLocalRecord(); }

void ClassroomWindow::stopLocalRecordImp(const QString &reason) { m_localRecord->stopLocalRecordImp(reason); }

void ClassroomWindow::onCurrentAudioDeviceChanged(QString name, MultiSdk::EndpointDevFlow flow, int index)
{
    // The flow is passed as a plain int, the form the recorder takes.
    m_localRecord->onCurrentAudioDeviceChanged(name, int(flow), index);
}

} // namespace KX
