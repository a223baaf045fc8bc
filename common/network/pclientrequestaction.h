/*
 * Declares the action for event reports and URL configuration, with a create function for each.
 */
#pragma once

#include "http_wyx/wyxhttprequest.h"
#include "pwyxbaserequestaction.h"

// Client reports and configuration.
class PClientRequestAction : public PWyxBaseRequestAction
{
    Q_OBJECT
public:
    // The value must reach the constructor unchanged, since the body and the path are both chosen
    // by it.
    enum Type {
        TYPE_EVENT_REPORT = 1,
        TYPE_URL_CONFIG = 2,
    };

    explicit PClientRequestAction(int funType, QObject *parent = nullptr);

    static PClientRequestAction *createEventReport(const WYXHttp::ReqEventReport &req);
    static PClientRequestAction *createUrlConfig(const WYXHttp::ReqUrlConfig &req);

    int httpType() const override;
    QByteArray postData() override;
    QString apiPath() override;

    WYXHttp::ReqEventReport m_eventReport;
    WYXHttp::ReqUrlConfig m_urlConfig;
};
