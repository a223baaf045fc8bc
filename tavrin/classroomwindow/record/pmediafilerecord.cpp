/*
 * Runs a recording through three states held in m_nRecordState: 0 idle, 1 recording, 2 suspended.
 * Parameters are set while idle, StartRecord checks them and starts captures and recorder, and
 * StopRecord leads back to idle from either other state. Frames and sound come in through
 * OnVideoFrame and OnAudioData, which pass them to the recorder in state 1 and drop them
 * otherwise. The state is therefore set last when starting and first when stopping.
 */
#include "pmediafilerecord.h"
#include "privatefiles.h"
#include "pwindowgrabber.h"
#include "wyxlog.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace MediaFileRecorder {

namespace {
constexpr int kMicCheckMs = 3000;
// With a check every 3000 ms, 20 silent checks in a row mean about a minute without sound.
constexpr int kSilentChecksBeforeAlarm = 20;
} // namespace

QSize RecordResolutionSize(int resolution)
{
    return resolution == 1 ? QSize(1280, 720) : QSize(1920, 1080);
}

QString RecordFormatName(int format)
{
    switch (format) {
    case 0:
        return QStringLiteral("mp4");
    case 1:
        return QStringLiteral("flv");
    default:
        return QString();
    }
}

QString RecordResolutionName(int resolution)
{
    switch (resolution) {
    case 0:
        return QStringLiteral("HD");
    case 1:
        return QStringLiteral("SD");
    default:
        return QString();
    }
}

PMediaFileRecord::PMediaFileRecord()
    : m_recorder(CreateMediaFileRecorder()),
      m_grabber(std::make_unique<PWindowGrabber>()),
      m_micCapture(CreateAudioCapture(DEV_TYPE_MIC)),
      m_speakerCapture(CreateAudioCapture(DEV_TYPE_SPEAKER)),
      m_micCheckTimer(this)
{
    // The zeroed file name has length 0, so StartRecord without an earlier SetRecordInfo fails in
    // CheckRecordInfo.
    std::memset(&m_stRecordInfo, 0, sizeof m_stRecordInfo);
    m_grabber->RegisterDataCallback(this);
    m_micCapture->RegisterDataCallback(this);
    m_speakerCapture->RegisterDataCallback(this);
    m_micCheckTimer.setInterval(kMicCheckMs);
    connect(&m_micCheckTimer, &QTimer::timeout, this, &PMediaFileRecord::onCheckMicTimeout);
}

PMediaFileRecord::~PMediaFileRecord()
{
    m_micCheckTimer.stop();
    // The captures deliver into m_recorder, so they must be stopped before it is destroyed below.
    if (m_nRecordState.load() != 0)
        stopSequence();
    m_grabber->UnregisterDataCallback(this);
    DestroyMediaFileRecorder(m_recorder);
    m_grabber.reset();
    DestroyAudioCatpure(m_micCapture);
    DestroyAudioCatpure(m_speakerCapture);
}

// Refused while suspended too, since ResumeRecord starts the captures again from the same
// parameters.
int PMediaFileRecord::SetRecordInfo(const RECORD_INFO &info)
{
    const int state = m_nRecordState.load();
    if (state != 0) {
        LOG_ERROR(QStringLiteral("SetRecordInfo: State not right,state: %d:m_nRecordState=%1").arg(state));
        return -1;
    }
    m_stRecordInfo = info;
    return 0;
}

int PMediaFileRecord::SetRecordInfo(const RECORD_INFO &info, WId window)
{
    const int ret = SetRecordInfo(info);
    if (ret == 0)
        m_window = window;
    return ret;
}

// Checks the stored parameters and also corrects them in place, so the recorder gets the adjusted
// size. A name of four characters or fewer, such as a bare ".mp4", is rejected; strnlen keeps the
// count inside the array if the terminator is absent.
int PMediaFileRecord::CheckRecordInfo()
{
    RECORD_INFO &info = m_stRecordInfo;
    const size_t length = strnlen(info.file_name, sizeof info.file_name);
    if (length <= 4) {
        LOG_ERROR(QStringLiteral("File name not invalid, file name: %s:fileName=%1")
                      .arg(QString::fromLocal8Bit(info.file_name, static_cast<int>(length))));
        return -1;
    }
    // Without video, size and frame rate are left unchecked and unchanged.
    if (!info.enable_video)
        return 0;
    // Rounds down to a multiple of 4 and to at least 4: 1366 becomes 1364, 1080 stays, and 0 or a
    // negative value becomes 4.
    info.video_dst_width = (std::max(info.video_dst_width, 4) / 4) * 4;
    info.video_dst_height = (std::max(info.video_dst_height, 4) / 4) * 4;
    if (info.video_frame_rate <= 0) {
        LOG_ERROR(QStringLiteral("Capture framerate not right, frame_rate: %d:m_stRecordInfo.video_frame_rate=%1")
                      .arg(info.video_frame_rate));
        return -1;
    }
    return 0;
}

