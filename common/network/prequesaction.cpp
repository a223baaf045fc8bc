/*
 * Drives one request through its attempts. startRequestAction() sends it through the shared
 * manager and arms the timer; onReplyFinished() fills m_data and either schedules the next attempt
 * or calls finish(), which emits the result and deletes the action. Time-out and cancel meet in
 * stopAttempts(), which uses up the retries so that the aborted reply becomes the last one. m_data
 * is reused by each attempt, so the result describes the latest one.
 */
#include "prequesaction.h"

#include "pnetworkaccessmanager.h"
#include "wyxlog.h"

#include <QMetaEnum>
#include <QTimer>

PRequesAction::PRequesAction(int funType, QObject *parent) : QObject(parent), m_timer(new QTimer(this))
{
    m_data.requestInfo.id.funType = funType;
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &PRequesAction::onHttpTimeout);
}

PRequesAction::~PRequesAction() = default;

QString PRequesAction::getActionName() const { return QString::fromLatin1(metaObject()->className()); }

QByteArray PRequesAction::postData() { return QByteArray(); }

bool PRequesAction::isByteStream() const { return false; }

void PRequesAction::replyStarted(QNetworkReply *reply) { Q_UNUSED(reply) }

QByteArray PRequesAction::readBody(QNetworkReply *reply)
{
    // An aborted reply is closed and has nothing left to read.
    return reply->isOpen() ? reply->readAll() : QByteArray();
}

void PRequesAction::startRequestAction()
{
    // Set anew for each attempt, so the logged duration covers the last attempt and not the waits
    // before it.
    m_data.startTime = QDateTime::currentDateTime();
    m_inFlight = PNetworkAccessManager::getInstance()->request(this);
    m_neverSent = !m_inFlight;
    if (!m_inFlight) {
        LOG_WARNING(QStringLiteral("start action is error,className=%1,getActionName=%2")
                        .arg(QString::fromLatin1(metaObject()->className()), getActionName()));
    }
    // Armed even when nothing was sent: no reply will come then, and the time-out is what leads
    // through stopAttempts() to the one result the owner waits for.
    m_timer->start(m_timeout);
}

// Finds its reply through sender(), so it works only as a slot of that reply; called directly it
// logs and returns.
void PRequesAction::onReplyFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply) {
        LOG_WARNING(QStringLiteral("reply is null"));
        return;
    }
    // The timer guards one attempt; left running it could fire during the pause before the next
    // one.
    m_timer->stop();
    m_inFlight = false;

    m_data.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Headers of an earlier attempt would otherwise remain beside the new ones.
    m_data.rawHeaderMap.clear();
    const auto replyHeaders = reply->rawHeaderPairs();
    for (const auto &header : replyHeaders)
        m_data.rawHeaderMap[header.first] = header.second;
    m_data.endTime = QDateTime::currentDateTime();
    m_data.netCode = reply->error();
    // Virtual: a subclass may have consumed the bytes already and return none.
    m_data.reply_array = readBody(reply);
    m_data.actionName = getActionName();
    m_data.isByteStream = isByteStream();

    const QNetworkRequest request = reply->request();
    // The action no longer listens to this attempt; a late abort must not reach it.
    disconnect(this, &PRequesAction::sigCancel, reply, nullptr);
    reply->deleteLater();

    m_data.requestInfo.rawHeaderMap.clear();
    const auto requestHeaders = request.rawHeaderList();
    for (const QByteArray &name : requestHeaders)
        m_data.requestInfo.rawHeaderMap[name] = request.rawHeader(name);
    m_data.requestInfo.url = request.url().toString();
    // The body is built a second time for the record, so postData() must give the same bytes on
    // repeated calls.
    m_data.requestInfo.post_array = postData();
    m_data.requestInfo.httpType = httpType();

    const QStringList parts{QStringLiteral("m_replayStatusData=%1").arg(m_data.toLogString()),
                            QStringLiteral("m_curRetryTime=%1").arg(m_curRetryTime),
                            QStringLiteral("m_maxRetryTime=%1").arg(m_maxRetryTime)};
    LOG_DEBUG(QStringLiteral("http is finished::") + parts.join(QLatin1Char(',')));

    // With the defaults of 5 retries and 500 ms there are at most six attempts. Qt reports HTTP
    // statuses such as 404 as an error code as well, so these are sent again too, not only broken
    // connections.
    if (m_data.netCode != QNetworkReply::NoError && m_curRetryTime < m_maxRetryTime) {
        ++m_curRetryTime;
        // Bound to this object, so the pending start is dropped if the action is destroyed first.
        QTimer::singleShot(m_retryDelay, this, &PRequesAction::startRequestAction);
        return;
    }
    finish();
}

// Receivers connected directly run inside the emit while the action is still whole; deleteLater()
// removes it only once control is back in the event loop.
void PRequesAction::finish()
{
    emit sigRequestFinished(m_data);
    deleteLater();
}

// Only logs. Qt emits finished after this signal, and the choice to send again is made there.
void PRequesAction::onReplyError(QNetworkReply::NetworkError error)
{
    // What failed, where, and what the server answered: the error's name alone says none of it.
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    const QString url = reply ? WYX::urlForLog(reply->url().toString()) : QString();
    const QVariant status = reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute) : QVariant();
    // The texts are filled in by one arg() call, so a "%2" inside an escaped address such as
    // "a%2Fb" is not taken for a place marker.
    LOG_WARNING(QStringLiteral("request failed:action=%1,url=%2,status=%3,error=%4")
                    .arg(getActionName(), url, status.isValid() ? status.toString() : QStringLiteral("none"),
                         WYX::debugString(error)));
}

void PRequesAction::onIgnoreSSlErrors(const QList<QSslError> &sslErrors)
{
    // Logged only: the handshake fails and the reply finishes with a transport error.
    for (const QSslError &error : sslErrors)
        LOG_WARNING(QStringLiteral("Get ssl error [%1]").arg(error.errorString()));
}

void PRequesAction::onHttpTimeout()
{
    LOG_INFO(QStringLiteral("http timeout:action=%1,timeout=%2").arg(getActionName()).arg(m_timeout));
    stopAttempts();
}

// The uuid check lets one cancel signal be connected to several actions, of which only the one
// meant reacts.
void PRequesAction::onCancel(const QUuid &uuid)
{
    if (uuid != m_data.requestInfo.id.uuid)
        return;
    stopAttempts();
}

void PRequesAction::stopAttempts()
{
    m_timer->stop();
    // Has to precede the emit below: abort() can make the reply finish before the emit returns,
    // and onReplyFinished() must by then find no retry left.
    m_curRetryTime = m_maxRetryTime;
    if (m_inFlight) {
        // The aborted reply finishes with the cancel code and delivers the result.
        emit sigCancel();
        return;
    }
    if (m_neverSent) {
        // Nothing was sent, so no reply will finish: end here so the owner still hears once.
        m_data.endTime = QDateTime::currentDateTime();
        m_data.netCode = QNetworkReply::ProtocolUnknownError;
        m_data.actionName = getActionName();
        m_data.requestInfo.httpType = httpType();
        finish();
    }
}
