/*
 * Runs the recording of the classroom window from click to stop. A click creates the recorder on
 * first use, builds the file path and parameters from the settings, starts recording and puts the
 * time bar under the button; the bar's stop signal, a still picture or an outside caller ends it
 * through stopLocalRecordImp. Whether a recording runs is not stored here but asked of the
 * recorder each time. The course id and file path are kept from the start, because the stop needs
 * them for its event and its toast.
 */
#include "localrecordcontrol.h"

#include "custommsgbox.h"
#include "globalconfig.h"
#include "klocale.h"
#include "pclientmanager.h"
#include "pcoursemanager.h"
#include "plocalrecordwidget.h"
#include "pmediafilerecord.h"
#include "ppathmanager.h"
#include "puser.h"
#include "pusermanager.h"
#include "wyxlog.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QWidget>

#include <cstring>

namespace KX {

// Works one UTF-16 unit at a time; surrogates are in neither refused category, so characters
// outside the basic plane pass unchanged. Format characters are refused as well because they are
// invisible or reorder the text around them. "Math 3/4: a..b" becomes "Math 3_4_ a__b".
QString SafeFileNamePart(const QString &text)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString part;
    part.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || refused.contains(c))
            part += QLatin1Char('_');
        else
            part += c;
    }
    // No run of dots may stand as a whole name or climb out; a name of dots only is no name.
    part.replace(QStringLiteral(".."), QStringLiteral("__"));
    // Trimming can empty the text, so the test for an empty name has to follow it: a name of
    // blanks only becomes "_", and so does a single dot.
    part = part.trimmed();
    if (part.isEmpty() || part == QLatin1String("."))
        part = QStringLiteral("_");
    return part;
}

LocalRecordControl::LocalRecordControl(QWidget *window, QObject *parent)
    : QObject(parent), m_window(window)
{
}

LocalRecordControl::~LocalRecordControl()
{
    // The window closes with a recording running: no toast, no folder.
    if (m_mediaFileRecord && m_mediaFileRecord->IsRecording()) {
        // The event goes out before the stop here, and stopLocalRecordImp is not used because it
        // would open the folder and ask for a toast.
        postLocalRecordEvent(10037, QStringLiteral("close window"));
        m_mediaFileRecord->StopRecord();
    }
    // The recorder is created without a parent, so it is owned here. It is null if the button was
    // never clicked, and deleting null does nothing.
    delete m_mediaFileRecord;
}

QString LocalRecordControl::RecordFilePath(const QString &folder, const QString &courseName,
                                           const QDateTime &at, int format)
{
    // Both values go into one arg() call, which fills the places in a single pass. With chained
    // calls, a course name containing "%2" would have the time put into it. The time has a
    // resolution of one second, so two paths made for the same course within a second are equal.
    return folder + QDir::separator()
        + QStringLiteral("%1_%2").arg(SafeFileNamePart(courseName), at.toString(QStringLiteral("yyyyMMddhhmmss")))
        + QLatin1Char('.') + MediaFileRecorder::RecordFormatName(format);
}

bool LocalRecordControl::FillRecordInfo(MediaFileRecorder::RECORD_INFO *info, const QString &path, QSize size,
                                        int format)
{
    // Clears every field that is not set below and also supplies the terminating zero of
    // file_name, which the memcpy does not copy.
    std::memset(info, 0, sizeof *info);
    const QByteArray local = path.toLocal8Bit();
    // The test is >= to leave a byte for the terminating zero: in a 1024-byte field a path of 1023
    // bytes fits and one of 1024 is refused. The length counts encoded bytes, not characters, and
    // after a refusal the record is left all zero.
    if (local.size() >= static_cast<int>(sizeof info->file_name))
        return false;
    std::memcpy(info->file_name, local.constData(), static_cast<size_t>(local.size()));
    // One side that is too small replaces both: 1920 x 90 becomes 1280 x 720, not 1920 x 720.
    if (size.isEmpty() || size.width() < 100 || size.height() < 100)
        size = QSize(1280, 720);
    info->enable_video = true;
    info->enable_mic = true;
    info->enable_speaker = true;
    info->video_dst_width = size.width();
    info->video_dst_height = size.height();
    info->video_frame_rate = 25;
    info->reserved2 = 3;
    info->file_format = format;
    return true;
}

PLocalRecordWidget *LocalRecordControl::timeBar() const { return m_localRecordWidget.data(); }

// True also means that the recorder exists, so callers may use the pointer without a test of their
// own.
bool LocalRecordControl::isRecording() const { return m_mediaFileRecord && m_mediaFileRecord->IsRecording(); }

