#pragma once

#include "psingleton.h"

#include <QList>
#include <QObject>
#include <QSslError>

class PRequesAction;
class QNetworkAccessManager;
class QNetworkReply;

// The one network access manager that every request action of the program is sent through.
class PNetworkAccessManager : public QObject, public PSingleton<PNetworkAccessManager>
{
    Q_OBJECT
public:
    explicit PNetworkAccessManager(QObject *parent = nullptr);

    // Sends the action; false when nothing was sent.
    bool request(PRequesAction *action);
    // Ends the network access for good, aborting what is in flight (at the application's end).
    void release();

public slots:
    void onIgnoreSSlErrors(QNetworkReply *reply, QList<QSslError> sslErrors);

private:
    QNetworkAccessManager *m_manager = nullptr;
};
