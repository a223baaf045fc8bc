#pragma once

#include "http_wyx/finishdata.h"
#include "http_wyx/wyxhttpaccount.h"
#include "psingleton.h"
#include "pwyxbaserequest.h"

#include <QUuid>

// Asks the service whether a newer client is offered and keeps the latest answer. Only the
// reply to the latest request counts.
class PUpdateManger : public PWyxBaseRequest, public PSingleton<PUpdateManger>
{
    Q_OBJECT
public:
    struct UpdateInfo
    {
        WYXHttp::RspUpgradeInfo rspUpGradeInfo;

        // The offered version is newer than the running program.
        bool needUpdate() const;
        bool isForceUpgrade() const;
    };

    PUpdateManger();

    void requestUpdateInfo();
    UpdateInfo getUpdateInfo() const;
    QUuid currentRequestId() const { return m_requestId; }

signals:
    // Once for every reply to the current request, whatever its outcome.
    void sigRequestUpdateInfoFinished();

public slots:
    void onRequestFinished(WYXHttp::FinishData data);

protected:
    QVariant parseRequestFinished(const PWyxBaseRequest::ReplayData &data) override;

private:
    QUuid m_requestId;
    UpdateInfo m_info;
};
