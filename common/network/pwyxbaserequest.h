#pragma once

#include "http_wyx/basedata.h"
#include "http_wyx/finishdata.h"
#include "prequester.h"

#include <QJsonObject>
#include <QList>
#include <QUuid>
#include <QVariant>

// Base of every owner of API requests: reads the reply envelope, runs the owner's hooks and
// emits exactly one FinishData per request.
class PWyxBaseRequest : public PRequester
{
    Q_OBJECT
public:
    struct ReplayData
    {
        bool ok = false;
        PRequesDefines::Data replayData;
        WYXHttp::BaseData baseData;
    };

    // The envelope code a transport failure or a body that is not an envelope gives.
    static constexpr int kNetErrorCode = -999;
    // The service's code for a session token that is no longer valid.
    static constexpr int kTokenInvalidCode = 7;

    PWyxBaseRequest();

    QUuid sendRequest(PRequesAction *action, QUuid &slot);
    QUuid sendListedRequest(PRequesAction *action, QList<QUuid> &list);

signals:
    void sigRequestFinished(WYXHttp::FinishData data);

protected:
    void doRequestFinished(bool ok, const PRequesDefines::Data &data) override;
    virtual void doRequestFinishedOk(const PRequesDefines::Data &data, const QJsonObject &object);
    virtual void doRequestFinishedError(const QUuid &uuid, int code, const QString &msg);
    virtual QVariant parseRequestFinished(const PWyxBaseRequest::ReplayData &data);
};
