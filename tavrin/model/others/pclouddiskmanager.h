#pragma once

#include "http_wyx/wyxhttpaccount.h"
#include "pnetdiskrequestaction.h"
#include "psingleton.h"
#include "pwyxbaserequest.h"

#include <QList>
#include <QUuid>

// Sends the cloud-disk requests ("netdisk/…") and keeps the listing of the folder that the
// latest change-folder request asked for. Callers match the returned ids against
// sigRequestFinished, whose data carries the parsed answer.
class PCloudDiskManager : public PWyxBaseRequest, public PSingleton<PCloudDiskManager>
{
    Q_OBJECT
public:
    using DeleteEntry = PNetDiskRequestAction::DelItem;

    explicit PCloudDiskManager(QObject *parent = nullptr);

    QUuid requestChangeDir(const QString &path, bool isPublic);
    QUuid requestCreateDir(const QString &path, bool isPublic);
    QUuid requestDelete(const QList<DeleteEntry> &entries);
    // The answer's data is the file's WYXHttp::FileInfo.
    QUuid requestFileInfo(const QString &path, bool isPublic);
    QUuid requestMoveFile(const QString &srcPath, const QString &destPath, bool srcPublic, bool destPublic);
    // Announces an upload by its MD5; the service creates a missing target folder. The
    // answer's data is a WYXHttp::RspUploadInfo.
    QUuid requestUploadFile(const QString &path, const QString &fileName, const QString &md5, qint64 fileSize,
                            bool isPublic);
    QUuid requestRename(const QString &id, const QString &path, bool isPublic, int fileMode);

    // The listing of the last answered change-folder request.
    WYXHttp::RspCDInfo getCDInfo() const { return m_cdInfo; }

    void uninitialize() override;

signals:
    // type 0: the folder listing changed; data holds the new WYXHttp::RspCDInfo.
    void sigDataChange(const QUuid &id, int type, const QVariant &data);

protected:
    QVariant parseRequestFinished(const PWyxBaseRequest::ReplayData &data) override;

private:
    WYXHttp::RspCDInfo m_cdInfo;
    // Random at first, so that no reply matches before the first change-folder request.
    QUuid m_cdId = QUuid::createUuid();
};
