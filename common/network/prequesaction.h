#pragma once

#include "prequesdefines.h"

#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QSslError>

class QTimer;

// One HTTP exchange: builds its request, sends itself, guards each attempt with a time-out,
// resends after a transport error and hands one result to its requester. It deletes itself.
class PRequesAction : public QObject
{
    Q_OBJECT
public:
    explicit PRequesAction(int funType, QObject *parent = nullptr);
    ~PRequesAction() override;

    virtual QString getActionName() const;
    virtual int httpType() const = 0;
    virtual QNetworkRequest buildRequest() = 0;
    virtual QByteArray postData();
    virtual bool isByteStream() const;
    // Called for every attempt once its reply exists, so an action can follow the body as it arrives.
    virtual void replyStarted(QNetworkReply *reply);

    void startRequestAction();

    const PRequesDefines::Data &data() const { return m_data; }
    int timeout() const { return m_timeout; }
    int maxRetryTime() const { return m_maxRetryTime; }
    int retryDelay() const { return m_retryDelay; }

signals:
    void sigCancel();
    void sigRequestFinished(PRequesDefines::Data data);

public slots:
    void onReplyFinished();
    void onReplyError(QNetworkReply::NetworkError error);
    void onIgnoreSSlErrors(const QList<QSslError> &sslErrors);
    void onHttpTimeout();
    void onCancel(const QUuid &uuid);

protected:
    // The body for the result record; an action that took the bytes as they came returns none.
    virtual QByteArray readBody(QNetworkReply *reply);
    void stopAttempts();
    void finish();

    QTimer *m_timer = nullptr;
    int m_timeout = 30000;
    int m_maxRetryTime = 5;
    int m_curRetryTime = 0;
    int m_retryDelay = 500; // milliseconds between a transport error and the next attempt
    PRequesDefines::Data m_data;

private:
    bool m_inFlight = false;
    bool m_neverSent = false;
};
