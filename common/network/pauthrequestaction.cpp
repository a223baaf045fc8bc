/*
 * Builds the sign-in and session requests. A create function makes an action with a type number
 * and copies the matching request record into it; later postData() and apiPath() switch on that
 * number to choose the body and the path. A new type therefore needs a case in both.
 */
#include "pauthrequestaction.h"

PAuthRequestAction::PAuthRequestAction(int funType, QObject *parent) : PWyxBaseRequestAction(funType, parent) {}

// The action is made without a parent, so no QObject parent will delete it. The record is copied,
// and later changes to req do not reach the request.
PAuthRequestAction *PAuthRequestAction::createLoginPwd(const WYXHttp::ReqLoginPwd &req)
{
    auto *action = new PAuthRequestAction(TYPE_LOGIN_PWD);
    action->m_loginPwd = req;
    return action;
}

PAuthRequestAction *PAuthRequestAction::createLoginMsg(const WYXHttp::ReqLoginMsg &req)
{
    auto *action = new PAuthRequestAction(TYPE_LOGIN_MSG);
    action->m_loginMsg = req;
    return action;
}

PAuthRequestAction *PAuthRequestAction::createLoginToken(const WYXHttp::ReqLoginToken &req)
{
    auto *action = new PAuthRequestAction(TYPE_LOGIN_TOKEN);
    action->m_loginToken = req;
    return action;
}

PAuthRequestAction *PAuthRequestAction::createResetPwd(const WYXHttp::ReqResetPwd &req)
{
    auto *action = new PAuthRequestAction(TYPE_RESET_PWD);
    action->m_resetPwd = req;
    return action;
}

PAuthRequestAction *PAuthRequestAction::createMsgCode(const WYXHttp::ReqMsgCode &req)
{
    auto *action = new PAuthRequestAction(TYPE_MSG_CODE);
    action->m_msgCode = req;
    return action;
}

// Carries no record: postData() reaches its default case and passes on an empty object.
PAuthRequestAction *PAuthRequestAction::createKeepalive() { return new PAuthRequestAction(TYPE_KEEPALIVE); }

int PAuthRequestAction::httpType() const { return PRequesDefines::HTTP_POST; }

QByteArray PAuthRequestAction::postData()
{
    switch (m_data.requestInfo.id.funType) {
    case TYPE_LOGIN_PWD:
        return jsonBody(m_loginPwd.toJson());
    case TYPE_LOGIN_MSG:
        return jsonBody(m_loginMsg.toJson());
    case TYPE_LOGIN_TOKEN:
        return jsonBody(m_loginToken.toJson());
    case TYPE_RESET_PWD:
        return jsonBody(m_resetPwd.toJson());
    case TYPE_MSG_CODE:
        return jsonBody(m_msgCode.toJson());
    default:
        return jsonBody(QJsonObject());
    }
}

QString PAuthRequestAction::apiPath()
{
    const char *path = nullptr;
    switch (m_data.requestInfo.id.funType) {
    case TYPE_LOGIN_PWD: path = "login/pwd"; break;
    case TYPE_LOGIN_MSG: path = "login/msg"; break;
    case TYPE_LOGIN_TOKEN: path = "login/token"; break;
    case TYPE_RESET_PWD: path = "reset/pwd"; break;
    case TYPE_MSG_CODE: path = "msg/code"; break;
    case TYPE_KEEPALIVE: path = "keepalive"; break;
    // Leaves before the prefix is added; otherwise an unknown type would give the bare
    // "user/auth/".
    default: return QString();
    }
    // TYPE_RESET_PWD, for example, gives "user/auth/reset/pwd".
    return QStringLiteral("user/auth/") + QLatin1String(path);
}
