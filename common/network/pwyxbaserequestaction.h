#pragma once

#include "prequesaction.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

// Base of every action of the service API: base URL and path, the fixed frame of headers with
// the twelve session headers, and a single resend after a transport error.
class PWyxBaseRequestAction : public PRequesAction
{
    Q_OBJECT
public:
    explicit PWyxBaseRequestAction(int funType, QObject *parent = nullptr);

    QNetworkRequest buildRequest() override;

    virtual void extraHeaders(QNetworkRequest &request);
    virtual QString baseUrl();
    virtual QString apiPath();

    QString requestUrl();

protected:
    // The body of every JSON request: Qt's indented text of the object (keys sorted).
    static QByteArray jsonBody(const QJsonObject &object);
    static QJsonArray uidArray(const QList<quint32> &uids);
};
