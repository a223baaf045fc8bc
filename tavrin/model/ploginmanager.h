#pragma once

#include "psingleton.h"
#include "pwyxbaserequest.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <QVariant>

// Keeper of the signed-in user's session data and sender of every account request: the three
// sign-ins, the SMS code, the password reset, the keep-alive that renews the session token, the
// organisations, the nick name and the avatar. Every reply ends in sigLoginUserOk or
// sigLoginUserError; receivers pick theirs by the id the request operation returned.
// GUI thread only.
class PLoginManager : public PWyxBaseRequest, public PSingleton<PLoginManager>
{
    Q_OBJECT
public:
    struct OrgInfo
    {
        int org_id = -1;
        QString org_name;
    };

    struct LoginInfo
    {
        int uid = 0;
        QString phone;
        QString token;
        QString photo_url;
        QString nick_name;
        int monitor = 0;
        int trial_course_status = 0; // 0: quick meetings are not offered
        int org_id = -1;
        QString org_name;
        QList<OrgInfo> org_list;
    };

    // Purposes of an SMS code.
    enum VerifyCodePurpose {
        CODE_FOR_LOGIN = 0,
        CODE_FOR_RESET_PASSWORD = 1,
    };

    explicit PLoginManager(QObject *parent = nullptr);

    LoginInfo getInfo() const { return m_info; }
    void setInfo(const LoginInfo &info) { m_info = info; }
    void setAvatarUrl(const QString &url) { m_info.photo_url = url; }

    // isHashed: password already is the lower-case hex MD5 (a stored password of that form).
    QUuid loginByPassword(const QString &phone, const QString &password, bool isHashed);
    QUuid loginByVerifyCode(const QString &phone, const QString &code);
    QUuid loginByToken(const QString &phone, const QString &token);
    QUuid resetPassword(const QString &phone, const QString &code, const QString &newPassword);
    QUuid requestVerifyCode(const QString &phone, int purpose);
    // "user/auth/keepalive"; its FinishData carries a WYXHttp::RspKeepliveInfo.
    QUuid requestKeepAlive();
    QUuid uploadAvatar(const QString &filePath, const QByteArray &imageData);
    QUuid requestUpdateNickName(const QString &nickName);
    QUuid requestOrgList();
    QUuid requestChangeOrg(int orgId);

    // Reply readers.
    void updateLoginInfo(const QJsonObject &obj);
    void updateOrgList(const QJsonObject &obj);
    void updateDefaultOrgInfo(int orgId);
    static void parseOrgInfo(const QJsonObject &obj, OrgInfo &info, bool &ok);

    // What the service gets in place of a password: the lower-case hex MD5 of its Latin-1 bytes.
    static QString hashPassword(const QString &password);
    // The file key of an avatar upload: "avatar_" + MD5 of the bytes + "." + the file's suffix.
    static QString avatarFileKey(const QString &filePath, const QByteArray &imageData);
    // Reads a password that an earlier version stored scrambled, with the account as key.
    static QByteArray xorBytes(const QByteArray &key, const QByteArray &data);

    // The stored session token, kept only in protected form in the user settings.
    static QString storedToken();
    static void storeToken(const QString &token);
    // After a manual password or SMS sign-in failed with code: forget the stored password and
    // token so that the next start does not retry them, except after a network failure, which
    // says nothing about the secrets.
    static void handleManualSignInFailure(const QString &account, int code);

signals:
    void sigLoginUserOk(QUuid id, QVariant value);
    void sigLoginUserError(QUuid id, int code, QString msg);

protected:
    void doRequestFinishedOk(const PRequesDefines::Data &data, const QJsonObject &object) override;
    void doRequestFinishedError(const QUuid &uuid, int code, const QString &msg) override;
    QVariant parseRequestFinished(const PWyxBaseRequest::ReplayData &data) override;

private:
    LoginInfo m_info;
    QUuid m_pwdLoginUuid;
    QUuid m_msgLoginUuid;
    QUuid m_tokenLoginUuid;
    QUuid m_resetPwdUuid;
    QList<QUuid> m_verifyCodeUuids;
    QList<QUuid> m_keepAliveUuids;
    QUuid m_avatarUuid;
    QUuid m_nickNameUuid;
    QUuid m_orgListUuid;
    QUuid m_orgChangeUuid;
};
