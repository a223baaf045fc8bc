/*
 * Turns a finished transport call into the outcome of an API call. doRequestFinished() reads the
 * reply envelope, runs the success or error hook, then lets parseRequestFinished() make the
 * payload of the emitted FinishData. An expired session is also announced through
 * PSignalMiddleware, after the owner's own signal.
 */
#include "pwyxbaserequest.h"

#include "prequesaction.h"
#include "psignalmiddleware.h"
#include "wyxlog.h"

#include "klocale.h"

namespace {
QString netErrorText() { return KX::Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_NET_ERROR")); }
} // namespace

PWyxBaseRequest::PWyxBaseRequest() : PRequester(nullptr)
{
    // Registered by name so that the type can travel through queued signal connections.
    qRegisterMetaType<WYXHttp::FinishData>("WYXHttp::FinishData");
}

QUuid PWyxBaseRequest::sendRequest(PRequesAction *action, QUuid &slot)
{
    // The slot is written only after startRequest() returns, so code that runs during the start
    // still sees its old value.
    slot = startRequest(action).uuid;
    return slot;
}

QUuid PWyxBaseRequest::sendListedRequest(PRequesAction *action, QList<QUuid> &list)
{
    const QUuid uuid = startRequest(action).uuid;
    list.append(uuid);
    return uuid;
}

void PWyxBaseRequest::doRequestFinished(bool ok, const PRequesDefines::Data &data)
{
    ReplayData replay;
    replay.ok = ok;
    replay.replayData = data;
    if (replay.ok) {
        // Success needs three things: a good transport result, a readable envelope and envelope
        // code 0.
        replay.ok = WYXHttp::BaseData::fromBody(data.reply_array, replay.baseData);
        if (replay.ok)
            replay.ok = replay.baseData.code == 0;
    }

    if (replay.ok) {
        doRequestFinishedOk(data, replay.baseData.data);
    } else {
        // A service refusal has a nonzero code and keeps its own code and message. Code 0 on this
        // branch means the failure came from the transport or the envelope, so it becomes -999
        // with the local error text.
        if (replay.baseData.code == 0) {
            replay.baseData.msg = netErrorText();
            replay.baseData.code = kNetErrorCode;
        }
        const QStringList parts{QStringLiteral("replayData.baseData.code=%1").arg(replay.baseData.code),
                                QStringLiteral("replayData.baseData.msg=%1").arg(replay.baseData.msg)};
        LOG_INFO(QStringLiteral("replayData error::") + parts.join(QLatin1Char(',')));
        doRequestFinishedError(data.requestInfo.id.uuid, replay.baseData.code, replay.baseData.msg);
    }

    WYXHttp::FinishData finish;
    finish.uuid = data.requestInfo.id.uuid;
    finish.success = replay.ok;
    // Tells the two kinds of failure apart: HTTP 200 with envelope code 7 gives requestOk true but
    // success false.
    finish.requestOk = ok;
    finish.code = replay.baseData.code;
    finish.msg = replay.baseData.msg;
    finish.httpStatus = data.statusCode;
    // Runs for failures too, so an override has to check data.ok before relying on the envelope.
    finish.data = parseRequestFinished(replay);
    emit sigRequestFinished(finish);

    if (replay.baseData.code == kTokenInvalidCode)
        emit PSignalMiddleware::getInstance()->sigPublicSignal(PSignalMiddleware::SIG_SESSION_INVALID,
                                                               replay.baseData.msg);
}

void PWyxBaseRequest::doRequestFinishedOk(const PRequesDefines::Data &data, const QJsonObject &object)
{
    Q_UNUSED(data)
    Q_UNUSED(object)
}

void PWyxBaseRequest::doRequestFinishedError(const QUuid &uuid, int code, const QString &msg)
{
    Q_UNUSED(uuid)
    Q_UNUSED(code)
    Q_UNUSED(msg)
}

QVariant PWyxBaseRequest::parseRequestFinished(const PWyxBaseRequest::ReplayData &data)
{
    return QVariant(data.baseData.msg);
}
