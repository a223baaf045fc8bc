/*
 * Holds the list of uploads as a table and drives each one from check to finish. Adding a file
 * computes its MD5 and asks the server whether it already has the contents; the reply either
 * completes the row at once, starts the transfer or marks an error. Progress then comes back from
 * the uploader by local path, and reaching 100 sends the finish signals. The model owns its items,
 * and pending checks refer to them by cloud path and not by pointer, so a reply for a removed row
 * finds nothing.
 */
#include "filesystemuploadtablemodel.h"

#include "fileitem.h"
#include "filesystemuploader.h"
#include "fileutility.h"
#include "klocale.h"
#include "pclouddiskmanager.h"
#include "ploginmanager.h"
#include "puengine.h"
#include "uploadfileinfoitem.h"
#include "wyxlog.h"

#include <QColor>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QRegularExpression>

namespace KX {
namespace {
constexpr int kCodeHeld = 0;      // the server already holds a file with this MD5
constexpr int kCodeNotFound = 24; // it does not: the contents must be sent
// In pixels, for shortening the file name.
constexpr int kNameWidth = 155;

QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
} // namespace

FileSystemUploadTableModel::FileSystemUploadTableModel(QObject *parent) : QAbstractTableModel(parent)
{
    // Lets the item pointer travel as a signal argument through queued connections.
    qRegisterMetaType<const UploadFileInfoItem *>("const UploadFileInfoItem*");
    connect(PCloudDiskManager::getInstance(), &PWyxBaseRequest::sigRequestFinished, this,
            &FileSystemUploadTableModel::onRequestFinished);
    // A missing uploader is not final: startUpload tries the connection again.
    if (!createConnections())
        LOG_ERROR(QStringLiteral("uploadFileReply connect filesystem uploader signal failed!"));
}

FileSystemUploadTableModel::~FileSystemUploadTableModel() { qDeleteAll(m_items); }

// Built on the first call and shared by all callers of this function until the program ends.
FileSystemUploadTableModel *FileSystemUploadTableModel::getInstance()
{
    static FileSystemUploadTableModel model;
    return &model;
}

bool FileSystemUploadTableModel::createConnections()
{
    FileSystemUploader *uploader = FileSystemUploader::getInstance();
    if (!uploader)
        return false;
    // Already following this uploader. A second connection would deliver each progress report
    // twice.
    if (uploader == m_progressSource)
        return true;
    if (!connect(uploader, &FileSystemUploader::signal_fileUploadProgress, this,
                 &FileSystemUploadTableModel::updateProgressByLocalPath))
        return false;
    m_progressSource = uploader;
    return true;
}

int FileSystemUploadTableModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gets 0.
    return parent.isValid() ? 0 : m_items.size();
}

int FileSystemUploadTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QModelIndex FileSystemUploadTableModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= m_items.size() || column < 0 || column >= ColumnCount)
        return QModelIndex();
    // The item pointer goes into the index, so indexes become stale when rows are added or
    // removed; those changes are wrapped in a model reset.
    return createIndex(row, column, m_items.at(row));
}

// Gives null for a row outside the list, which data, remove and retry rely on for stale row
// numbers.
UploadFileInfoItem *FileSystemUploadTableModel::itemAt(int row) const
{
    return row >= 0 && row < m_items.size() ? m_items.at(row) : nullptr;
}

// Builds the status text from the progress: waiting at 0 or below, nothing above 100, otherwise
// the sent part over the whole. The sent part is a share of the rounded size text, not of the byte
// count: "12.4MB" at 25 gives 12.4 * 25 / 100 = 3.1, so "3.1/12.4MB".
QString FileSystemUploadTableModel::transferText(const UploadFileInfoItem &item)
{
    const int progress = item.progress();
    if (progress <= 0)
        return ids("IDS_WAIT_UPLOAD");
    if (progress > 100)
        return QString();
    // The whole size, also past 2 GiB: "1.5/3.0GB" for half of a 3 GiB file.
    const QString sizeText = formatFileSize(item.size(), fileTypeCodeOf(item.localPath()));
    static const QRegularExpression number(QStringLiteral("\\d+\\.\\d+"));
    const QRegularExpressionMatch match = number.match(sizeText);
    // A size without a decimal point has no number to split and is shown as it is.
    if (!match.hasMatch())
        return sizeText;
    const double whole = match.captured().toDouble();
    return QString::asprintf("%.1f", whole * progress / 100) + QLatin1Char('/') + match.captured()
           + sizeText.mid(match.capturedEnd());
}

