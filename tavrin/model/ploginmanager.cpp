/*
 * Sends the account requests and folds their replies into one record, m_info. The id member that a
 * request operation hands to sendRequest() or sendListedRequest() is what the reply's id is
 * compared with later. On success doRequestFinishedOk() uses that id to choose which part of
 * m_info changes, then emits sigLoginUserOk, so receivers already read the new data through
 * getInfo(). A keep-alive reply is recognised in parseRequestFinished() instead, because it may
 * renew the session token both in memory and in the stored settings. Load the organisation list
 * before changing organisation, since the new name is looked up there.
 */
#include "ploginmanager.h"

#include "globalconfig.h"
#include "http_wyx/wyxhttpaccount.h"
#include "http_wyx/wyxhttpjson.h"
#include "http_wyx/wyxhttprequest.h"
#include "pauthrequestaction.h"
#include "pjsonutils.h"
#include "psignalmiddleware.h"
#include "puserrequestaction.h"
#include "wyxlog.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace {
// The 16 digest bytes become 32 lower-case hex digits. Passwords and avatar keys share this form,
// so a change here alters both.
QString md5Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// The reply's own object is never logged: a sign-in reply holds the session token.
bool hasKey(const QJsonObject &obj, const QString &key)
{
    if (obj.contains(key))
        return true;
    LOG_INFO(QStringLiteral("json has no key=%1").arg(key));
    return false;
}

// Reads back what was sent, for replies that only confirm a change without repeating the new
// value.
QJsonObject sentBody(const PRequesDefines::Data &data)
{
    return PJsonUtils::parseFromByteArray(data.requestInfo.post_array).object();
}
} // namespace

PLoginManager::PLoginManager(QObject *parent)
{
    setParent(parent);
}

// A hash passed with isHashed false would be hashed a second time, and the service would get a
// different text from the one it expects.
QUuid PLoginManager::loginByPassword(const QString &phone, const QString &password, bool isHashed)
{
    WYXHttp::ReqLoginPwd req;
    req.phone = phone;
    req.pwd = isHashed ? password : hashPassword(password);
    return sendRequest(PAuthRequestAction::createLoginPwd(req), m_pwdLoginUuid);
}

QUuid PLoginManager::loginByVerifyCode(const QString &phone, const QString &code)
{
    WYXHttp::ReqLoginMsg req;
    req.phone = phone;
    req.code = code;
    return sendRequest(PAuthRequestAction::createLoginMsg(req), m_msgLoginUuid);
}

QUuid PLoginManager::loginByToken(const QString &phone, const QString &token)
{
    WYXHttp::ReqLoginToken req;
    req.phone = phone;
    req.token = token;
    return sendRequest(PAuthRequestAction::createLoginToken(req), m_tokenLoginUuid);
}

// Takes the plain password and hashes it here, so a stored hash must not be passed in.
QUuid PLoginManager::resetPassword(const QString &phone, const QString &code, const QString &newPassword)
{
    WYXHttp::ReqResetPwd req;
    req.phone = phone;
    req.code = code;
    req.pwd = hashPassword(newPassword);
    return sendRequest(PAuthRequestAction::createResetPwd(req), m_resetPwdUuid);
}

// The purpose travels as decimal text, for example CODE_FOR_RESET_PASSWORD as "1". The ids go into
// a list because several code requests may be under way together.
QUuid PLoginManager::requestVerifyCode(const QString &phone, int purpose)
{
    WYXHttp::ReqMsgCode req;
    req.phone = phone;
    req.biz_type = QString::number(purpose);
    return sendListedRequest(PAuthRequestAction::createMsgCode(req), m_verifyCodeUuids);
}

QUuid PLoginManager::requestKeepAlive()
{
    return sendListedRequest(PAuthRequestAction::createKeepalive(), m_keepAliveUuids);
}

QUuid PLoginManager::uploadAvatar(const QString &filePath, const QByteArray &imageData)
{
    return sendRequest(PUserRequestAction::createPhotoUpload(imageData, avatarFileKey(filePath, imageData)),
                       m_avatarUuid);
}

QUuid PLoginManager::requestUpdateNickName(const QString &nickName)
{
    return sendRequest(PUserRequestAction::createUpdate(nickName), m_nickNameUuid);
}

QUuid PLoginManager::requestOrgList() { return sendRequest(PUserRequestAction::createOrgList(), m_orgListUuid); }

// m_info keeps the old organisation until the reply arrives; doRequestFinishedOk() then makes the
// switch.
QUuid PLoginManager::requestChangeOrg(int orgId)
{
    return sendRequest(PUserRequestAction::createOrgUpdate(orgId), m_orgChangeUuid);
}

