#pragma once

#include "psingleton.h"
#include "pwyxbaserequest.h"

#include <QString>
#include <QUuid>

// The signed-in user's session data and the session requests.
class PLoginManager : public PWyxBaseRequest, public PSingleton<PLoginManager>
{
    Q_OBJECT
public:
    struct LoginInfo
    {
        quint32 uid = 0;
        QString phone;
        QString token;
        QString nick_name;
        int org_id = -1;
    };

    PLoginManager();

    LoginInfo getInfo() const { return m_info; }
    void setInfo(const LoginInfo &info) { m_info = info; }

    // Starts a "user/auth/keepalive" request; its result carries a WYXHttp::RspKeepliveInfo.
    QUuid requestKeepAlive();

protected:
    void doRequestFinishedOk(const PRequesDefines::Data &data, const QJsonObject &object) override;
    QVariant parseRequestFinished(const PWyxBaseRequest::ReplayData &data) override;

private:
    LoginInfo m_info;
    QUuid m_keepAliveUuid;
};
