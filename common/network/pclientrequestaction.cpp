/*
 * Builds the event report and the request for configured URLs. The create functions store the type
 * and a copy of the record, from which postData() and apiPath() later choose body and path.
 */
#include "pclientrequestaction.h"

PClientRequestAction::PClientRequestAction(int funType, QObject *parent) : PWyxBaseRequestAction(funType, parent)
{
}

PClientRequestAction *PClientRequestAction::createEventReport(const WYXHttp::ReqEventReport &req)
{
    auto *action = new PClientRequestAction(TYPE_EVENT_REPORT);
    action->m_eventReport = req;
    return action;
}

PClientRequestAction *PClientRequestAction::createUrlConfig(const WYXHttp::ReqUrlConfig &req)
{
    auto *action = new PClientRequestAction(TYPE_URL_CONFIG);
    action->m_urlConfig = req;
    return action;
}

int PClientRequestAction::httpType() const { return PRequesDefines::HTTP_POST; }

QByteArray PClientRequestAction::postData()
{
    switch (m_data.requestInfo.id.funType) {
    case TYPE_EVENT_REPORT:
        return jsonBody(m_eventReport.toJson());
    case TYPE_URL_CONFIG:
        return jsonBody(m_urlConfig.toJson());
    // An unknown type still gets a body from an empty object, while apiPath() gives it an empty
    // path.
    default:
        return jsonBody(QJsonObject());
    }
}

QString PClientRequestAction::apiPath()
{
    // The two paths share no prefix, so each is written in full.
    switch (m_data.requestInfo.id.funType) {
    case TYPE_EVENT_REPORT:
        return QStringLiteral("event/report");
    case TYPE_URL_CONFIG:
        return QStringLiteral("client/url/config");
    default:
        return QString();
    }
}