QVariant FileSystemUploadTableModel::data(const QModelIndex &index, int role) const
{
    const UploadFileInfoItem *item = index.isValid() ? itemAt(index.row()) : nullptr;
    if (!item)
        return QVariant();
    // Answered before the column switch, so the action can be read from any cell of the row. A
    // network error is tested first and is the one error that offers a retry; other unfinished
    // rows offer delete.
    if (role == ActionRole) {
        if (item->errorCode() == UploadFileInfoItem::kNetworkError)
            return ActionRetry;
        return item->isFinished() ? ActionNone : ActionDelete;
    }
    switch (index.column()) {
    case ColName:
        if (role == Qt::DisplayRole) {
            QFont font;
            font.setFamily(QString());
            font.setPointSize(12);
            // Shortening in the middle keeps both the start of the name and its extension visible.
            return QFontMetrics(font).elidedText(QFileInfo(item->localPath()).fileName(), Qt::ElideMiddle,
                                                 kNameWidth);
        }
        break;
    case ColBar:
        if (role == ProgressRole)
            return item->progress();
        break;
    case ColPercent:
        if (role == Qt::DisplayRole)
            return item->progressText();
        break;
    case ColStatus:
        // An error replaces the transfer text for as long as the item carries its code.
        if (role == Qt::DisplayRole)
            return item->errorCode() != 0 ? item->errorText() : transferText(*item);
        if (role == Qt::ForegroundRole && !item->isVaild())
            return QColor(PUEngine::getThemeColor(QStringLiteral("#FF4F4F")));
        break;
    case ColButton:
        if (role == FinishedRole)
            return item->isFinished();
        break;
    default:
        break;
    }
    return QVariant();
}

// The cloud path is the key of a row. addLocalFiles searches here before it adds, which keeps one
// row for each path.
UploadFileInfoItem *FileSystemUploadTableModel::findByNetPath(const QString &netPath) const
{
    for (UploadFileInfoItem *item : m_items)
        if (item->netPath() == netPath)
            return item;
    return nullptr;
}

// Also true for an empty list, so removing the last row counts as everything finished. A single
// failed row makes it false.
bool FileSystemUploadTableModel::allValidAndFinished() const
{
    for (const UploadFileInfoItem *item : m_items)
        if (!item->isVaild() || !item->isFinished())
            return false;
    return true;
}

void FileSystemUploadTableModel::reportColumnsChanged(int first, int last)
{
    // With no rows the last index would be row -1, so nothing is reported.
    if (m_items.isEmpty())
        return;
    // Covers the given columns of all rows, so callers need not know which row changed.
    emit dataChanged(index(0, first), index(m_items.size() - 1, last));
}

// A new cloud path gets a row. A path already listed is checked again only if its row is finished
// or failed; while it is still waiting or uploading, the call leaves it alone, so the same file is
// not sent twice. The reset brackets the whole call because a row may be inserted.
void FileSystemUploadTableModel::addLocalFiles(const QString &folder, const QString &localPath, bool isPublic)
{
    beginResetModel();
    const QString netPath = folder + QFileInfo(localPath).fileName();
    UploadFileInfoItem *item = findByNetPath(netPath);
    if (!item) {
        addItemAndPrepareUpload(folder, localPath, isPublic);
    } else if (item->isFinished() || !item->isVaild()) {
        item->reset(localPath);
        ensureNeedUpload(item);
    }
    endResetModel();
}

void FileSystemUploadTableModel::addItemAndPrepareUpload(const QString &folder, const QString &localPath,
                                                         bool isPublic)
{
    // A folder has no contents of its own to send: refused like a missing file.
    std::unique_ptr<UploadFileInfoItem> created;
    if (!QFileInfo(localPath).isDir())
        created = UploadFileInfoItem::create(folder, localPath);
    if (!created) {
        LOG_WARNING(QStringLiteral("item is null:localPath=%1").arg(localPath));
        return;
    }
    // From here the list owns the item; remove, clear and the destructor delete it.
    UploadFileInfoItem *item = created.release();
    item->setPublic(isPublic);
    ensureNeedUpload(item);
    // New files go to row 0. The reply handler finds the item by searching this list, so it has to
    // be in place before the reply is handled.
    m_items.prepend(item);
    emit sigItemListChanged(m_items.size());
}

