/*
 * Starts a request action and passes its result to a subclass. The action signals back to
 * onRequestFinished, which reduces transport and HTTP status to one flag for doRequestFinished.
 */
#include "prequester.h"

#include "prequesaction.h"
#include "wyxlog.h"

PRequester::PRequester(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<PRequesDefines::Data>("PRequesDefines::Data");
}

PRequesDefines::Id PRequester::startRequest(PRequesAction *action)
{
    PRequesDefines::Id id;
    if (!action)
        return id;
    connect(this, &PRequester::sigCancel, action, &PRequesAction::onCancel);
    connect(action, &PRequesAction::sigRequestFinished, this, &PRequester::onRequestFinished);
    // Copied before the start, so nothing reads the action afterwards.
    id = action->data().requestInfo.id;
    action->startRequestAction();
    return id;
}

void PRequester::stopReqeust(const QUuid &uuid)
{
    LOG_INFO(QStringLiteral("uuid=%1").arg(uuid.toString()));
    emit sigCancel(uuid);
}

void PRequester::onRequestFinished(PRequesDefines::Data data)
{
    // With netCode 0, status 302 passes and 404 fails.
    const bool ok = data.netCode == 0 && data.statusCode >= 200 && data.statusCode <= 399;
    doRequestFinished(ok, data);
}
