/*
 * Turns requests into replies, queues them for the HTTP thread and reports how each one ended. A
 * reply goes from createReply into GlobalHttpTaskHolder, whose append wakes the registered thread.
 * When the reply signals terminated, onHttpReplyTerminated either queues it again for a fallback
 * or emits its public signals and updates the connected state. The static request functions also
 * route those signals to an HttpHelperBase. The queue and its waiter pointer are shared between
 * threads and guarded by the holder's mutex; the manager's own flags have no lock.
 */
#include "globalnetworkmanager.h"

#include "downloadutils.h"
#include "httphelperbase.h"
#include "httpreply.h"
#include "httpthread.h"
#include "wyxlog.h"

#include <QMutexLocker>

namespace KX {

namespace {
// Replaces m_resp in place. The static request functions call this before replyFinished, so their
// receivers read the inflated body; replies from get(), post() and getWithProgress() do not pass
// through here.
void inflateIfCompressed(HttpReply *reply)
{
    if (!GlobalNetworkManager::ifCompressedEncoding(reply))
        return;
    // Bytes that are not one whole gzip stream stay as they came.
    QByteArray plain;
    if (gunzip(reply->m_resp, &plain))
        reply->m_resp = plain;
}
} // namespace

GlobalNetworkManager *GlobalNetworkManager::instance()
{
    static GlobalNetworkManager *manager = new GlobalNetworkManager();
    return manager;
}

GlobalNetworkManager::GlobalNetworkManager(QObject *parent) : QObject(parent)
{
    // Registered by name so that the state can travel through queued signal connections.
    qRegisterMetaType<KX::GlobalNetworkManager::HttpState>("KX::GlobalNetworkManager::HttpState");
    m_thread = new HttpThread(this);
    connect(m_thread, &HttpThread::taskDone, this, &GlobalNetworkManager::onTaskDone);
}

void GlobalNetworkManager::startThread()
{
    // The thread object is created only in the constructor, so after exitThread has deleted it
    // this call does nothing.
    if (!m_thread)
        return;
    m_stopping = false;
    m_thread->start(QThread::InheritPriority);
    LOG_INFO(QStringLiteral("start http thread"));
}

void GlobalNetworkManager::exitThread()
{
    if (!m_thread)
        return;
    // Set before the transfers are abandoned: a NetError handled from now on is reported to its
    // owner instead of being queued again for a thread that is ending.
    m_stopping = true;
    m_thread->requestStop();
    // Blocks the caller until the thread has ended, so abandonTransfers and the delete below
    // cannot run alongside its loop.
    m_thread->wait();
    LOG_INFO(QStringLiteral("exit http thread "));
    // Transfers still in flight end now, so their owners are not left waiting.
    m_thread->abandonTransfers();
    delete m_thread;
    m_thread = nullptr;
}

bool GlobalNetworkManager::isThreadRunning() const { return m_thread && m_thread->isRunning(); }

HttpReply *GlobalNetworkManager::createReply(const HttpRequest &request, int method)
{
    // getWithProgress casts the result to HttpProgressReply without a check, so ProgressGet must
    // keep creating that type.
    HttpReply *reply = method == ProgressGet ? new HttpProgressReply(nullptr) : new HttpReply(nullptr);
    reply->setRequest(request);
    reply->setMethod(method);
    connect(reply, &HttpReply::terminated, this, &GlobalNetworkManager::onHttpReplyTerminated);
    return reply;
}

HttpReply *GlobalNetworkManager::get(const HttpRequest &request)
{
    HttpReply *reply = createReply(request, Get);
    GlobalHttpTaskHolder::instance()->append(reply);
    return reply;
}

HttpReply *GlobalNetworkManager::post(const HttpRequest &request)
{
    HttpReply *reply = createReply(request, Post);
    GlobalHttpTaskHolder::instance()->append(reply);
    return reply;
}

HttpProgressReply *GlobalNetworkManager::getWithProgress(const HttpRequest &request)
{
    auto *reply = static_cast<HttpProgressReply *>(createReply(request, ProgressGet));
    GlobalHttpTaskHolder::instance()->append(reply);
    return reply;
}

void GlobalNetworkManager::getUrlRequest(const QString &url, HttpHelperBase *receiver)
{
    HttpRequest request;
    request.setUrl(url);
    request.addSessionHeaders();
    HttpReply *reply = instance()->createReply(request, Get);
    GlobalHttpTaskHolder::instance()->append(reply);
    // With receiver as the context object, Qt drops the connection when the receiver is destroyed,
    // so the lambda cannot run with a dangling receiver.
    connect(reply, &HttpReply::finished, receiver, [reply, receiver] {
        LOG_INFO(QStringLiteral("ifCompressedEncoding(reply)=%1")
                     .arg(ifCompressedEncoding(reply) ? QStringLiteral("true") : QStringLiteral("false")));
        LOG_INFO(QStringLiteral("reply->request().url()=%1").arg(reply->request().url()));
        inflateIfCompressed(reply);
        receiver->replyFinished(reply);
    });
    // A net error emits netError and then finished, so the receiver gets replyNetError followed by
    // replyFinished for the same reply, and must leave the reply alive after the first.
    connect(reply, &HttpReply::netError, receiver, [reply, receiver] { receiver->replyNetError(reply); });
}

void GlobalNetworkManager::postJsonRequest(const QString &url, const QByteArray &json, HttpHelperBase *receiver)
{
    HttpRequest request;
    request.setUrl(url);
    request.addSessionHeaders();
    request.setBody(json);
    HttpReply *reply = instance()->createReply(request, Post);
    GlobalHttpTaskHolder::instance()->append(reply);
    connect(reply, &HttpReply::finished, receiver, [reply, receiver] {
        LOG_INFO(QStringLiteral("reply->request().url()=%1").arg(reply->request().url()));
        LOG_INFO(QStringLiteral("reply->httpError()=%1").arg(reply->httpError()));
        inflateIfCompressed(reply);
        receiver->replyFinished(reply);
    });
    connect(reply, &HttpReply::netError, receiver, [reply, receiver] { receiver->replyNetError(reply); });
}

bool GlobalNetworkManager::ifCompressedEncoding(HttpReply *reply)
{
    const QString headers = QString::fromUtf8(reply->responseHeader());
    // Header names are case-insensitive, and HTTP/2 sends them in lower case, hence the comparison
    // without case.
    const bool ok = headers.contains(QLatin1String("Content-Encoding: gzip"), Qt::CaseInsensitive);
    LOG_INFO(QStringLiteral("ok=%1").arg(ok ? QStringLiteral("true") : QStringLiteral("false"))
             + QStringLiteral(",url=%1").arg(reply->request().url())
             + QStringLiteral(",reply->m_resp.size()=%1").arg(reply->m_resp.size())
             + QStringLiteral(",content=%1").arg(headers));
    return ok;
}

void GlobalNetworkManager::onHttpReplyTerminated(int reason)
{
    // sender() is only set while a signal is being delivered; called directly, this slot finds no
    // reply and returns.
    auto *reply = qobject_cast<HttpReply *>(sender());
    if (!reply)
        return;
    switch (reason) {
    case HttpReply::Finished:
        emit reply->finished();
        break;
    case HttpReply::ProgressStopped:
        emit reply->progressStopped();
        break;
    case HttpReply::NetError:
        // switchToFallback returning true means another attempt: the reply goes back into the
        // queue and the early return skips both the signals and the network state, so the owner
        // hears only of the last attempt. Progress downloads get no fallback.
        if (!m_stopping && (reply->method() == Get || reply->method() == Post) && reply->switchToFallback()) {
            GlobalHttpTaskHolder::instance()->append(reply);
            return;
        }
        emit reply->netError();
        emit reply->finished();
        break;
    default:
        break;
    }
    // The reply is read again after its signals, so a directly connected slot must not delete it
    // on the spot; deleteLater leaves it valid here.
    checkNetworkState(reply->curlCode());
}

void GlobalNetworkManager::checkNetworkState(int stateCode)
{
    // Signals on a change only: codes 7, 7, 0 emit Disconnected once, nothing for the second 7,
    // then Connected. Code 42 leaves the state as it was, whichever it is.
    if (stateCode != 0 && stateCode != 42 && !m_networkBroken) {
        m_networkBroken = true;
        emit netWorkStateChanged(Disconnected);
    } else if (stateCode == 0 && m_networkBroken) {
        m_networkBroken = false;
        emit netWorkStateChanged(Connected);
    }
}

void GlobalNetworkManager::onTaskDone(int httpCode)
{
    // Tied to the status code alone, without saying which request met it; other codes are ignored
    // here.
    if (httpCode == 401)
        emit httpFatalErrorOccurred();
}

GlobalHttpTaskHolder *GlobalHttpTaskHolder::instance()
{
    static GlobalHttpTaskHolder holder;
    return &holder;
}

void GlobalHttpTaskHolder::append(HttpReply *reply)
{
    QMutexLocker locker(&m_mutex);
    m_replies.append(reply);
    // Under the lock: the thread leaves before its multi handle goes away.
    if (m_waiter)
        m_waiter->wakeUp();
}

void GlobalHttpTaskHolder::setWaiter(HttpThread *thread)
{
    QMutexLocker locker(&m_mutex);
    m_waiter = thread;
}

void GlobalHttpTaskHolder::clearWaiter(HttpThread *thread)
{
    QMutexLocker locker(&m_mutex);
    // Only the registered thread can clear itself, so one that leaves late does not remove the
    // registration of another.
    if (m_waiter == thread)
        m_waiter = nullptr;
}

HttpReply *GlobalHttpTaskHolder::takeFirst()
{
    // The empty test and the removal share one lock, so two takers cannot get the same reply.
    // Replies leave in the order they were appended, and null means the queue is empty.
    QMutexLocker locker(&m_mutex);
    return m_replies.isEmpty() ? nullptr : m_replies.takeFirst();
}

bool GlobalHttpTaskHolder::isEmpty()
{
    QMutexLocker locker(&m_mutex);
    // The answer can be outdated as soon as the lock is released; to get work, call takeFirst and
    // test for null.
    return m_replies.isEmpty();
}

} // namespace KX