// Starts the check that comes before a transfer. Invalid items are skipped, so their error stays
// on show and no request goes out.
void FileSystemUploadTableModel::ensureNeedUpload(UploadFileInfoItem *item)
{
    WYX_AUTO_TIMER();
    if (!item || !item->isVaild())
        return;
    LOG_INFO(QStringLiteral("TEST_PATH:netPath=%1").arg(item->netPath()));
    item->setMd5(FileUtility::GetFileMd5(item->localPath()));
    // Used only to split the cloud path as text: "/class/a.png" gives "/class" and "a.png". The
    // local disk is not involved.
    const QFileInfo target(item->netPath());
    const QUuid id = PCloudDiskManager::getInstance()->requestUploadFile(target.path(), target.fileName(), item->md5(),
                                                                       item->size(), item->isPublic());
    // The path is stored and not the pointer, because the row may be deleted before the answer
    // arrives.
    m_checks.insert(id, item->netPath());
}

void FileSystemUploadTableModel::onRequestFinished(const WYXHttp::FinishData &data)
{
    // Replies to all of the manager's requests arrive here; only ids noted by ensureNeedUpload
    // belong to this model.
    const auto check = m_checks.find(data.uuid);
    if (check == m_checks.end())
        return;
    // Copied before the erase, which invalidates the iterator.
    const QString srcPath = check.value();
    m_checks.erase(check);
    QString netFilePath;
    if (data.success)
        netFilePath = data.data.value<WYXHttp::RspUploadInfo>().path;
    onUploadFileReply(data.requestOk, data.code, data.msg, srcPath, netFilePath);
}

// Decides what happens to a row after the check. No usable reply becomes a network error, which
// the user can retry. Code 24 starts the transfer, code 0 finishes the row without sending
// anything, and other codes are kept on the item with the server's message.
void FileSystemUploadTableModel::onUploadFileReply(bool ok, int code, QString errMsg, QString src_ile_path,
                                                   QString net_file_path)
{
    LOG_INFO(QStringLiteral("TEST_PATH:src_ile_path=%1,net_file_path=%2").arg(src_ile_path, net_file_path));
    UploadFileInfoItem *item = findByNetPath(src_ile_path);
    if (!item)
        LOG_WARNING(QStringLiteral("uploadFileReply, upload item not found:ok=%1,code=%2,src_ile_path=%3,net_file_path=%4")
                        .arg(boolText(ok))
                        .arg(code)
                        .arg(src_ile_path, net_file_path));
    if (!ok) {
        if (item) {
            item->setError(UploadFileInfoItem::kNetworkError);
            emit oneTaskFailed(item);
        }
        reportColumnsChanged(ColStatus, ColButton);
        return;
    }
    if (!item)
        return;
    if (code == kCodeNotFound) {
        LOG_INFO(QStringLiteral("start upload item:item->isVaild()=%1,net_file_path=%2")
                     .arg(boolText(item->isVaild()), net_file_path));
        startUpload(item);
    } else if (code == kCodeHeld) {
        // Goes through setItemProgress so that listeners get the same finish signals as after a
        // real transfer.
        setItemProgress(item, 100);
        LOG_INFO(QStringLiteral("uploadFileReply, upload item already in server"));
    } else {
        item->setError(code, errMsg);
        LOG_WARNING(QStringLiteral("uploadFileReply,:errMsg=%1,code=%2,src_ile_path=%3,net_file_path=%4")
                        .arg(errMsg)
                        .arg(code)
                        .arg(src_ile_path, net_file_path));
        emit oneTaskFailed(item);
        reportColumnsChanged(ColStatus, ColStatus);
    }
}

