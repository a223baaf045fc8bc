#include "localrecordcontrol.h"

#include "globalconfig.h"
#include "pmediafilerecord.h"
#include "ppathmanager.h"
#include "wyxlog.h"

#include <QDir>
#include <QWidget>

#include <cstring>

namespace KX {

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
    part = part.trimmed();
    if (part.isEmpty() || part == QLatin1String("."))
        part = QStringLiteral("_");
    return part;
}

LocalRecordControl::LocalRecordControl(QWidget *window, QObject *parent)
    : QObject(parent),
      m_window(window),
      m_factory([] { return new MediaFileRecorder::PMediaFileRecord; })
{
}

LocalRecordControl::~LocalRecordControl()
{
    if (m_mediaFileRecord && m_mediaFileRecord->IsRecording())
        m_mediaFileRecord->StopRecord();
    delete m_mediaFileRecord;
}

QString LocalRecordControl::RecordFilePath(const QString &folder, const QString &courseName,
                                           const QDateTime &at, int format)
{
    return folder + QDir::separator()
        + QStringLiteral("%1_%2").arg(SafeFileNamePart(courseName), at.toString(QStringLiteral("yyyyMMddhhmmss")))
        + QLatin1Char('.') + MediaFileRecorder::RecordFormatName(format);
}

bool LocalRecordControl::FillRecordInfo(MediaFileRecorder::RECORD_INFO *info, const QString &path, QSize size,
                                        int format)
{
    std::memset(info, 0, sizeof *info);
    const QByteArray local = path.toLocal8Bit();
    if (local.size() >= static_cast<int>(sizeof info->file_name))
        return false;
    std::memcpy(info->file_name, local.constData(), static_cast<size_t>(local.size()));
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

bool LocalRecordControl::isRecording() const { return m_mediaFileRecord && m_mediaFileRecord->IsRecording(); }

void LocalRecordControl::setLocalMicOn(bool on) { m_micOn = on; }

void LocalRecordControl::OnUserMicStateChange(bool on)
{
    m_micOn = on;
    if (isRecording())
        m_mediaFileRecord->SetPaused(MediaFileRecorder::DEV_TYPE_MIC, !on);
}

void LocalRecordControl::OnLocalRecordClicked(const QPoint &bnt_pos, const QSize &size)
{
    LOG_INFO(QStringLiteral("size=%1,bnt_pos=%2").arg(WYX::debugString(size), WYX::debugString(bnt_pos)));
    if (!m_mediaFileRecord) {
        m_mediaFileRecord = m_factory();
        connect(m_mediaFileRecord, &MediaFileRecorder::PMediaFileRecord::sigImageStilled, this,
                &LocalRecordControl::onRecordImageStilled);
        connect(m_mediaFileRecord, &MediaFileRecorder::PMediaFileRecord::sigMicVolumeLosted, this,
                &LocalRecordControl::onMicVolumeLosted);
    }
    if (m_mediaFileRecord->IsRecording())
        return;
    if (!PPathManager::getInstance()->isLeftEnoughSpace())
        LOG_WARNING(QStringLiteral("local record: little space left"));
    GlobalConfig &config = GlobalConfig::GetInstance();
    const int format = config.GetLocalRecordFormat();
    const QString folder = config.GetLocalRecordDir();
    QDir().mkpath(folder);
    m_localRecordFile = RecordFilePath(folder, m_courseName, QDateTime::currentDateTime(), format);
    MediaFileRecorder::RECORD_INFO info;
    if (FillRecordInfo(&info, m_localRecordFile, MediaFileRecorder::RecordResolutionSize(config.GetLocalRecordResolution()),
                       format)) {
        m_mediaFileRecord->SetRecordInfo(info, m_window ? m_window->winId() : 0);
        const int ret = m_mediaFileRecord->StartRecord();
        LOG_INFO(QStringLiteral("m_mediaFileRecord->StartRecord():ret=%1").arg(ret));
        m_mediaFileRecord->SetPaused(MediaFileRecorder::DEV_TYPE_MIC, !m_micOn);
    } else {
        LOG_ERROR(QStringLiteral("local record: path too long:file=%1").arg(m_localRecordFile));
    }
    const bool recording = m_mediaFileRecord->IsRecording();
    emit recordingChanged(recording);
    emit toastRequested(recording ? QStringLiteral("IDS_LOCAL_RECORD_START")
                                  : QStringLiteral("IDS_LOCAL_RECORD_START_FAIL"));
}

void LocalRecordControl::stopLocalRecordImp(const QString &reason)
{
    if (isRecording()) {
        const int ret = m_mediaFileRecord->StopRecord();
        LOG_INFO(QStringLiteral("StopRecord:ret=%1,reason=%2").arg(ret).arg(reason));
    }
    emit recordingChanged(false);
    emit toastRequested(QStringLiteral("IDS_LOCAL_RECORD_STOP"));
}

void LocalRecordControl::onRecordImageStilled() { stopLocalRecordImp(QStringLiteral("image still")); }

void LocalRecordControl::onMicVolumeLosted() { emit toastRequested(QStringLiteral("IDS_LOCAL_RECORD_MIC_VOLUME_LOWER")); }

} // namespace KX
