/*
 * Declares the action for signing in, resetting a password, asking for a code and keeping a
 * session alive, with one create function per request type.
 */
#pragma once

#include "http_wyx/wyxhttprequest.h"
#include "pwyxbaserequestaction.h"

// Sign-in and session requests, under "user/auth/".
class PAuthRequestAction : public PWyxBaseRequestAction
{
    Q_OBJECT
public:
    // A number has meaning only together with its class: 1 is the password login here but the
    // event report in PClientRequestAction.
    enum Type {
        TYPE_LOGIN_PWD = 1,
        TYPE_LOGIN_MSG = 2,
        TYPE_LOGIN_TOKEN = 3,
        TYPE_RESET_PWD = 4,
        TYPE_MSG_CODE = 5,
        TYPE_KEEPALIVE = 6,
    };

    // Sets the type only; the create functions also fill the record.
    explicit PAuthRequestAction(int funType, QObject *parent = nullptr);

    static PAuthRequestAction *createLoginPwd(const WYXHttp::ReqLoginPwd &req);
    static PAuthRequestAction *createLoginMsg(const WYXHttp::ReqLoginMsg &req);
    static PAuthRequestAction *createLoginToken(const WYXHttp::ReqLoginToken &req);
    static PAuthRequestAction *createResetPwd(const WYXHttp::ReqResetPwd &req);
    static PAuthRequestAction *createMsgCode(const WYXHttp::ReqMsgCode &req);
    static PAuthRequestAction *createKeepalive();

    int httpType() const override;
    QByteArray postData() override;
    QString apiPath() override;

    // At most one of these records is filled by a create function, the one that postData() reads
    // for the type.
    WYXHttp::ReqLoginPwd m_loginPwd;
    WYXHttp::ReqLoginMsg m_loginMsg;
    WYXHttp::ReqLoginToken m_loginToken;
    WYXHttp::ReqResetPwd m_resetPwd;
    WYXHttp::ReqMsgCode m_msgCode;
};