void FileSystemUploadTableModel::startUpload(const UploadFileInfoItem *item)
{
    WYX_AUTO_TIMER();
    if (!item)
        return;
    if (!item->isVaild()) {
        LOG_WARNING(QStringLiteral("start upload failed for invaild item ::item->errMsg()=%1").arg(item->errorText()));
        return;
    }
    FileSystemUploader *uploader = FileSystemUploader::getInstance();
    // No uploader when the model was made, or a new one since: its reports are followed too.
    if (uploader)
        createConnections();
    // The uploader is given the user's id as text, read at each start so that it belongs to the
    // present login.
    const std::string uid = std::to_string(PLoginManager::getInstance()->getInfo().uid);
    const bool ok = uploader && uploader->uploadFile(uid, item);
    LOG_INFO(QStringLiteral("ok=%1").arg(boolText(ok)));
    if (!ok)
        LOG_WARNING(QStringLiteral("uploadFile failed item netPath::item->netPath()=%1,item->localPath()=%2")
                        .arg(item->netPath(), item->localPath()));
}

// Reports name only the local file, so the row is found by that path. Finished and invalid rows
// are passed over, so a late report cannot change them.
void FileSystemUploadTableModel::updateProgressByLocalPath(QString filePath, int ratio)
{
    if (filePath.isEmpty())
        return;
    // -1 is the service's word that it gave the transfer up; other negative values mean nothing.
    if (ratio < 0 && ratio != -1)
        return;
    for (UploadFileInfoItem *item : qAsConst(m_items)) {
        if (!item->isVaild() || item->isFinished() || item->localPath() != filePath)
            continue;
        if (ratio == -1) {
            LOG_WARNING(QStringLiteral("upload failed in transfer:localPath=%1").arg(filePath));
            item->setError(UploadFileInfoItem::kNetworkError);
            emit oneTaskFailed(item);
            reportColumnsChanged(ColBar, ColButton);
        } else {
            setItemProgress(item, ratio);
        }
        // Leaves after the first match. The signals above may lead a slot to change the list, and
        // the loop must not go on with its iterators after that.
        return;
    }
}

// The one place where a row becomes finished. A repeated value is ignored, so a second report of
// 100 does not send the finish signals again.
void FileSystemUploadTableModel::setItemProgress(UploadFileInfoItem *item, int value)
{
    if (!item || value == item->progress())
        return;
    item->setProgress(value);
    if (value == 100) {
        LOG_INFO(QStringLiteral("item->localPath()=%1").arg(item->localPath()));
        // Set before the signals, because allValidAndFinished reads it. The single file is
        // announced before the whole list: the class upload widget moves the path to its awaited
        // files on the first signal and checks whether it is idle on the second.
        item->setFinished(true);
        emit oneTaskFinished(item);
        if (allValidAndFinished())
            emit allTaskFinished();
    }
    // The bar and the button follow the percent too.
    reportColumnsChanged(ColBar, ColButton);
}

void FileSystemUploadTableModel::remove(int row)
{
    UploadFileInfoItem *item = itemAt(row);
    if (!item)
        return;
    beginResetModel();
    bool removed = true;
    // A true result is treated as a failed cancel, and the row then stays. Invalid rows are
    // removed without asking the uploader.
    if (item->isVaild() && FileSystemUploader::cancelUpload(item->localPath())) {
        LOG_ERROR(QStringLiteral("cancel upload failed :") + item->localPath());
        removed = false;
    }
    if (removed) {
        // Copied because the signal below needs the path after the item is deleted.
        const QString netPath = item->netPath();
        m_items.removeAt(row);
        delete item;
        // Every removal is told, so that whoever waits for the file stops waiting.
        emit oneTaskRemoved(netPath);
        emit sigItemListChanged(m_items.size());
    }
    endResetModel();
    // Checked only after the reset has ended, so listeners see a consistent model. Taking away the
    // one failed row of an otherwise finished list, or the last row, completes it here. The
    // removal has been announced by then, so nobody still waits for that path.
    if (removed && allValidAndFinished())
        emit allTaskFinished();
}

// Clears the row's state and runs the server check from the start, MD5 included, since the file
// may have changed. The row keeps its place, so a data change is enough and no reset is needed.
void FileSystemUploadTableModel::retry(int row)
{
    UploadFileInfoItem *item = itemAt(row);
    if (!item)
        return;
    item->reset(item->localPath());
    ensureNeedUpload(item);
    reportColumnsChanged(ColBar, ColButton);
}

// Checks still under way are not withdrawn; their replies end at the failed lookup by path in
// onUploadFileReply.
void FileSystemUploadTableModel::clear()
{
    beginResetModel();
    qDeleteAll(m_items);
    m_items.clear();
    endResetModel();
}

} // namespace KX
