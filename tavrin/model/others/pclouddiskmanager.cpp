/*
 * Turns each cloud-disk operation into a network request and parses the replies by kind. Most
 * requests just return their id, while a folder change also records its id in m_cdId, so that
 * parseRequestFinished can recognise the answer and store the listing.
 */
#include "pclouddiskmanager.h"

#include "wyxlog.h"

namespace {
int mode(bool isPublic) { return isPublic ? 1 : 0; }
} // namespace

PCloudDiskManager::PCloudDiskManager(QObject *parent)
{
    setParent(parent);
}

QUuid PCloudDiskManager::requestChangeDir(const QString &path, bool isPublic)
{
    return sendRequest(PNetDiskRequestAction::createDirCd(path, mode(isPublic)), m_cdId);
}

QUuid PCloudDiskManager::requestCreateDir(const QString &path, bool isPublic)
{
    return startRequest(PNetDiskRequestAction::createDirCreate(path, mode(isPublic))).uuid;
}

QUuid PCloudDiskManager::requestDelete(const QList<DeleteEntry> &entries)
{
    return startRequest(PNetDiskRequestAction::createDel(entries)).uuid;
}

QUuid PCloudDiskManager::requestFileInfo(const QString &path, bool isPublic)
{
    return startRequest(PNetDiskRequestAction::createFileInfo(path, mode(isPublic))).uuid;
}

QUuid PCloudDiskManager::requestMoveFile(const QString &srcPath, const QString &destPath, bool srcPublic,
                                         bool destPublic)
{
    return startRequest(
               PNetDiskRequestAction::createFileMove(mode(srcPublic), srcPath, mode(destPublic), destPath))
        .uuid;
}

QUuid PCloudDiskManager::requestUploadFile(const QString &path, const QString &fileName, const QString &md5,
                                           qint64 fileSize, bool isPublic)
{
    return startRequest(
               PNetDiskRequestAction::createFileUpload(path, mode(isPublic), fileName, md5, fileSize, true))
        .uuid;
}

QUuid PCloudDiskManager::requestRename(const QString &id, const QString &path, bool isPublic, int fileMode)
{
    return startRequest(PNetDiskRequestAction::createRename(id, path, mode(isPublic), fileMode)).uuid;
}

// No member is cleared, so the listing and the awaited id outlive the room.
void PCloudDiskManager::uninitialize() { WYX_AUTO_TIMER(); }

QVariant PCloudDiskManager::parseRequestFinished(const PWyxBaseRequest::ReplayData &data)
{
    const PRequesDefines::Id &id = data.replayData.requestInfo.id;
    LOG_INFO(QStringLiteral("data.ok=%1,m_cdId.uuid=%2,data.replayData.requestInfo.id.uuid=%3")
                 .arg(data.ok ? QStringLiteral("true") : QStringLiteral("false"), m_cdId.toString(),
                      id.uuid.toString()));
    // A failed folder change ends here too, which leaves the previous listing in m_cdInfo.
    if (!data.ok)
        return PWyxBaseRequest::parseRequestFinished(data);

    // Matching by id rather than by type keeps a late answer to an earlier folder change from
    // replacing the listing of a newer one; such an answer ends in the default branch.
    if (id.uuid == m_cdId) {
        m_cdInfo = WYXHttp::RspCDInfo::fromJson(data.baseData.data);
        const QVariant listing = QVariant::fromValue(m_cdInfo);
        // m_cdInfo is already replaced here, so a directly connected slot that calls getCDInfo
        // gets the same listing as the signal carries.
        emit sigDataChange(m_cdId, 0, listing);
        return listing;
    }
    switch (id.funType) {
    case PNetDiskRequestAction::TYPE_FILE_UPLOAD:
        return QVariant::fromValue(WYXHttp::RspUploadInfo::fromJson(data.baseData.data));
    case PNetDiskRequestAction::TYPE_FILE_INFO:
        // The record sits one level down, under "file"; if that key is absent, fromJson receives
        // an empty object.
        return QVariant::fromValue(
            WYXHttp::FileInfo::fromJson(data.baseData.data.value(QStringLiteral("file")).toObject()));
    default:
        return PWyxBaseRequest::parseRequestFinished(data);
    }
}