// Starts each enabled source and adds a bit to result for each failure: 0x8 microphone, 0x10
// speaker, 0x4 screen. One failure does not keep the others from starting, so 0xC means that
// microphone and screen both failed. The flags record what really started, for stopCaptures.
void PMediaFileRecord::StartCapture(int &result)
{
    if (m_stRecordInfo.enable_mic) {
        m_bMicStarted = m_micCapture->Start() == 0;
        if (!m_bMicStarted) {
            LOG_ERROR(QStringLiteral("Start mic capture failed"));
            result |= 0x8;
        }
    }
    if (m_stRecordInfo.enable_speaker) {
        m_bSpeakerStarted = m_speakerCapture->Start() == 0;
        if (!m_bSpeakerStarted) {
            LOG_ERROR(QStringLiteral("Start speaker capture failed"));
            result |= 0x10;
        }
    }
    if (m_stRecordInfo.enable_video) {
        // Rate and window must be set before StartGrab, as the grabber refuses both while it runs.
        m_grabber->SetFrameRate(m_stRecordInfo.video_frame_rate);
        m_grabber->SetWindow(m_window);
        m_bScreenStarted = m_grabber->StartGrab() == 0;
        if (!m_bScreenStarted) {
            LOG_ERROR(QStringLiteral("Start screen capture failed"));
            result |= 0x4;
        }
    }
}

// Clearing each flag makes a second call harmless, as when StopRecord follows SuspendRecord.
// StopGrab joins the grab thread, so no frame arrives after it.
void PMediaFileRecord::stopCaptures()
{
    if (m_bMicStarted) {
        m_micCapture->Stop();
        m_bMicStarted = false;
    }
    if (m_bSpeakerStarted) {
        m_speakerCapture->Stop();
        m_bSpeakerStarted = false;
    }
    if (m_bScreenStarted) {
        m_grabber->StopGrab();
        m_bScreenStarted = false;
    }
}

// Sources stop before the recorder they feed. The state is left to the caller, and a failed
// StartRecord uses this as well to undo what it started.
void PMediaFileRecord::stopSequence()
{
    m_bStillReported = false;
    stopCaptures();
    m_recorder->Stop();
    m_recorder->Uninit();
}

// Returns 1 for a wrong state and 2 for bad parameters; other values are sums of bits. With 0x20
// or 0x40 set nothing is recording, but 0x4, 0x8 and 0x10 alone mean that the recording runs
// without that source.
int PMediaFileRecord::StartRecord()
{
    m_bStillReported = false;
    int result = 0;
    const int state = m_nRecordState.load();
    if (state != 0) {
        LOG_ERROR(QStringLiteral("StartRecord: State not right, state: %d:m_nRecordState=%1").arg(state));
        return 1;
    }
    if (CheckRecordInfo() != 0) {
        LOG_ERROR(QStringLiteral("Parameter invalid"));
        return 2;
    }
    StartCapture(result);
    if (m_recorder->Init(&m_stRecordInfo) != 0) {
        LOG_ERROR(QStringLiteral("Init media file recorder failed"));
        result |= 0x20;
        stopSequence();
        return result;
    }
    if (m_recorder->Start() != 0) {
        LOG_ERROR(QStringLiteral("Start media file recorder failed"));
        result |= 0x40;
        stopSequence();
        return result;
    }
    // The recording lies in a folder of the user's choosing: it gets the mode their own files get,
    // not the program's private one.
    const QString file = QString::fromLocal8Bit(m_stRecordInfo.file_name,
                                                int(strnlen(m_stRecordInfo.file_name, sizeof m_stRecordInfo.file_name)));
    if (QFileInfo(file).isFile())
        QFile::setPermissions(file, KX::userFilePermissions());
    // The captures are already running, but their data is dropped until this line, when the
    // recorder is ready.
    m_nRecordState = 1;
    m_micCheckTimer.start();
    return result;
}

