/*
 * Follows each file of a class from upload to a ready server record. A path sits in m_uploading
 * until the model reports it finished, then moves to m_awaiting, where a timer polls for its
 * record. Replies are matched by request id, and a ready record is sent on through
 * sigFileUploadDone. The widget closes once both sets are empty.
 */
#include "classroomuploadwidget.h"

#include "filesystemuploadtablemodel.h"
#include "klocale.h"
#include "pclouddiskmanager.h"
#include "servererror.h"
#include "toastwidget.h"
#include "uploadfileinfoitem.h"
#include "wyxlog.h"

#include <QFileInfo>
#include <QTimer>

namespace KX {
namespace {
constexpr int kReadyStatus = 2;
constexpr int kErrorToastMs = 3000;
constexpr int kHandlingToastMs = 1500;
} // namespace

ClassRoomUploadWidget::ClassRoomUploadWidget(QWidget *canvas) : FileSystemUploadWidget(canvas)
{
    m_pollTimer = new QTimer(this);
    m_pollTimer->setInterval(kPollMs);

    connect(PCloudDiskManager::getInstance(), &PWyxBaseRequest::sigRequestFinished, this,
            &ClassRoomUploadWidget::onRequestFinished);
    connect(m_model, &FileSystemUploadTableModel::oneTaskFinished, this, &ClassRoomUploadWidget::slotOneFinished);
    connect(m_model, &FileSystemUploadTableModel::oneTaskRemoved, this, &ClassRoomUploadWidget::slotTaskRemoved);
    // No success toast here: the canvas opens the files instead.
    disconnect(m_model, &FileSystemUploadTableModel::allTaskFinished, this, &FileSystemUploadWidget::slotAllTaskFinished);
    connect(m_model, &FileSystemUploadTableModel::allTaskFinished, this, &ClassRoomUploadWidget::slotAllTaskFinished);
    connect(m_pollTimer, &QTimer::timeout, this, &ClassRoomUploadWidget::slotTimeout);
}

ClassRoomUploadWidget::~ClassRoomUploadWidget()
{
    if (m_pollTimer->isActive())
        m_pollTimer->stop();
}

bool ClassRoomUploadWidget::addUploadFile(const QString &folder, const QString &localPath, bool isPublic)
{
    // A file the queue refused is never finished: waiting for it would keep the dialog open.
    if (!FileSystemUploadWidget::addUploadFile(folder, localPath, isPublic))
        return false;
    // The key is folder plus file name with no separator added, so the folder must end in a slash:
    // "/class/" and "a.png" give "/class/a.png". The model looks up its rows by a path built the
    // same way.
    m_uploading.insert(folder + QFileInfo(localPath).fileName());
    return true;
}

void ClassRoomUploadWidget::uploadFiles(const QString &folder, const QStringList &localPaths, bool isPublic)
{
    for (const QString &path : localPaths)
        addUploadFile(folder, path, isPublic);
}

// The timer is stopped first so that a closed widget sends no more polls.
void ClassRoomUploadWidget::stopAndClose()
{
    m_pollTimer->stop();
    close();
}

void ClassRoomUploadWidget::slotOneFinished(const UploadFileInfoItem *item)
{
    // Only a path that was in m_uploading is awaited, so files this widget did not add are left
    // out. Polling starts from a count of 0.
    if (item && m_uploading.remove(item->netPath()))
        m_awaiting.insert(item->netPath(), Awaited{0, item->isPublic()});
    if (!m_pollTimer->isActive())
        m_pollTimer->start();
}

void ClassRoomUploadWidget::slotTaskRemoved(QString netPath)
{
    m_uploading.remove(netPath);
    m_awaiting.remove(netPath);
}

void ClassRoomUploadWidget::slotAllTaskFinished()
{
    // The model reports the single file before the whole list, so the last upload is already in
    // m_awaiting here and the widget stays open. It closes at this point when nothing is awaited,
    // for example after the last file was removed.
    if (isIdle())
        stopAndClose();
}

void ClassRoomUploadWidget::slotTimeout()
{
    if (isIdle()) {
        stopAndClose();
        return;
    }
    for (auto it = m_awaiting.begin(); it != m_awaiting.end();) {
        // With a limit of 5, the first five ticks for a file each send a request and raise the
        // count from 0 to 5; the sixth tick drops it.
        const bool done = it->polls >= kMaxPolls;
        LOG_INFO(QStringLiteral("fetchTimes=%1,bDone=%2,iter.key()=%3")
                     .arg(it->polls)
                     .arg(done ? QStringLiteral("true") : QStringLiteral("false"), it.key()));
        if (done) {
            // erase returns the next entry, so the loop must not advance the iterator again for a
            // dropped file.
            it = m_awaiting.erase(it);
            if (isIdle()) {
                stopAndClose();
                return;
            }
            continue;
        }
        it->polls += 1;
        m_requests.insert(PCloudDiskManager::getInstance()->requestFileInfo(it.key(), it->isPublic), it.key());
        ++it;
    }
}

void ClassRoomUploadWidget::onRequestFinished(WYXHttp::FinishData d)
{
    // The manager's signal also brings replies to requests made elsewhere; an id not in m_requests
    // is ignored. Removing it makes each reply count once.
    if (!m_requests.remove(d.uuid))
        return;
    // A failed poll does not end the wait: the path stays in m_awaiting and is asked for again
    // until its polls run out.
    if (!d.success) {
        ToastWidget::showToast(parentWidget(), serverErrorText(d.code, QString()), kErrorToastMs);
        return;
    }
    const WYXHttp::FileInfo record = d.data.canConvert<WYXHttp::FileInfo>() ? d.data.value<WYXHttp::FileInfo>()
                                                                             : WYXHttp::FileInfo();
    if (record.file_upload_status != kReadyStatus) {
        ToastWidget::showToast(this, Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_HANDLING_TIP")),
                               kHandlingToastMs);
        return;
    }
    hide();
    // Several polls for one file may answer ready, or an answer may come after the file was
    // dropped. Only the reply that still finds the path here sends the record on. Other files stay
    // awaited while the widget is hidden, and a later tick closes it.
    if (m_awaiting.remove(record.file_path))
        emit sigFileUploadDone(record);
}

} // namespace KX
