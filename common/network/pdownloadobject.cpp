/*
 * Drives one download as a state machine: start() sends a HEAD, its answer fixes the size and the
 * chunk layout, and chunk requests then run side by side until nothing is missing. Results come
 * back through doRequestFinished(), which matches them by uuid and ignores those it no longer
 * waits for. The layout, the missing ranges and the side files belong to m_config, while this
 * object keeps the status and the running requests. Each finished chunk makes room for the next,
 * so the download is carried forward by its own results. Once an end state is reached, late
 * results change nothing.
 */
#include "pdownloadobject.h"

#include "pdownloadrequestaction.h"
#include "wyxlog.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>

namespace {

// Header names are case-insensitive; the exact spelling is tried first.
QByteArray headerValue(const QHash<QByteArray, QByteArray> &headers, const QByteArray &name)
{
    auto it = headers.constFind(name);
    if (it != headers.constEnd())
        return it.value();
    for (it = headers.constBegin(); it != headers.constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return QByteArray();
}

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Tells a header sent with an empty value from one that was not sent, which headerValue() answers
// with the same empty result.
bool isHeaderPresent(const QHash<QByteArray, QByteArray> &headers, const QByteArray &name)
{
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// The config reads an existing progress record here, but nothing is requested before start(). An
// empty path is accepted at this point and reported by start().
PDownloadObject::PDownloadObject(const QString &filePath, const QString &url, QObject *parent)
    : PRequester(parent), m_config(std::make_unique<PDownloadConfig>(filePath)), m_url(url), m_filePath(filePath)
{
}

// Uses stopRequests() and not cancel(), so destruction does not announce a state change.
PDownloadObject::~PDownloadObject()
{
    // Requests still running would otherwise go on for an owner that is gone.
    stopRequests();
}

bool PDownloadObject::isEnded() const
{
    return m_status == STATUS_CANCELED || m_status == STATUS_ERROR || m_status == STATUS_FINISHED;
}

// Works once per object: no path leads back to STATUS_IDLE, so retrying after an error or a cancel
// takes a new object, which can resume from the side files.
void PDownloadObject::start()
{
    if (m_status != STATUS_IDLE) {
        LOG_WARNING(QStringLiteral("download is started already:status=%1,url=%2").arg(m_status).arg(m_url));
        return;
    }
    if (m_url.isEmpty()) {
        reportError(QStringLiteral("url is empty"));
        return;
    }
    if (m_filePath.isEmpty()) {
        reportError(QStringLiteral("filePath is empty"));
        return;
    }
    setStatus(STATUS_HEAD);
}

// Ends in STATUS_ERROR, where fail() ends in STATUS_CANCELED. The requests are stopped before the
// status changes, so a slot on the signal finds none registered. The side files are left in place.
void PDownloadObject::reportError(const QString &error)
{
    LOG_WARNING(QStringLiteral("download is error:error=%1,url=%2").arg(error, WYX::urlForLog(m_url)));
    stopRequests();
    setStatus(STATUS_ERROR);
}

// Used for failed requests and bad chunks. It goes through cancel(), so the owner sees
// STATUS_CANCELED, and a call on an ended object only logs.
void PDownloadObject::fail(const QString &reason)
{
    LOG_WARNING(QStringLiteral("download is canceled:reason=%1,url=%2").arg(reason, WYX::urlForLog(m_url)));
    cancel();
}

// Also works on an object not yet started; start() then refuses to run, as the status is no longer
// idle.
void PDownloadObject::cancel()
{
    WYX_AUTO_TIMER();
    if (isEnded())
        return;
    stopRequests();
    setStatus(STATUS_CANCELED);
}

void PDownloadObject::stopRequests()
{
    // Taken out first: a stopped request reports back at once, and must find nothing to do.
    const QList<QUuid> parts = m_partRequests.keys();
    const QUuid head = m_headUuid;
    m_partRequests.clear();
    m_headUuid = QUuid();
    if (!head.isNull())
        stopReqeust(head);
    for (const QUuid &uuid : parts)
        stopReqeust(uuid);
}

// A repeated status returns early, which lets requestPartial() set STATUS_DOWNLOADING after every
// chunk while the signal goes out once. The new status is stored before the signal, so a slot
// calling status() already reads it.
void PDownloadObject::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit sigStateUpdated(status);
    if (status == STATUS_HEAD) {
        m_headUuid = startRequest(new PDownloadRequestAction(m_url)).uuid;
    } else if (status == STATUS_FINISHED) {
        // The record only serves resuming, and the file now stands under its final name.
        const QString iniFilePath = m_config->cfgFilePath();
        if (QFileInfo::exists(iniFilePath)) {
            const bool removed = QFile::remove(iniFilePath);
            LOG_INFO(QStringLiteral("remvoeOk=%1,iniFilePath=%2").arg(boolText(removed), iniFilePath));
        }
    }
}

void PDownloadObject::doRequestFinished(bool ok, const PRequesDefines::Data &data)
{
    if (isEnded())
        return;
    const QUuid uuid = data.requestInfo.id.uuid;
    // m_headUuid is null once the HEAD is answered, so the null test keeps a result with a null
    // uuid from passing as the HEAD.
    const bool isHead = !m_headUuid.isNull() && uuid == m_headUuid;
    if (!isHead && !m_partRequests.contains(uuid))
        return;  // a request stopped by this object, or one it no longer waits for
    if (!ok) {
        // Only an HTTP error status is kept. A lost connection leaves 0, which is how the owner
        // tells it from a 404.
        if (data.statusCode >= 400)
            m_failedHttpStatus = data.statusCode;
        fail(QStringLiteral("request failed,netCode=%1,statusCode=%2,action=%3")
                 .arg(data.netCode)
                 .arg(data.statusCode)
                 .arg(data.actionName));
        return;
    }
    if (isHead)
        onHeadFinished(data);
    else
        onPartFinished(data);
}

void PDownloadObject::onHeadFinished(const PRequesDefines::Data &data)
{
    // Cleared first, so that a reportError() below does not try to stop a request that has already
    // finished.
    m_headUuid = QUuid();
    // A redirect or any other answer carries no size of the file itself.
    if (data.statusCode != 200) {
        if (data.statusCode >= 400)
            m_failedHttpStatus = data.statusCode;
        reportError(QStringLiteral("HEAD answered %1").arg(data.statusCode));
        return;
    }
    const QByteArray lengthText = headerValue(data.rawHeaderMap, "Content-Length").trimmed();
    // A missing header gives empty text, which fails to parse as well. A length of "0" does parse
    // and is handled below as an empty file.
    bool numeric = false;
    const quint64 fileSize = lengthText.toULongLong(&numeric);
    LOG_INFO(QStringLiteral("fileSize=%1").arg(fileSize));
    // Without a size the chunks cannot be laid out; waiting would never end.
    if (!numeric) {
        LOG_INFO(QStringLiteral("needRequestAll=%1").arg(boolText(true)));
        reportError(QStringLiteral("no usable Content-Length,statusCode=%1").arg(data.statusCode));
        return;
    }

    // A target that already has the announced size counts as downloaded, and no chunk is
    // requested.
    const QFileInfo target(m_filePath);
    if (target.exists() && target.isFile() && quint64(target.size()) == fileSize) {
        LOG_INFO(QStringLiteral("needRequestAll=%1").arg(boolText(false)));
        setStatus(STATUS_FINISHED);
        return;
    }
    if (fileSize == 0) {
        // An empty file has no chunk to fetch: it is complete as soon as it exists.
        QFile empty(m_filePath);
        const bool created = empty.open(QIODevice::WriteOnly | QIODevice::Truncate);
        empty.close();
        // Side files left by an earlier, longer version would otherwise remain, since prepare() is
        // not reached on this path.
        QFile::remove(m_config->tempFilePath());
        QFile::remove(m_config->cfgFilePath());
        LOG_INFO(QStringLiteral("needRequestAll=%1").arg(boolText(false)));
        if (created)
            setStatus(STATUS_FINISHED);
        else
            reportError(QStringLiteral("can not create file,filePath=%1").arg(m_filePath));
        return;
    }

    // A fresh start writes the whole size at once: refuse it before filling the disk.
    const QFileInfo temp(m_config->tempFilePath());
    // A temporary file of the full size already occupies its space, so resuming 10 GiB with 1 GiB
    // free is allowed. If the volume cannot be queried, the check is passed over.
    if (!(temp.exists() && quint64(temp.size()) == fileSize)) {
        const QStorageInfo storage(target.absolutePath());
        if (storage.isValid() && storage.bytesAvailable() >= 0 && quint64(storage.bytesAvailable()) < fileSize) {
            reportError(QStringLiteral("not enough disk space,fileSize=%1,available=%2")
                            .arg(fileSize)
                            .arg(storage.bytesAvailable()));
            return;
        }
    }

    const QByteArray timestamp = headerValue(data.rawHeaderMap, "Last-Modified");
    // Without Last-Modified the stamp is empty. An empty stamp matches an empty one in the record,
    // so the size then decides about resuming.
    m_config->prepare(m_filePath, fileSize, isHeaderPresent(data.rawHeaderMap, "Last-Modified") ? timestamp
                                                                                                  : QByteArray());
    // prepare() returns no result, so its outcome is read from the config. A temporary file that
    // could not be created at full size shows up as isValid() being false.
    if (m_config->isFinished()) {
        // Every chunk was written before; only the rename was left.
        LOG_INFO(QStringLiteral("needRequestAll=%1").arg(boolText(false)));
        if (m_config->complete())
            setStatus(STATUS_FINISHED);
        else
            reportError(QStringLiteral("can not complete,filePath=%1").arg(m_filePath));
    } else if (m_config->isValid()) {
        LOG_INFO(QStringLiteral("needRequestAll=%1").arg(boolText(false)));
        requestPartial();
    } else {
        LOG_INFO(QStringLiteral("needRequestAll=%1").arg(boolText(true)));
        reportError(QStringLiteral("can not prepare temp file,tempFilePath=%1").arg(m_config->tempFilePath()));
    }
}

// Returns an empty string when the answer fits the chunk, else the reason. The range is inclusive,
// and the last chunk takes the remainder: a file of 2500000 bytes has two chunks, and index 1 must
// answer "bytes 1048576-2499999/2500000" with 1451424 bytes.
QString PDownloadObject::checkPart(const PRequesDefines::Data &data, quint64 index) const
{
    bool ok = false;
    const quint64 begin = m_config->chunkOffset(index, ok);
    const quint64 length = m_config->chunkLength(index);
    const quint64 end = begin + length - 1;
    // A server that ignores Range answers 200 with the whole file: never written as a chunk.
    if (data.statusCode != 206)
        return QStringLiteral("chunk answered %1 instead of 206").arg(data.statusCode);
    static const QRegularExpression rangeForm(QStringLiteral("^bytes\\s+(\\d+)-(\\d+)/(\\d+|\\*)$"));
    const QString contentRange =
        QString::fromLatin1(headerValue(data.rawHeaderMap, "Content-Range").trimmed());
    const QRegularExpressionMatch m = rangeForm.match(contentRange);
    if (!m.hasMatch())
        return QStringLiteral("chunk without a usable Content-Range:%1").arg(contentRange);
    // A server may send "*" for a total it does not know; begin and end must still match exactly.
    const bool totalKnown = m.captured(3) != QLatin1String("*");
    if (m.captured(1).toULongLong() != begin || m.captured(2).toULongLong() != end
        || (totalKnown && m.captured(3).toULongLong() != m_config->fileSize())) {
        return QStringLiteral("chunk range %1 instead of %2-%3/%4")
            .arg(contentRange)
            .arg(begin)
            .arg(end)
            .arg(m_config->fileSize());
    }
    const qint64 received = PDownloadRequestAction::bodySize(data);
    if (received < 0 || quint64(received) != length)
        return QStringLiteral("chunk of %1 bytes instead of %2").arg(received).arg(length);
    return QString();
}

void PDownloadObject::onPartFinished(const PRequesDefines::Data &data)
{
    const QUuid uuid = data.requestInfo.id.uuid;
    // Taking the entry out frees its place for requestPartial() and keeps a later stopRequests()
    // away from a finished request.
    const int index = m_partRequests.take(uuid);
    const QString wrong = checkPart(data, quint64(index));
    if (!wrong.isEmpty()) {
        m_config->releaseIndex(quint64(index));
        fail(wrong);
        return;
    }
    // The bytes are in the temporary file already; a record that still holds them writes them.
    const qint64 written = data.reply_array.isEmpty()
        ? m_config->chunkWritten(quint64(index), PDownloadRequestAction::bodySize(data))
        : m_config->write(quint64(index), data.reply_array);
    // write() returns -1 without releasing the index when the temporary file cannot be opened, so
    // it is released here.
    if (written < 0) {
        m_config->releaseIndex(quint64(index));
        fail(QStringLiteral("chunk not written,index=%1,tempFilePath=%2").arg(index).arg(m_config->tempFilePath()));
        return;
    }
    emit sigProcessUpdated(m_config->downloadSize(), m_config->fileSize());
    if (isEnded())
        return;  // the owner cancelled from the progress report
    // For the last chunk the config has already renamed the temporary file. isFinished() still
    // holds, because isValid() looks for that file only while ranges are missing.
    if (m_config->isFinished())
        setStatus(STATUS_FINISHED);
    else
        requestPartial();
}

// Fills the free places: up to four requests after the HEAD, then usually one per finished chunk.
// The actions share one open file, which works because each write seeks to its own position first.
void PDownloadObject::requestPartial()
{
    setStatus(STATUS_DOWNLOADING);
    const std::shared_ptr<QFile> temp = m_config->tempFile();
    if (!temp) {
        fail(QStringLiteral("temp file not opened,tempFilePath=%1").arg(m_config->tempFilePath()));
        return;
    }
    while (m_partRequests.size() < kMaxParallel) {
        bool ok = false;
        const quint64 index = m_config->nextFreeIndex(ok);
        if (!ok)
            break;
        const quint64 length = m_config->chunkLength(index);
        if (length == 0)
            break;
        const quint64 offset = m_config->chunkOffset(index, ok);
        if (!ok)
            break;
        // The end of a Range is inclusive, hence the -1.
        auto *action = new PDownloadRequestAction(m_url, qint64(offset), qint64(offset + length - 1));
        action->setTarget(temp);
        const QUuid uuid = startRequest(action).uuid;
        // The uuid is known only once startRequest() returns. A result delivered before this
        // insert would be dropped as unknown.
        m_partRequests.insert(uuid, int(index));
        LOG_DEBUG(QStringLiteral("size=%1,pos=%2,index=%3,uuid=%4").arg(length).arg(offset).arg(index).arg(uuid.toString()));
    }
    // With no request running, no result would come to move the download on, and it would stay in
    // STATUS_DOWNLOADING.
    if (m_partRequests.isEmpty() && !m_config->isFinished())
        fail(QStringLiteral("no chunk left to request,missing=%1").arg(m_config->rangeData().toString()));
}
