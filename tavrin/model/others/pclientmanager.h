#pragma once

#include "clientevents.h"
#include "http_wyx/wyxhttprequest.h"
#include "psingleton.h"
#include "pwyxbaserequest.h"

#include <QStringList>
#include <QUuid>

// Sends the "client" requests: usage events (nobody waits for their answer) and the addresses
// of embedded pages by key.
class PClientManager : public PWyxBaseRequest, public PSingleton<PClientManager>
{
    Q_OBJECT
public:
    explicit PClientManager(QObject *parent = nullptr);

    // Completes the event with the current course's room (always) and course id (when it has
    // one), and with the signed-in user when the event's uid is 0, then posts it.
    QUuid reportEvent(WYXHttp::EventData event);
    // The answer's data is a WYXHttp::RspUrlConfigData when it succeeds.
    QUuid requestUrlConfig(const QStringList &keys);

    void uninitialize() override {}

protected:
    QVariant parseRequestFinished(const PWyxBaseRequest::ReplayData &data) override;
};