int PMediaFileRecord::SuspendRecord()
{
    const int state = m_nRecordState.load();
    if (state != 1) {
        LOG_ERROR(QStringLiteral("SuspendRecord: State not right, state: %d:m_nRecordState=%1").arg(state));
        return -1;
    }
    // Frames and sound still on their way see the new state first and are dropped.
    m_nRecordState = 2;
    stopCaptures();
    // There is no Uninit here, so ResumeRecord can call Start without another Init.
    m_recorder->Stop();
    m_micCheckTimer.stop();
    LOG_INFO(QStringLiteral("Suspend record!"));
    return 0;
}

// A failed capture is reported in the returned bits, as in StartRecord, and does not prevent the
// resume.
int PMediaFileRecord::ResumeRecord()
{
    const int state = m_nRecordState.load();
    if (state != 2) {
        LOG_ERROR(QStringLiteral("ResumeRecord: State not right,state: %d:m_nRecordState=%1").arg(state));
        return 1;
    }
    int result = 0;
    StartCapture(result);
    m_recorder->Start();
    m_nRecordState = 1;
    m_micCheckTimer.start();
    LOG_INFO(QStringLiteral("Resume record!"));
    return result;
}

int PMediaFileRecord::StopRecord()
{
    const int state = m_nRecordState.load();
    if (state == 0) {
        LOG_ERROR(QStringLiteral("StopRecord: State not right,state: %d:m_nRecordState=%1").arg(state));
        return -1;
    }
    // Set before the teardown, so that data arriving meanwhile is dropped.
    m_nRecordState = 0;
    stopSequence();
    LOG_INFO(QStringLiteral("Stop record!"));
    return 0;
}

// Affects the microphone alone; the recording state and the other sources stay as they are.
void PMediaFileRecord::SetPaused(DEV_TYPE kind, bool paused)
{
    LOG_INFO(QStringLiteral("SetPaused:devType=%1,on=%2").arg(kind).arg(paused));
    if (kind != DEV_TYPE_MIC)
        return;
    if (paused)
        m_recorder->PauseMic();
    else
        m_recorder->ResumeMic();
}

int PMediaFileRecord::ChangeDevice(DEV_TYPE kind, const std::string &, int index)
{
    if (kind == DEV_TYPE_MIC)
        m_micCapture->SetDevice(index);
    else if (kind == DEV_TYPE_SPEAKER)
        m_speakerCapture->SetDevice(index);
    return 0;
}

void PMediaFileRecord::OnVideoFrame(const uint8_t *pixels, const FRAME_INFO &info)
{
    if (m_nRecordState.load() != 1)
        return;
    // The grabber marks every frame after a still picture is found, so exchange limits the signal
    // to once per recording, even across a suspend. It is emitted on the grab thread: a directly
    // connected slot must not stop the recording, as StopGrab would join its own thread.
    if (info.still && !m_bStillReported.exchange(true))
        emit sigImageStilled();
    m_recorder->InputVideoFrame(pixels, &info);
}

void PMediaFileRecord::OnAudioData(const uint8_t *data, int length, DEV_TYPE kind, int extra)
{
    if (m_nRecordState.load() != 1)
        return;
    if (kind == DEV_TYPE_MIC)
        m_recorder->InputMicAudio(data, length, extra);
    else if (kind == DEV_TYPE_SPEAKER)
        m_recorder->InputSpeakerAudio(data, length, extra);
}

void PMediaFileRecord::onCheckMicTimeout()
{
    // StopRecord leaves the timer running, so ticks while idle end here.
    if (m_nRecordState.load() != 1)
        return;
    if (!m_recorder->HasMicVolume()) {
        ++m_nSilentChecks;
    } else {
        m_nSilentChecks = 0;
        m_recorder->ResetMicVolume();
    }
    // Starting again from 0 spaces the alarms: if the silence lasts, the next one comes after
    // another 20 checks.
    if (m_nSilentChecks >= kSilentChecksBeforeAlarm) {
        m_nSilentChecks = 0;
        emit sigMicVolumeLosted();
    }
}

} // namespace MediaFileRecorder