// The id decides which reader runs. A reply whose id matches no branch changes nothing in m_info
// but is still reported with the value 0.
void PLoginManager::doRequestFinishedOk(const PRequesDefines::Data &data, const QJsonObject &object)
{
    const QUuid &id = data.requestInfo.id.uuid;
    QVariant value(0);
    if (id == m_pwdLoginUuid || id == m_msgLoginUuid || id == m_tokenLoginUuid) {
        updateLoginInfo(object);
    } else if (id == m_resetPwdUuid) {
        // Nothing to keep: the user signs in with the new password.
    } else if (m_verifyCodeUuids.contains(id)) {
        // The one reply that gives receivers a value: the number in cd_secs, or 0 when the key is
        // missing.
        value = object.value(QStringLiteral("cd_secs")).toInt();
        m_verifyCodeUuids.removeAll(id);
    } else if (id == m_avatarUuid) {
        m_info.photo_url = PJsonUtils::getJsonValue(object, QStringLiteral("photo_url"), true).toString();
    } else if (id == m_nickNameUuid) {
        // The reply does not repeat the name: the one that was sent is now the user's.
        m_info.nick_name = sentBody(data).value(QStringLiteral("nick_name")).toString();
    } else if (id == m_orgListUuid) {
        updateOrgList(object);
    } else if (id == m_orgChangeUuid) {
        const int orgId = sentBody(data).value(QStringLiteral("org_id")).toInt();
        // Choosing the organisation that is already current raises no change signal, though
        // sigLoginUserOk still follows.
        if (orgId != m_info.org_id) {
            updateDefaultOrgInfo(orgId);
            emit PSignalMiddleware::getInstance()->sigPublicSignal(PSignalMiddleware::SIG_ORGANIZATION_CHANGED,
                                                                   QVariant());
        }
    }
    emit sigLoginUserOk(id, value);
}

void PLoginManager::doRequestFinishedError(const QUuid &uuid, int code, const QString &msg)
{
    emit sigLoginUserError(uuid, code, msg);
}

// Handles successful keep-alives itself and leaves failed ones, like other replies, to the base
// class.
QVariant PLoginManager::parseRequestFinished(const PWyxBaseRequest::ReplayData &data)
{
    if (!data.ok || !m_keepAliveUuids.contains(data.replayData.requestInfo.id.uuid))
        return PWyxBaseRequest::parseRequestFinished(data);

    const WYXHttp::RspKeepliveInfo info = WYXHttp::RspKeepliveInfo::fromJson(data.baseData.data);
    // An empty or unchanged token means there is nothing to renew. Otherwise memory and store are
    // both updated before the signal, so that its receivers read the new token.
    if (!info.token.isEmpty() && info.token != m_info.token) {
        LOG_DEBUG(QStringLiteral("keepalive:session token renewed"));
        m_info.token = info.token;
        storeToken(info.token);
        emit PSignalMiddleware::getInstance()->sigPublicSignal(PSignalMiddleware::SIG_TOKEN_RENEWED, QVariant());
    }
    return QVariant::fromValue(info);
}

// Merges key by key: a reply with just uid and token leaves the nick name and the rest as they
// were. The organisation list is not touched here.
void PLoginManager::updateLoginInfo(const QJsonObject &obj)
{
    using namespace WYXHttp::Json;
    const QString kUid = QStringLiteral("uid"), kPhone = QStringLiteral("phone"), kToken = QStringLiteral("token"),
                  kPhoto = QStringLiteral("photo_url"), kNick = QStringLiteral("nick_name"),
                  kMonitor = QStringLiteral("monitor"), kOrgId = QStringLiteral("org_id"),
                  kOrgName = QStringLiteral("org_name"), kTrial = QStringLiteral("trial_course_status");
    if (hasKey(obj, kUid))
        m_info.uid = int32(obj, kUid);
    if (hasKey(obj, kPhone))
        m_info.phone = text(obj, kPhone);
    if (hasKey(obj, kToken))
        m_info.token = text(obj, kToken);
    if (hasKey(obj, kPhoto))
        m_info.photo_url = text(obj, kPhoto);
    if (hasKey(obj, kNick))
        m_info.nick_name = text(obj, kNick);
    if (hasKey(obj, kMonitor))
        m_info.monitor = int32(obj, kMonitor);
    if (hasKey(obj, kOrgId))
        m_info.org_id = int32(obj, kOrgId);
    if (hasKey(obj, kOrgName))
        m_info.org_name = text(obj, kOrgName);
    if (hasKey(obj, kTrial))
        m_info.trial_course_status = int32(obj, kTrial);
}

