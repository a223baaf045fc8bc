#include "pnetworkaccessmanager.h"

#include "prequesaction.h"
#include "wyxlog.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>

namespace {
// The manager's own thread must end before the application's globals go, or a connection it is
// still making meets a freed lock.
void releaseAtExit()
{
    PNetworkAccessManager::getInstance()->release();
}
} // namespace

PNetworkAccessManager::PNetworkAccessManager(QObject *parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
    connect(m_manager, &QNetworkAccessManager::sslErrors, this, &PNetworkAccessManager::onIgnoreSSlErrors);
    qAddPostRoutine(releaseAtExit);
}

void PNetworkAccessManager::release()
{
    // Only from the thread it lives in; the replies in flight are aborted with it.
    if (!m_manager || QThread::currentThread() != thread())
        return;
    delete m_manager;
    m_manager = nullptr;
}

bool PNetworkAccessManager::request(PRequesAction *action)
{
    if (!action || !m_manager)
        return false;

    QNetworkReply *reply = nullptr;
    switch (action->httpType()) {
    case PRequesDefines::HTTP_POST: {
        const QByteArray body = action->postData();
        reply = m_manager->post(action->buildRequest(), body);
        break;
    }
    case PRequesDefines::HTTP_GET:
        reply = m_manager->get(action->buildRequest());
        break;
    case PRequesDefines::HTTP_HEAD:
        reply = m_manager->head(action->buildRequest());
        break;
    default:
        LOG_WARNING(QStringLiteral("httpType is unknow:httpType=%1").arg(action->httpType()));
        return false;
    }
    if (!reply)
        return false;

    connect(reply, &QNetworkReply::finished, action, &PRequesAction::onReplyFinished);
    connect(reply, &QNetworkReply::errorOccurred, action, &PRequesAction::onReplyError);
    connect(reply, &QNetworkReply::sslErrors, action, &PRequesAction::onIgnoreSSlErrors);
    connect(action, &PRequesAction::sigCancel, reply, &QNetworkReply::abort);
    action->replyStarted(reply);
    return true;
}

void PNetworkAccessManager::onIgnoreSSlErrors(QNetworkReply *reply, QList<QSslError> sslErrors)
{
    // Verification stays on: the errors are logged and the handshake fails.
    Q_UNUSED(reply)
    for (const QSslError &error : qAsConst(sslErrors))
        LOG_WARNING(QStringLiteral("Get ssl error [%1]").arg(error.errorString()));
}
