#pragma once

#include "pwyxbaserequestaction.h"

// The user's account and organisations, under "user/".
class PUserRequestAction : public PWyxBaseRequestAction
{
    Q_OBJECT
public:
    enum Type {
        TYPE_PHOTO_UPLOAD = 1,
        TYPE_UPDATE = 2,
        TYPE_BATCH_QUERY = 3,
        TYPE_ORG_LIST = 4,
        TYPE_ORG_UPDATE = 5,
    };

    explicit PUserRequestAction(int funType, QObject *parent = nullptr);

    // The image's bytes are sent as they are; fileKey goes into the "X-Key-Filekey" header.
    static PUserRequestAction *createPhotoUpload(const QByteArray &imageBytes, const QString &fileKey);
    static PUserRequestAction *createUpdate(const QString &nick_name);
    static PUserRequestAction *createBatchQuery(const QList<quint32> &uids);
    static PUserRequestAction *createOrgList();
    static PUserRequestAction *createOrgUpdate(int org_id);

    int httpType() const override;
    QByteArray postData() override;
    QString apiPath() override;
    void extraHeaders(QNetworkRequest &request) override;

    QByteArray m_photo;
    QString m_fileKey;
    QString m_nickName;
    QList<quint32> m_uids;
    int m_orgId = 0;
};
