/*
 * Describes the user calls as one action class whose funType selects path, body and extra header.
 * A factory stores the arguments in the fields its type needs, and the base class later asks for
 * them through the overridden methods. The type and the filled fields therefore have to match,
 * which the factories ensure.
 */
#include "puserrequestaction.h"

PUserRequestAction::PUserRequestAction(int funType, QObject *parent) : PWyxBaseRequestAction(funType, parent) {}

PUserRequestAction *PUserRequestAction::createPhotoUpload(const QByteArray &imageBytes, const QString &fileKey)
{
    // Created without a parent, so no QObject parent will delete it.
    auto *action = new PUserRequestAction(TYPE_PHOTO_UPLOAD);
    action->m_photo = imageBytes;
    action->m_fileKey = fileKey;
    return action;
}

PUserRequestAction *PUserRequestAction::createUpdate(const QString &nick_name)
{
    auto *action = new PUserRequestAction(TYPE_UPDATE);
    action->m_nickName = nick_name;
    return action;
}

PUserRequestAction *PUserRequestAction::createBatchQuery(const QList<quint32> &uids)
{
    auto *action = new PUserRequestAction(TYPE_BATCH_QUERY);
    action->m_uids = uids;
    return action;
}

PUserRequestAction *PUserRequestAction::createOrgList() { return new PUserRequestAction(TYPE_ORG_LIST); }

PUserRequestAction *PUserRequestAction::createOrgUpdate(int org_id)
{
    auto *action = new PUserRequestAction(TYPE_ORG_UPDATE);
    action->m_orgId = org_id;
    return action;
}

int PUserRequestAction::httpType() const { return PRequesDefines::HTTP_POST; }

QByteArray PUserRequestAction::postData()
{
    QJsonObject body;
    switch (m_data.requestInfo.id.funType) {
    case TYPE_PHOTO_UPLOAD:
        // Returns the image directly, so it never passes through jsonBody().
        return m_photo;
    case TYPE_UPDATE:
        body.insert(QStringLiteral("nick_name"), m_nickName);
        break;
    case TYPE_BATCH_QUERY:
        body.insert(QStringLiteral("uids"), uidArray(m_uids));
        break;
    case TYPE_ORG_UPDATE:
        body.insert(QStringLiteral("org_id"), m_orgId);
        break;
    // TYPE_ORG_LIST has no parameters and lands here, so its body is an empty JSON object.
    default:
        break;
    }
    return jsonBody(body);
}

QString PUserRequestAction::apiPath()
{
    const char *path = nullptr;
    switch (m_data.requestInfo.id.funType) {
    case TYPE_PHOTO_UPLOAD: path = "photo/upload"; break;
    case TYPE_UPDATE: path = "update"; break;
    case TYPE_BATCH_QUERY: path = "batch/query"; break;
    case TYPE_ORG_LIST: path = "org/list"; break;
    case TYPE_ORG_UPDATE: path = "org/update"; break;
    // An empty path makes requestUrl() return the bare base URL.
    default: return QString();
    }
    return QStringLiteral("user/") + QLatin1String(path);
}

void PUserRequestAction::extraHeaders(QNetworkRequest &request)
{
    // Called at the end of the base class's buildRequest(); the other types add nothing to the
    // common headers.
    if (m_data.requestInfo.id.funType == TYPE_PHOTO_UPLOAD)
        request.setRawHeader("X-Key-Filekey", m_fileKey.toUtf8());
}
