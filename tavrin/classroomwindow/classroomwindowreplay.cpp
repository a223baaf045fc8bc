/*
 * Plays back a recorded class in the classroom window. enterReplay opens a kept file or downloads
 * it first; when the reader reports that the file is read, the mask with the controls replaces the
 * panels and playback resumes at the saved position. Seeking is asynchronous: a flag is raised
 * with the request and lowered by the notification, and positions that arrive in between are
 * ignored. closeReplay stores or deletes the saved position and sends a last progress report.
 */
#include "classroomwindow.h"

#include "canvasview.h"
#include "classroomwndtitlebar.h"
#include "downloadstatusdata.h"
#include "izoneframe.h"
#include "klocale.h"
#include "mmmasklayer.h"
#include "pclientmanager.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "pdownloadmanager.h"
#include "ppathmanager.h"
#include "pusermanager.h"
#include "pwatermark.h"
#include "replaydownloadfailpanel.h"
#include "replaydownloadpanel.h"
#include "replayrecord.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>

namespace KX {
namespace {

QString tr_(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

// The replay's own participant id: the viewer of a recording is nobody of the class.
constexpr unsigned int kReplayUid = 88888888;
// Compared with whole seconds in ReportReplayProgress, so periodic reports lie at least five
// minutes apart.
constexpr qint64 kReportIntervalSecs = 300;

// Logs how long a replay step took when it ends.
class ScopeTimer
{
public:
    explicit ScopeTimer(const char *what) : m_what(what) { m_timer.start(); }
    // Being in the destructor, this line is written on early returns too.
    ~ScopeTimer() { LOG_INFO(QStringLiteral("%1:elapsed_ms=%2").arg(QLatin1String(m_what)).arg(m_timer.elapsed())); }

private:
    // Only the pointer is kept, so the text must outlive the timer; the callers pass literals.
    const char *m_what;
    QElapsedTimer m_timer;
};

} // namespace

PWaterMark *ClassroomWindow::waterMark() const { return m_waterMark.data(); }

// Builds the file name from ASCII letters, digits, hyphen and underscore and drops the rest: an id
// of "../a b" gives "ab.rec". If nothing is left the path is empty, which the callers take to mean
// that no file can be kept.
QString ClassroomWindow::replayFilePath(const QString &courseId)
{
    // The id comes from the service: only a plain token may name a file in the replays folder.
    QString token;
    for (const QChar c : courseId) {
        const ushort u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '_')
            token.append(c);
    }
    if (token.isEmpty())
        return QString();
    return PPathManager::getInstance()->joinReplaysPath(token + QStringLiteral(".rec"));
}

// Must run before the file is opened, since OnReplayReadNotify gives up without a mask. The mask
// starts hidden and is shown by StartReplayAfterRead.
void ClassroomWindow::setupReplay()
{
    m_replayMask = new MMMaskLayer(false, this, true);
    m_replayMask->setObjectName(QStringLiteral("ReplayMask"));
    m_replayMask->SetEndTip(tr_("IDS_CLASS_REPLAY_OVER"));
    m_replayMask->hide();
    connect(m_replayMask, &MMMaskLayer::signal_play, this, &ClassroomWindow::OnReplayMaskPlayClicked);
    connect(m_replayMask, &MMMaskLayer::signal_pause, this, &ClassroomWindow::OnReplayMaskPauseClicked);
    connect(m_replayMask, &MMMaskLayer::signal_posChanged, this, &ClassroomWindow::OnReplayMaskPosChanged);
    connect(m_replayMask, &MMMaskLayer::sigStageChanged, this,
            [this](MMMaskLayer::PlayStatus status) { onReplayStageChanged(int(status)); });
    connect(m_replayMask, &MMMaskLayer::sigSpeedChanged, this, &ClassroomWindow::onReplaySpeedChanged);

    ZoneFrameWrapper *room = m_zoneFrameWrapper;
    connect(room, &ZoneFrameWrapper::signal_on_rep_reading, this, &ClassroomWindow::OnReplayReading);
    connect(room, &ZoneFrameWrapper::signal_on_rep_read_notify, this, &ClassroomWindow::OnReplayReadNotify);
    connect(room, &ZoneFrameWrapper::signal_on_rep_playing, this, &ClassroomWindow::OnReplayPlaying);
    connect(room, &ZoneFrameWrapper::signal_on_rep_seeking, this, &ClassroomWindow::OnReplaySeeking);
    connect(room, &ZoneFrameWrapper::signal_on_rep_seek_notify, this, &ClassroomWindow::OnReplaySeekNotify);
    connect(room, &ZoneFrameWrapper::signal_on_rep_finished_notify, this, &ClassroomWindow::OnReplayFinishedNotify);
    connect(PDownloadManager::getInstance(), &PDownloadService::sigDownloadStatusChanged, this,
            &ClassroomWindow::OnDownloadStatusChanged);

    m_replayRecord = new ReplayRecord(this);
    // A record store that fails to open is only logged; the setup does not stop for it.
    if (!m_replayRecord->Init())
        LOG_WARNING(QStringLiteral("replay record not opened"));
}

// Needs m_currentCourse to be set. A kept file is opened as it is; its content is judged in
// OpenReplayFile, which removes it if the reader refuses it.
void ClassroomWindow::enterReplay()
{
    const QString courseId = m_currentCourse->getBaseInfo().course_id;
    const QString path = replayFilePath(courseId);
    LOG_INFO(QStringLiteral("course_id=%1,path=%2").arg(courseId, path));
    if (!path.isEmpty() && QFileInfo::exists(path))
        OpenReplayFile(path);
    else
        DownloadReplayFile(m_currentCourse->getRecordInfo().record_url);
}

void ClassroomWindow::DownloadReplayFile(const QString &url)
{
    if (!m_replayDownloadPanel)
        m_replayDownloadPanel = new ReplayDownloadPanel(this);
    const QString path = m_currentCourse ? replayFilePath(m_currentCourse->getBaseInfo().course_id) : QString();
    LOG_INFO(QStringLiteral("url=%1,path=%2").arg(url, path));
    m_replayDownloadPanel->setTipText(tr_("IDS_REPLAY_DOWNLOADING"));
    m_replayDownloadPanel->show();
    m_replayDownloadPanel->raise();
    LayoutReplayOverlays();
    if (path.isEmpty()) {
        // No file can be named for this course: the download cannot even start.
        m_replayDownloadId = WYXHttp::PDownloadId();
        OnDownloadReplayFileError();
        return;
    }
    // Clears the target, so that what is left of an earlier attempt does not pass for the new
    // file.
    QFile::remove(path);
    m_replayDownloadId = PDownloadManager::getInstance()->downloadFile(url, path, false);
}

void ClassroomWindow::OnDownloadStatusChanged(WYXHttp::DownloadStatusData data)
{
    // The download manager reports on other downloads too, so those with a different id are passed
    // over.
    if (m_replayDownloadId.file_save_path.isEmpty() || data.id != m_replayDownloadId)
        return;
    if (!data.finished) {
        if (m_replayDownloadPanel)
            m_replayDownloadPanel->setProgress(data.progress);
        return;
    }
    // Reset before the outcome is handled: a repeated final status is ignored, and a retry begins
    // with no download pending.
    m_replayDownloadId = WYXHttp::PDownloadId();
    if (data.success) {
        OnDownloadReplayFileSucceed(data.id.file_save_path);
        return;
    }
    LOG_WARNING(QStringLiteral("replay download failed:url=%1,httpStatus=%2").arg(data.id.url).arg(data.httpStatus));
    // Goes first because it creates the fail panel that the next step writes to. That step also
    // runs for other failures, where false takes back an earlier file-missing text.
    OnDownloadReplayFileError();
    // A service that has no such file is no network trouble: say what is wrong instead.
    if (m_replayDownloadFailPanel)
        m_replayDownloadFailPanel->setFileMissing(data.httpStatus == 404 || data.httpStatus == 410);
}

void ClassroomWindow::OnDownloadReplayFileSucceed(QString file_path)
{
    OpenReplayFile(file_path);
    if (m_replayDownloadPanel)
        m_replayDownloadPanel->hide();
}

void ClassroomWindow::OnDownloadReplayFileError()
{
    if (!m_replayDownloadFailPanel) {
        m_replayDownloadFailPanel = new ReplayDownloadFailPanel(this);
        // Connected only when the panel is created, so a second failure does not make one click
        // start two downloads.
        connect(m_replayDownloadFailPanel, &ReplayDownloadFailPanel::signal_reload, this,
                &ClassroomWindow::OnReDownloadReplayFile);
    }
    if (m_replayDownloadPanel)
        m_replayDownloadPanel->hide();
    m_replayDownloadFailPanel->show();
    m_replayDownloadFailPanel->raise();
    LayoutReplayOverlays();
}

// DownloadReplayFile may fail at once and show the fail panel by itself. The id tells the two
// cases apart afterwards, and the fail panel is hidden only if a download is really pending.
void ClassroomWindow::OnReDownloadReplayFile()
{
    if (m_replayDownloadPanel)
        m_replayDownloadPanel->setProgress(0);
    DownloadReplayFile(m_currentCourse ? m_currentCourse->getRecordInfo().record_url : QString());
    // A download that could not start shows the fail panel again.
    if (!m_replayDownloadId.file_save_path.isEmpty()) {
        if (m_replayDownloadFailPanel)
            m_replayDownloadFailPanel->hide();
        if (m_replayDownloadPanel)
            m_replayDownloadPanel->show();
    }
}

void ClassroomWindow::OpenReplayFile(const QString &file_path)
{
    MultiSdk::ReplayParameters params;
    FillJoinParams(params);
    // Set after FillJoinParams so that the replay's values replace those of an ordinary join.
    params.uid = kReplayUid;
    params.replay = 1;
    // The reader takes a byte string, so the path is converted to the encoding Qt uses for file
    // names.
    params.replay_file_path = QFile::encodeName(file_path).toStdString();
    m_replayReader = m_zoneFrame ? m_zoneFrame->open_replay_file(&params) : nullptr;
    LOG_INFO(QStringLiteral("file_path=%1,reader=%2").arg(file_path).arg(m_replayReader ? 1 : 0));
    if (!m_replayReader) {
        if (m_zoneFrame) {
            m_zoneFrame->leave_room();
            // A kept file that cannot be read would fail every later entry: the next one downloads it again.
            if (file_path == replayFilePath(m_currentCourse ? m_currentCourse->getBaseInfo().course_id : QString()))
                QFile::remove(file_path);
        }
        showClosingBox(QStringLiteral("IDS_TIP"), tr_("IDS_ENTER_CLASSROOM_FAILED"), -1);
    }
    if (!m_waterMark)
        m_waterMark = new PWaterMark(this);
    updateWaterMarkRange();
    m_waterMark->show();
    m_waterMark->raise();

    WYXHttp::EventData event;
    event.event_id = 10051;
    PClientManager::getInstance()->reportEvent(event);
}

// Loading uses the download panel again and creates one if the file was already there. The value
// is divided by ten for the panel: 505 shows as 50, 1000 as 100.
void ClassroomWindow::OnReplayReading(uint process)
{
    LOG_INFO(QStringLiteral("ReplayReading: %1").arg(process));
    if (!m_replayDownloadPanel) {
        m_replayDownloadPanel = new ReplayDownloadPanel(this);
        LayoutReplayOverlays();
    }
    m_replayDownloadPanel->show();
    m_replayDownloadPanel->raise();
    m_replayDownloadPanel->setProgress(int(process / 10));
    m_replayDownloadPanel->setTipText(tr_("IDS_REPLAY_LOADING"));
}

void ClassroomWindow::OnReplayReadNotify(int replay_times, qlonglong replay_start_ts)
{
    const qint64 courseTime = m_currentCourse ? m_currentCourse->getBaseInfo().course_time : 0;
    LOG_INFO(QStringLiteral("replay_times=%1").arg(replay_times) + QLatin1Char(',')
             + QStringLiteral("m_currentCourse->getCourseBaseInfo().course_time=%1").arg(courseTime) + QLatin1Char(',')
             + QStringLiteral("replay_start_ts=%1").arg(replay_start_ts));
    if (!m_replayMask)
        return;
    // Milliseconds become whole seconds, the unit of the mask's positions: 90500 gives 90. A
    // negative length counts as 0.
    m_replayMask->SetDuration(replay_times < 0 ? 0 : int(replay_times / 1000.0));
    // Where the scheduled start lies in the recording, in 32 bits as the mark takes it.
    m_replayMask->SetKeyTime(int(qint32(quint32(quint64(courseTime - replay_start_ts)))));
    m_replayMask->InitKeyTimeLabel();
    StartReplayAfterRead();
}

// Ends the loading phase. The panels are deleted, not just hidden, and their pointers cleared, so
// later code creates new ones if needed.
void ClassroomWindow::StartReplayAfterRead()
{
    delete m_replayDownloadPanel;
    m_replayDownloadPanel = nullptr;
    delete m_replayDownloadFailPanel;
    m_replayDownloadFailPanel = nullptr;
    m_replayMask->show();
    m_replayMask->raise();
    // Raised after the mask, or the mask would cover it.
    if (m_waterMark)
        m_waterMark->raise();
    LayoutReplayOverlays();

    const QString courseId = m_currentCourse ? m_currentCourse->getBaseInfo().course_id : QString();
    int position = 0;
    QHash<QString, ReplayRecord::Record> records;
    if (m_replayRecord && m_replayRecord->GetRecords(records))
        position = records.value(courseId).pos;
    // A position of 0 needs no seek, playback simply runs from the start. For another one the mask
    // shows loading until OnReplaySeekNotify changes its state.
    if (position != 0) {
        m_replayMask->SetState(MMMaskLayer::Loading);
        ReplaySeek(position);
    }
    // The first report has no replay id yet and passes 0. onRequestFinished recognises the answer
    // by this uuid and stores the id for the reports that follow.
    m_replayRequestUuid = PCourseManager::getInstance()->requestReplayReport(courseId, position, 0);
}

void ClassroomWindow::OnReplayPlaying(uint curr_time)
{
    // Positions from before the jump would pull the slider back while a seek is under way.
    if (m_replaySeeking)
        return;
    // Rounded down: 12999 ms is second 12. closeReplay saves the same whole seconds.
    const int seconds = int(curr_time / 1000);
    if (m_replayMask)
        m_replayMask->SetPosition(seconds);
    m_replayPosition = seconds;
    ReportReplayProgress(true);
}

void ClassroomWindow::ReportReplayProgress(bool throttled)
{
    // An id of -1 means that there is nothing to report on.
    if (m_replayId == -1)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    // Holds back the periodic reports: after one at 10:00:00 the next can go out from 10:05:00.
    // closeReplay passes false, so its last report is sent regardless of the interval.
    if (throttled && m_replayReportTime.isValid() && m_replayReportTime.secsTo(now) < kReportIntervalSecs)
        return;
    const QString courseId = m_currentCourse ? m_currentCourse->getBaseInfo().course_id : QString();
    m_replayRequestUuid = PCourseManager::getInstance()->requestReplayReport(courseId, m_replayPosition, m_replayId);
    m_replayReportTime = now;
}

void ClassroomWindow::OnReplaySeeking(uint) {}

void ClassroomWindow::OnReplayMaskPosChanged(int pos)
{
    ScopeTimer timer("OnReplayMaskPosChanged");
    LOG_INFO(QStringLiteral("pos=%1").arg(pos));
    if (!m_replayReader)
        return;
    m_replayMask->SetState(MMMaskLayer::Loading);
    // The controls stay off until the seek notification switches them on again, whether the seek
    // succeeded or not.
    m_replayMask->SetControlsEnabled(false);
    ReplaySeek(pos);
}

void ClassroomWindow::ReplaySeek(int seconds)
{
    ScopeTimer timer("ReplaySeek");
    // One seek at a time; a request made during another one is dropped, not queued.
    if (m_replaySeeking || !m_replayReader)
        return;
    m_replaySeeking = true;
    // The reader counts in milliseconds: 75 becomes 75000, and a negative position becomes 0.
    m_replayReader->seek(uint(qMax(0, seconds)) * 1000u);
}

void ClassroomWindow::OnReplaySeekNotify(uint result)
{
    LOG_INFO(QStringLiteral("result=%1").arg(result));
    if (result != 0) {
        // A refused seek must not leave the replay stuck loading: the user may seek again.
        m_replaySeeking = false;
        if (m_replayMask) {
            m_replayMask->SetControlsEnabled(true);
            const int state = m_replayReader ? m_replayReader->state() : 0;
            // The finished flag is asked before the reader's state, so a replay that had ended
            // goes back to its end display and not to playing.
            if (m_replayFinished)
                m_replayMask->SetState(MMMaskLayer::Ended);
            else if (state == MultiSdk::IReplayReader::state_paused)
                m_replayMask->SetState(MMMaskLayer::Paused);
            else
                m_replayMask->SetState(MMMaskLayer::Playing);
        }
        return;
    }
    // The replay adds the users again with the state at the new position.
    PUserManager::getInstance()->uninitialize();
    PCourseManager *courses = PCourseManager::getInstance();
    courses->setLocalScreenSharing(false);
    courses->setRemoteScreenShown(false);
    m_replaySeeking = false;
    // A jump away from the end makes the replay unfinished again, so closeReplay saves the
    // position and does not delete the record.
    m_replayFinished = false;
    ProcessCameraViewRebuild();
    if (m_canvas)
        m_canvas->ClearCanvas();
    if (m_replayMask) {
        m_replayMask->SetControlsEnabled(true);
        m_replayMask->SetState(MMMaskLayer::Playing);
    }
}

void ClassroomWindow::OnReplayMaskPlayClicked() { ToggleReplayPlay(); }

void ClassroomWindow::OnReplayMaskPauseClicked() { ToggleReplayPlay(); }

// Serves the play button, the pause button and the space bar alike: the reader's own state decides
// the direction, and in other states nothing happens. Reader, canvas and mask are changed together
// to keep them in step.
void ClassroomWindow::ToggleReplayPlay()
{
    if (!m_replayReader)
        return;
    const int state = m_replayReader->state();
    if (state == MultiSdk::IReplayReader::state_playing) {
        m_replayReader->pause();
        if (m_canvas)
            m_canvas->Pause();
        m_replayMask->SetState(MMMaskLayer::Paused);
    } else if (state == MultiSdk::IReplayReader::state_paused) {
        m_replayReader->resume();
        if (m_canvas)
            m_canvas->Resume();
        // The chosen speed is applied again after each resume, to the reader and to the canvas, so
        // that both run at the same rate.
        const float speed = PCourseManager::getInstance()->getCurrentReplaySpeed();
        m_replayReader->set_speed(speed);
        if (m_canvas)
            m_canvas->SetReplaySpeed(speed);
        m_replayMask->SetState(MMMaskLayer::Playing);
    }
}

void ClassroomWindow::keyReleaseEvent(QKeyEvent *event)
{
    // Holding the key down sends repeated events, which would switch between play and pause all
    // the time; those and other keys go to the base class.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && isReplay()) {
        ToggleReplayPlay();
        event->accept();
        return;
    }
    MovableFramelessDlg::keyReleaseEvent(event);
}