// Replaces the whole list, so a reply without org_list empties it. An element with missing keys is
// still appended, because ok is not consulted.
void PLoginManager::updateOrgList(const QJsonObject &obj)
{
    m_info.org_list.clear();
    const QJsonArray orgList = obj.value(QStringLiteral("org_list")).toArray();
    LOG_DEBUG(QStringLiteral("orgList.count()=%1").arg(orgList.count()));
    for (const QJsonValue &element : orgList) {
        OrgInfo info;
        bool ok = true;
        parseOrgInfo(element.toObject(), info, ok);
        m_info.org_list.append(info);
    }
}

void PLoginManager::updateDefaultOrgInfo(int orgId)
{
    m_info.org_id = orgId;
    // Cleared first so that the old name cannot stay beside the new id. If the id is not in
    // org_list, the name remains empty.
    m_info.org_name.clear();
    for (const OrgInfo &org : qAsConst(m_info.org_list)) {
        if (org.org_id == orgId) {
            m_info.org_name = org.org_name;
            break;
        }
    }
    LOG_DEBUG(QStringLiteral("m_info.org_id=%1").arg(m_info.org_id) + QLatin1Char(',')
              + QStringLiteral("m_info.org_name=%1").arg(m_info.org_name));
}

// ok turns false when either key is missing, yet info is still filled as far as the object allows.
void PLoginManager::parseOrgInfo(const QJsonObject &obj, OrgInfo &info, bool &ok)
{
    using namespace WYXHttp::Json;
    ok = true;
    const QString text = QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact));
    for (const QString &key : {QStringLiteral("org_id"), QStringLiteral("org_name")}) {
        if (!obj.contains(key)) {
            ok = false;
            LOG_INFO(QStringLiteral("json has no key=%1").arg(key) + QLatin1Char(':')
                     + QStringLiteral("jsonObj=%1").arg(text));
        }
    }
    // An element without an id keeps -1, an id no organisation has.
    if (obj.contains(QStringLiteral("org_id")))
        info.org_id = int32(obj, QStringLiteral("org_id"));
    // Spelled out in full because the local variable text hides the function of that name.
    info.org_name = WYXHttp::Json::text(obj, QStringLiteral("org_name"));
}

// The encoding is part of the result: "é" is one byte in Latin-1 but two in UTF-8, so changing it
// would give such passwords another hash.
QString PLoginManager::hashPassword(const QString &password) { return md5Hex(password.toLatin1()); }

// The key follows the image content, so the same bytes with the same suffix give the same key.
// "me.old.PNG" ends in ".PNG": the suffix starts after the last dot and keeps its case. A file
// without a suffix leaves a trailing dot.
QString PLoginManager::avatarFileKey(const QString &filePath, const QByteArray &imageData)
{
    return QStringLiteral("avatar_") + md5Hex(imageData) + QLatin1Char('.') + QFileInfo(filePath).suffix();
}

// XOR undoes itself: 0x41 with key byte 0x31 gives 0x70, and 0x70 with 0x31 gives 0x41 again. A
// short key repeats, so with 3 key bytes the data bytes 0 to 4 use key bytes 0, 1, 2, 0, 1.
QByteArray PLoginManager::xorBytes(const QByteArray &key, const QByteArray &data)
{
    // An empty key would make the index below a remainder by zero.
    if (key.isEmpty() || data.isEmpty())
        return QByteArray();
    QByteArray result(data.size(), Qt::Uninitialized);
    for (int i = 0; i < data.size(); ++i)
        result[i] = static_cast<char>(data.at(i) ^ key.at(i % key.size()));
    return result;
}

QString PLoginManager::storedToken()
{
    QString token;
    KX::GlobalConfig::GetInstance().GetToken(token);
    return token;
}

void PLoginManager::storeToken(const QString &token) { KX::GlobalConfig::GetInstance().SetToken(token); }

void PLoginManager::handleManualSignInFailure(const QString &account, int code)
{
    if (code == kNetErrorCode) {
        LOG_INFO(QStringLiteral("sign-in failed:code=%1,stored sign-in kept").arg(code));
        return;
    }
    LOG_INFO(QStringLiteral("sign-in failed:code=%1,stored sign-in cleared").arg(code));
    // The account is written back, so the user need not type it again; the password beside it is
    // emptied.
    KX::GlobalConfig::GetInstance().SetLoginInfo(account, QByteArray(), 0);
    storeToken(QString());
}