QString LocalRecordControl::EventExtraData(const QString &resolution, const QString &format, const QString &stopReason)
{
    // Built by hand: the members keep this order, which a JSON object would not.
    QJsonObject parts{{QStringLiteral("resolution"), resolution}, {QStringLiteral("format"), format},
                      {QStringLiteral("stop_reason"), stopReason}};
    // Lets QJsonDocument do the quoting and escaping of a single pair, then cuts off the outer
    // braces: {"format":"mp4"} becomes "format":"mp4". A whole QJsonObject would sort its keys and
    // put format before resolution.
    const auto member = [&parts](const QString &key) {
        const QByteArray one = QJsonDocument(QJsonObject{{key, parts.value(key)}}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(one.mid(1, one.size() - 2));
    };
    QString text = QLatin1Char('{') + member(QStringLiteral("resolution")) + QLatin1Char(',')
                   + member(QStringLiteral("format"));
    if (!stopReason.isEmpty())
        text += QLatin1Char(',') + member(QStringLiteral("stop_reason"));
    return text + QLatin1Char('}');
}

void LocalRecordControl::postLocalRecordEvent(int id, const QString &stopReason)
{
    GlobalConfig &config = GlobalConfig::GetInstance();
    WYXHttp::EventData event;
    event.event_id = id;
    // The end of a class leaves its room before the recording stops: the stop still names the
    // class that was recorded.
    event.course_id = m_recordCourseId.isEmpty() ? PCourseManager::getInstance()->getCurrentCourseId() : m_recordCourseId;
    // Only the stop event, 10037, carries a reason. For other ids the empty string makes
    // EventExtraData leave the member out.
    event.extra_data = EventExtraData(MediaFileRecorder::RecordResolutionName(config.GetLocalRecordResolution()),
                                      MediaFileRecorder::RecordFormatName(config.GetLocalRecordFormat()),
                                      id == 10037 ? stopReason : QString());
    PClientManager::getInstance()->reportEvent(event);
}

// Handles changes during a recording only; the state at its start is applied in
// OnLocalRecordClicked. The flag is inverted because the recorder is told whether to pause.
void LocalRecordControl::OnUserMicStateChange(bool on)
{
    if (isRecording())
        m_mediaFileRecord->SetPaused(MediaFileRecorder::DEV_TYPE_MIC, !on);
}

void LocalRecordControl::onCurrentAudioDeviceChanged(const QString &name, int flow, int index)
{
    if (!m_mediaFileRecord)
        return;
    m_mediaFileRecord->ChangeDevice(flow == 0 ? MediaFileRecorder::DEV_TYPE_MIC : MediaFileRecorder::DEV_TYPE_SPEAKER,
                                    name.toLocal8Bit().toStdString(), index);
}

// A click never stops a recording. If none runs it tries to start one; if one runs already, the
// click only places the time bar under the button again and shows it.
void LocalRecordControl::OnLocalRecordClicked(const QPoint &bnt_pos, const QSize &size)
{
    LOG_INFO(QStringLiteral("size=%1,bnt_pos=%2").arg(WYX::debugString(size), WYX::debugString(bnt_pos)));
    // Created once and reused for later recordings, so the two signals are connected only once and
    // each is handled a single time.
    if (!m_mediaFileRecord) {
        m_mediaFileRecord = new MediaFileRecorder::PMediaFileRecord;
        connect(m_mediaFileRecord, &MediaFileRecorder::PMediaFileRecord::sigImageStilled, this,
                &LocalRecordControl::onRecordImageStilled);
        connect(m_mediaFileRecord, &MediaFileRecorder::PMediaFileRecord::sigMicVolumeLosted, this,
                &LocalRecordControl::onMicVolumeLosted);
    }
    bool startedNow = false;
    if (!m_mediaFileRecord->IsRecording()) {
        const auto text = [](const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); };
        // Only a warning: the recording starts all the same.
        if (!PPathManager::getInstance()->isLeftEnoughSpace())
            ShowCustomMsgBox(m_window, text("IDS_SPACE_NOT_ENOUGH"), text("IDS_SPACE_NOT_ENOUGH_LOCAL_RECORD"), {}, {},
                             1);
        GlobalConfig &config = GlobalConfig::GetInstance();
        const int format = config.GetLocalRecordFormat();
        const QString folder = config.GetLocalRecordDir();
        // Creates missing parent folders too, and does no harm when the folder is already there.
        QDir().mkpath(folder);
        m_localRecordFile = RecordFilePath(folder, m_courseName, QDateTime::currentDateTime(), format);
        MediaFileRecorder::RECORD_INFO info;
        if (FillRecordInfo(&info, m_localRecordFile,
                           MediaFileRecorder::RecordResolutionSize(config.GetLocalRecordResolution()), format)) {
            // winId() makes Qt create a native window if the widget has none yet, so the recorder
            // gets a real handle; 0 stands for no window.
            m_mediaFileRecord->SetRecordInfo(info, m_window ? m_window->winId() : 0);
            const int ret = m_mediaFileRecord->StartRecord();
            LOG_INFO(QStringLiteral("m_mediaFileRecord->StartRecord():ret=%1").arg(ret));
            // Means that a start was tried, not that it worked. The return code is only logged,
            // and the IsRecording() call below decides which way to go.
            startedNow = true;
            // FillRecordInfo enables the microphone in every recording, so a user who was already
            // muted has to be paused here: no change signal will come for a state set earlier.
            if (PUserManager::UserPtr local = PUserManager::getInstance()->getLocalUser())
                m_mediaFileRecord->SetPaused(MediaFileRecorder::DEV_TYPE_MIC, !local->isMicOn());
        } else {
            // The recorder's file name holds 1023 bytes; a longer path would be cut into another one.
            LOG_ERROR(QStringLiteral("local record: path too long:file=%1").arg(m_localRecordFile));
        }
    }
    const bool recording = m_mediaFileRecord->IsRecording();
    emit recordingChanged(recording);
    // Reached when the recorder did not start and also when the path was too long. A bar left from
    // an earlier recording is hidden, and no start event is sent.
    if (!recording) {
        if (m_localRecordWidget) {
            m_localRecordWidget->setRecording(false);
            m_localRecordWidget->hide();
        }
        emit toastRequested(QStringLiteral("IDS_LOCAL_RECORD_START_FAIL"));
        return;
    }
    // The QPointer is null before the first successful start and again if the window has destroyed
    // the bar, so either case creates and connects a new one.
    if (!m_localRecordWidget) {
        m_localRecordWidget = new PLocalRecordWidget(m_window);
        connect(m_localRecordWidget.data(), &PLocalRecordWidget::sigStopLocalRecord, this,
                &LocalRecordControl::slotStopLocalRecord);
    }
    if (startedNow) {
        // Has to be set before the event below is posted, because postLocalRecordEvent prefers
        // this id and would otherwise name the course of the previous recording.
        m_recordCourseId = PCourseManager::getInstance()->getCurrentCourseId();
        m_localRecordWidget->setRecording(true);
        emit toastRequested(QStringLiteral("IDS_LOCAL_RECORD_START"));
        postLocalRecordEvent(10035, QString());
    }
    // Centres the bar under the button with a gap of 9 pixels. For a 60 x 30 button at (100, 40)
    // and a bar 200 wide, x = 100 + 30 - 100 = 30 and y = 40 + 30 + 9 = 79.
    QPoint place(bnt_pos.x() + size.width() / 2 - m_localRecordWidget->width() / 2, bnt_pos.y() + size.height() + 9);
    // The bar is a child of the window: the button's global place is taken into the window.
    if (m_window && !m_localRecordWidget->isWindow())
        place = m_window->mapFromGlobal(place);
    m_localRecordWidget->move(place);
    m_localRecordWidget->show();
    m_localRecordWidget->raise();
}