void ClassroomWindow::onReplaySpeedChanged(float speed)
{
    LOG_INFO(QStringLiteral("speed=%1").arg(double(speed)));
    if (m_replayReader)
        m_replayReader->set_speed(speed);
    if (m_canvas)
        m_canvas->SetReplaySpeed(speed);
    // Kept in the course manager, from where ToggleReplayPlay reads it after a pause.
    PCourseManager::getInstance()->setCurrentReplaySpeed(speed);
}

void ClassroomWindow::onReplayStageChanged(int status)
{
    LOG_INFO(QStringLiteral("status=%1").arg(status));
    if (!m_canvas) {
        LOG_INFO(QStringLiteral("break on this line"));
        return;
    }
    // For the canvas, any status other than 0 counts as paused, loading included if its value is
    // not 0.
    m_canvas->SetReplayPaused(status != 0);
}

void ClassroomWindow::OnReplayFinishedNotify()
{
    ScopeTimer timer("OnReplayFinishedNotify");
    if (m_replayMask)
        m_replayMask->SetState(MMMaskLayer::Ended);
    // Read by closeReplay and by a refused seek; a successful seek clears it.
    m_replayFinished = true;
}

void ClassroomWindow::OnReplayToobarDisplayTimer() {}

void ClassroomWindow::LayoutReplayOverlays()
{
    // The overlays leave the title bar free, with 26 as its height if there is none: a window of
    // 800 by 600 then gives an area of 800 by 574 starting at 26.
    const int h = m_titleBar ? m_titleBar->height() : 26;
    const QRect area(0, h, width(), height() - h);
    if (m_replayDownloadPanel)
        m_replayDownloadPanel->setGeometry(area);
    if (m_replayDownloadFailPanel)
        m_replayDownloadFailPanel->setGeometry(area);
    if (m_replayMask)
        m_replayMask->setGeometry(area);
}

void ClassroomWindow::updateWaterMarkRange()
{
    if (m_waterMark)
        m_waterMark->setMoveRange(rect().topLeft(), rect().bottomRight());
}

// A replay watched to its end loses its record and starts from the beginning next time; otherwise
// the last position is saved. Without a course id there is nothing to file it under.
void ClassroomWindow::closeReplay()
{
    if (!isReplay())
        return;
    const QString courseId = m_currentCourse ? m_currentCourse->getBaseInfo().course_id : QString();
    if (m_replayRecord && !courseId.isEmpty()) {
        if (m_replayFinished)
            m_replayRecord->DeleteRecord(courseId);
        else
            m_replayRecord->SaveRecord({courseId, m_replayPosition});
    }
    ReportReplayProgress(false);
}

} // namespace KX
