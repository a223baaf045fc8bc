/*
 * Follows the conversion of one file by two routes: file-info requests answered through the shared
 * PCloudDiskManager, and pushes from a FileSystemNotifier. Both end in onFileStatusUpdated, which
 * turns the status into a success or failure signal. The id saved with each request tells whether
 * an answer is this listener's and whether it belongs to the first request or to a poll.
 */
#include "coursewarefilestatuslistener.h"

#include "coursewarebasewidget.h"
#include "coursewarecommon.h"
#include "filesystemnotifier.h"
#include "pclouddiskmanager.h"
#include "wyxlog.h"

namespace KX {

namespace {
constexpr int kConverting = 1;
constexpr int kConverted = 2;
constexpr int kFailed = 3;
} // namespace

CoursewareFileStatusListener::CoursewareFileStatusListener(CoursewareBaseWidget *view)
    : QObject(view), m_view(view), m_pollTimer(this)
{
    // Single shot, so the next poll is armed after an answer has been handled and a slow answer
    // delays it instead of overlapping it.
    m_pollTimer.setSingleShot(true);
    connect(&m_pollTimer, &QTimer::timeout, this, &CoursewareFileStatusListener::Poll);
    connect(PCloudDiskManager::getInstance(), &PCloudDiskManager::sigRequestFinished, this,
            &CoursewareFileStatusListener::onRequestFinished);
}

CoursewareInfo CoursewareFileStatusListener::record() const
{
    return m_view ? m_view->GetCoursewareInfo() : CoursewareInfo();
}

QUuid CoursewareFileStatusListener::sendRequest()
{
    const CoursewareInfo info = record();
    return PCloudDiskManager::getInstance()->requestFileInfo(info.net_path, info.is_public);
}

void CoursewareFileStatusListener::RequestOnce() { m_firstRequestId = sendRequest(); }

void CoursewareFileStatusListener::Poll() { m_pollRequestId = sendRequest(); }

void CoursewareFileStatusListener::Subscribe()
{
    // A second notifier would report each push twice.
    if (m_notifier)
        return;
    m_notifier = new FileSystemNotifier(this);
    connect(m_notifier, &FileSystemNotifier::fileStatusUpdated, this,
            &CoursewareFileStatusListener::onFileStatusUpdated);
}

void CoursewareFileStatusListener::Start(bool push_only)
{
    if (!push_only && record().is_public)
        Poll();
    else
        Subscribe();
}

void CoursewareFileStatusListener::onRequestFinished(WYXHttp::FinishData data)
{
    // Both saved ids start out null, so a null id would match a request that was not sent.
    if (data.uuid.isNull())
        return;
    if (data.uuid == m_pollRequestId) {
        if (!data.success) {
            // A failed poll is not a failed conversion: it is repeated after the same wait as a
            // file still converting.
            m_pollTimer.start(kPollIntervalMs);
            return;
        }
        const auto info = data.data.value<WYXHttp::FileInfo>();
        if (info.trans_status == kConverting)
            m_pollTimer.start(kPollIntervalMs);
        else
            onFileStatusUpdated(info);
    } else if (data.uuid == m_firstRequestId) {
        if (!data.success) {
            Subscribe();
            return;
        }
        const auto info = data.data.value<WYXHttp::FileInfo>();
        const CoursewareInfo cw = record();
        if (info.trans_status == kConverted && cw.converted_file_url.isEmpty())
            onFileStatusUpdated(info);
        else if (cw.is_public)
            Poll();
        else
            Subscribe();
    }
}

void CoursewareFileStatusListener::onFileStatusUpdated(WYXHttp::FileInfo info)
{
    // Compared with the record as it is now, so news of other files, or of a path the view has
    // since left, is dropped.
    if (info.file_path != record().net_path)
        return;
    if (info.trans_status == kConverted)
        emit fileTransSucceed(info);
    else if (info.trans_status == kFailed)
        emit fileTransFailed();
}

} // namespace KX