// The reason texts, here and in the other stops, go out as stop_reason in the event, so changing
// one changes the reported data.
void LocalRecordControl::slotStopLocalRecord() { stopLocalRecordImp(QStringLiteral("active close")); }

QString LocalRecordControl::shownFolder(const QString &file)
{
    const QString folder = QDir::cleanPath(QFileInfo(file).absolutePath());
    const QString home = QDir::cleanPath(QDir::homePath());
    // Short enough for a toast: the home as "~", as a file browser's path bar shows it.
    if (folder == home)
        return QStringLiteral("~");
    // The slash in the test keeps a sibling such as /home/u2 from counting as inside /home/u. The
    // cut leaves the slash in place: /home/u/rec becomes ~/rec. Comparison uses the forward
    // slashes of cleanPath; native separators come only at the end.
    if (folder.startsWith(home + QLatin1Char('/')))
        return QDir::toNativeSeparators(QStringLiteral("~") + folder.mid(home.size()));
    return QDir::toNativeSeparators(folder);
}

// When nothing is recording, the stop and the folder are skipped and the toast has no detail, but
// the bar is still hidden and the signals and the event still go out.
void LocalRecordControl::stopLocalRecordImp(const QString &reason)
{
    QString written;
    if (isRecording()) {
        const int ret = m_mediaFileRecord->StopRecord();
        LOG_INFO(QStringLiteral("StopRecord:ret=%1,reason=%2").arg(ret).arg(reason));
        QDesktopServices::openUrl(QUrl::fromLocalFile(GlobalConfig::GetInstance().GetLocalRecordDir()));
        // Not every desktop has a file browser to open; the toast names the folder either way.
        written = LocalRecordControl::shownFolder(m_localRecordFile);
    }
    if (m_localRecordWidget) {
        m_localRecordWidget->setRecording(false);
        m_localRecordWidget->hide();
    }
    emit recordingChanged(false);
    emit toastRequested(QStringLiteral("IDS_LOCAL_RECORD_STOP"), written);
    postLocalRecordEvent(10037, reason);
}

void LocalRecordControl::onRecordImageStilled()
{
    // Has to be read before the stop, after which the recorder no longer reports a recording. A
    // signal that arrives when none is running thus shows no box.
    const bool wasRecording = isRecording();
    stopLocalRecordImp(QStringLiteral("image still"));
    if (wasRecording) {
        const auto text = [](const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); };
        ShowCustomMsgBox(m_window, text("IDS_LOCAL_RECORD_FAIL_AUTO_CLOSE_TOOLTIP"), text("IDS_LOCAL_OPEN_RECORD_TOOLTIP"),
                         {}, {}, 1);
    }
}

// Only warns: the recording goes on.
void LocalRecordControl::onMicVolumeLosted() { emit toastRequested(QStringLiteral("IDS_LOCAL_RECORD_MIC_VOLUME_LOWER")); }

} // namespace KX
