/*
 * Runs queued replies as libcurl transfers on a worker thread. The loop in run() alternates
 * between turning queued replies into easy handles and driving the shared multi handle, which
 * reports finished transfers and then waits. A finished transfer either continues on a new easy
 * handle after a redirect or ends in endTransfer, which stores the result and signals the reply's
 * owner. The authority settings are shared by the process under g_caMutex and copied into each
 * transfer as it starts, so a change affects later transfers. Destruction stops the loop, waits
 * for it and then ends what is still in flight.
 */
#include "httpthread.h"

#include "curlapi.h"
#include "globalnetworkmanager.h"
#include "httpreply.h"
#include "wyxlog.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

#include <cstdio>

namespace KX {

// Ties an easy handle to its reply. libcurl holds it as a raw pointer for the callbacks and as the
// handle's private data, so it is deleted only after the handle has been cleaned up.
struct HttpThread::Transfer
{
    HttpReply *reply = nullptr;
    CURL *easy = nullptr;
    bool asGet = false; // a POST turned into a GET by a 301/302/303
};

namespace {
QMutex g_caMutex;
QString g_caBundle;
QByteArray g_extraCas;
QByteArray g_caBlob; // the bundle (or the system's authorities) and the extra ones, in PEM

// Called with g_caMutex held.
void rebuildCaBlob()
{
    g_caBlob.clear();
    // With no extra authorities the blob stays empty, and startTransfer then uses the bundle's
    // path or, without one, libcurl's default.
    if (g_extraCas.isEmpty())
        return;
    if (!g_caBundle.isEmpty()) {
        QFile bundle(g_caBundle);
        if (bundle.open(QIODevice::ReadOnly))
            g_caBlob = bundle.readAll();
    } else {
        for (const QSslCertificate &cert : QSslConfiguration::systemCaCertificates())
            g_caBlob += cert.toPem();
    }
    // The newline keeps the first extra certificate off the last line of a bundle that does not
    // end in one.
    g_caBlob += '\n' + g_extraCas;
}

QString curlVersion()
{
    const CurlApi *curl = curlApi();
    return curl ? QString::fromUtf8(curl->version()) : QStringLiteral("none");
}

QString g(double v)
{
    // Six significant digits: 0.0123456789 becomes 0.0123457.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return QString::fromLatin1(buf);
}

int endReason(int rc)
{
    // Judges the transfer, not the HTTP status: a 404 that arrived intact is Finished, while the
    // reply's isError() is true.
    return rc == CURLE_OK ? HttpReply::Finished
         : rc == CURLE_ABORTED_BY_CALLBACK ? HttpReply::ProgressStopped
                                           : HttpReply::NetError;
}

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}
} // namespace

// On the thread itself: loading libcurl there keeps it off the program's start.
void HttpThread::GlobalHttpInfo::init()
{
    const CurlApi *curl = curlApi();
    // multi stays null on this path; run() keeps going, and startTransfer ends each reply as
    // failed.
    if (!curl) {
        qCritical("curl global init failed");
        return;
    }
    qDebug().noquote() << QStringLiteral("curl_version:") + curlVersion();
    multi.store(curl->multi_init());
    if (multi.load())
        LOG_INFO(QStringLiteral("init curl multi handle succeed"));
    else
        qCritical("init curl multi handle failed");
}

HttpThread::HttpThread(QObject *parent) : QThread(parent)
{
    m_stop = false;
}

HttpThread::~HttpThread()
{
    // The order matters: the loop must have ended before inFlight is touched from this thread, and
    // the easy handles must leave the multi handle before it is cleaned up.
    requestStop();
    wait();
    abandonTransfers();
    if (void *multi = m_info.multi.exchange(nullptr))
        curlApi()->multi_cleanup(static_cast<CURLM *>(multi));
}

void HttpThread::setCaBundle(const QString &path)
{
    QMutexLocker locker(&g_caMutex);
    g_caBundle = path;
    rebuildCaBlob();
}

void HttpThread::setExtraCaCertificates(const QByteArray &pem)
{
    QMutexLocker locker(&g_caMutex);
    g_extraCas = pem;
    rebuildCaBlob();
}

QString HttpThread::caBundle()
{
    QMutexLocker locker(&g_caMutex);
    return g_caBundle;
}

HttpReply *HttpThread::takeReply() { return GlobalHttpTaskHolder::instance()->takeFirst(); }
bool HttpThread::isTaskEmpty() { return GlobalHttpTaskHolder::instance()->isEmpty(); }

namespace {
// One value for all HttpThread objects; atomic because it can be set while a loop is reading it.
std::atomic<int> g_pollMs{100};
}

void HttpThread::setPollInterval(int ms) { g_pollMs.store(ms); }

int HttpThread::pollInterval() { return g_pollMs.load(); }

void HttpThread::requestStop()
{
    // The flag is set before the wake-up, so a loop that wakes finds it on its next check.
    m_stop.exchange(true);
    wakeUp();
}

void HttpThread::wakeUp()
{
    // multi_wakeup may be called from another thread while multi_poll waits. libcurl remembers it
    // when no poll is waiting, so a wake-up that comes just before the poll is not lost. Before
    // init() there is no handle and nothing happens.
    if (void *multi = m_info.multi.load())
        curlApi()->multi_wakeup(static_cast<CURLM *>(multi));
}

void HttpThread::run()
{
    if (!m_info.multi.load())
        m_info.init();
    GlobalHttpTaskHolder::instance()->setWaiter(this);
    while (!m_stop.load()) {
        if (!isTaskEmpty())
            prepareHttpRequest();
        // wakeUp() has nothing to signal in this state, so the sleep decides how soon new work or
        // a stop is noticed.
        if (!m_info.multi) {
            // Without a multi handle every request has already ended as failed; nothing to poll.
            QThread::msleep(pollInterval());
            continue;
        }
        sendMultiData();
    }
    GlobalHttpTaskHolder::instance()->clearWaiter(this);
}

void HttpThread::prepareHttpRequest()
{
    // Takes whatever is queued before polling, so that the transfers run side by side on the multi
    // handle.
    while (!isTaskEmpty()) {
        HttpReply *reply = takeReply();
        if (!reply) {
            qCritical("prepare http reply is null ptr");
            continue;
        }
        if (reply->method() != Get && reply->method() != Post && reply->method() != ProgressGet) {
            qCritical("unknown http method");
            endTransfer(reply, CURLE_UNSUPPORTED_PROTOCOL, 0);
            return;
        }
        // Builds the request's cached list, which startTransfer then passes on; it is null when
        // libcurl is not loaded.
        const curl_slist *first = reply->request().header();
        LOG_INFO(QStringLiteral("version=%1").arg(curlVersion())
                 + QStringLiteral(",reply->request().header()->data=%1")
                       .arg(first ? QString::fromLatin1(first->data) : QString())
                 + QStringLiteral(",reply->request()=%1").arg(reply->request().description()));
        startTransfer(reply, false);
    }
}

// Sets up an easy handle for the reply's current request and adds it to the multi handle. On false
// the reply has already been ended, so callers must not end it again. Runs for new replies and for
// each redirect hop that is followed.
bool HttpThread::startTransfer(HttpReply *reply, bool asGet)
{
    const CurlApi *curl = curlApi();
    CURL *easy = curl ? curl->easy_init() : nullptr;
    if (!easy) {
        qCritical("curl easy init failed");
        endTransfer(reply, CURLE_FAILED_INIT, 0);
        return false;
    }
    auto *transfer = new Transfer{reply, easy, asGet};
    const HttpRequest &request = reply->request();
    const int method = reply->method();
    if (method == Post && !asGet) {
        curl->easy_setopt(easy, CURLOPT_POST, 1L);
        // The explicit size lets the body contain zero bytes. libcurl does not copy POSTFIELDS, so
        // the body inside the reply must stay unchanged until the transfer ends.
        curl->easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body().size()));
        curl->easy_setopt(easy, CURLOPT_POSTFIELDS, request.body().constData());
    }
    curl->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl->easy_setopt(easy, CURLOPT_HTTPHEADER, request.header());
    curl->easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpThread::headerFunc);
    curl->easy_setopt(easy, CURLOPT_HEADERDATA, transfer);
    curl->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpThread::writeFunc);
    curl->easy_setopt(easy, CURLOPT_WRITEDATA, transfer);
    // Limits the connection phase to ten seconds; the time a long download takes afterwards does
    // not count.
    curl->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, 10000L);
    curl->easy_setopt(easy, CURLOPT_HEADER, 0L);
    const QByteArray url = request.url().toUtf8();
    // libcurl copies string options, so the local url may go out of scope while the transfer runs.
    curl->easy_setopt(easy, CURLOPT_URL, url.constData());
    curl->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl->easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl->easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    QByteArray blob;
    {
        QMutexLocker locker(&g_caMutex);
        blob = g_caBlob;
    }
    // Must stay outside the locked block above: caBundle() takes g_caMutex itself, and a QMutex is
    // not recursive by default, so calling it there would deadlock.
    const QByteArray ca = caBundle().toLocal8Bit();
    if (!blob.isEmpty()) {
        // CURL_BLOB_COPY makes libcurl keep its own copy, which is needed because blob is a local.
        curl_blob caBlob{blob.data(), size_t(blob.size()), CURL_BLOB_COPY};
        curl->easy_setopt(easy, CURLOPT_CAINFO_BLOB, &caBlob);
    } else if (!ca.isEmpty()) {
        curl->easy_setopt(easy, CURLOPT_CAINFO, ca.constData());
    }
    curl->easy_setopt(easy, CURLOPT_PRIVATE, transfer);
    if (method == ProgressGet) {
        curl->easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        // The lambda has the exact curl_off_t signature that libcurl calls, and the plus sign
        // turns it into the plain function pointer a variadic call needs.
        curl->easy_setopt(easy, CURLOPT_XFERINFOFUNCTION,
                         +[](void *user, curl_off_t total, curl_off_t now, curl_off_t upTotal,
                             curl_off_t upNow) -> int {
                             return HttpThread::progressFunc(user, total, now, upTotal, upNow);
                         });
        curl->easy_setopt(easy, CURLOPT_XFERINFODATA, transfer);
    }
    if (!m_info.multi.load() || !addEasyHandle(easy, request.url())) {
        // addEasyHandle logs its own failure, so this message is just for a missing multi handle.
        if (!m_info.multi.load())
            qCritical("curl multi add handle error");
        curl->easy_cleanup(easy);
        delete transfer;
        endTransfer(reply, CURLE_FAILED_INIT, 0);
        return false;
    }
    m_info.inFlight.insert(easy, transfer);
    return true;
}

bool HttpThread::addEasyHandle(void *easy, const QString &url)
{
    if (curlApi()->multi_add_handle(static_cast<CURLM *>(m_info.multi.load()), static_cast<CURL *>(easy))
        != CURLM_OK) {
        qCritical("curl multi add handle error");
        return false;
    }
    LOG_INFO(QStringLiteral("multi add handle suc :") + QStringLiteral(":log=%1").arg(url));
    return true;
}

// One turn: run what can run, hand out what has ended, then wait for sockets, libcurl's own
// timers or a wake-up, at most the poll interval.
void HttpThread::sendMultiData()
{
    const CurlApi *curl = curlApi();
    auto *multi = static_cast<CURLM *>(m_info.multi.load());
    curl->multi_perform(multi, &m_info.running);
    readMultiMsg();
    // A finished reply may have led to a stop; checking here avoids starting one more wait.
    if (m_stop.load())
        return;
    // Unlike multi_wait, multi_poll also waits when there are no transfers, so an idle loop does
    // not spin.
    const CURLMcode res = curl->multi_poll(multi, nullptr, 0, pollInterval(), nullptr);
    if (res != CURLM_OK) {
        qCritical("curl multi poll error.res%d", int(res));
        QThread::msleep(pollInterval()); // a broken poll must not spin
    }
}

void HttpThread::readMultiMsg()
{
    const CurlApi *curl = curlApi();
    auto *multi = static_cast<CURLM *>(m_info.multi.load());
    int left = 0;
    while (CURLMsg *msg = curl->multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) {
            qCritical("CURL info read error :%d", int(msg->data.result));
            continue;
        }
        // Copied out first, because msg is no longer valid once the handle is removed from the
        // multi handle.
        CURL *easy = msg->easy_handle;
        handleCurlDone(msg);
        // Taken after handleCurlDone, which still needs the transfer. A redirect may have added a
        // new entry meanwhile, but under a different key, since the old handle still exists.
        Transfer *transfer = m_info.inFlight.take(easy);
        curl->multi_remove_handle(multi, easy);
        curl->easy_cleanup(easy);
        delete transfer;
    }
}

void HttpThread::handleCurlDone(CURLMsg *msg)
{
    const CurlApi *curl = curlApi();
    const int rc = msg->data.result;
    CURL *easy = msg->easy_handle;
    if (rc != CURLE_OK)
        qCritical("CURL error Code:%d", rc);
    long status = 0;
    curl->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200)
        qCritical("Http Status Code:%ld", status);
    Transfer *transfer = nullptr;
    curl->easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
    HttpReply *reply = transfer ? transfer->reply : nullptr;
    if (!reply) {
        qCritical("easy handle cannot fetch reply");
        emit taskDone(int(status));
        return;
    }

    // A redirect status without a usable Location falls through and ends the reply with that
    // status.
    if (rc == CURLE_OK && isRedirectStatus(int(status))) {
        char *location = nullptr;
        curl->easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
        if (location && followRedirect(transfer, location, int(status)))
            return;
    }

    // libcurl counts each time from the start of the transfer: a lookup at 0.02 and a connect at
    // 0.05 mean that connecting took 0.03 seconds. After redirects the figures cover the last hop,
    // as each hop has its own handle.
    double t[6] = {};
    curl->easy_getinfo(easy, CURLINFO_NAMELOOKUP_TIME, &t[0]);
    curl->easy_getinfo(easy, CURLINFO_CONNECT_TIME, &t[1]);
    curl->easy_getinfo(easy, CURLINFO_APPCONNECT_TIME, &t[2]);
    curl->easy_getinfo(easy, CURLINFO_PRETRANSFER_TIME, &t[3]);
    curl->easy_getinfo(easy, CURLINFO_STARTTRANSFER_TIME, &t[4]);
    curl->easy_getinfo(easy, CURLINFO_TOTAL_TIME, &t[5]);
    const QStringList parts = {
        QStringLiteral("total=%1").arg(g(t[5])), QStringLiteral("dns=%1").arg(g(t[0])),
        QStringLiteral("conn=%1").arg(g(t[1])), QStringLiteral("app_conn=%1").arg(g(t[2])),
        QStringLiteral("pretransfer=%1").arg(g(t[3])), QStringLiteral("starttransfer=%1").arg(g(t[4])),
        QStringLiteral("rc=%1").arg(rc), QStringLiteral("respCode=%1").arg(status),
        QStringLiteral("reason=%1").arg(endReason(rc)),
        QStringLiteral("request=%1").arg(reply->request().description())};
    LOG_INFO(QStringLiteral("CURL CONNECT INFO: ") + parts.join(QLatin1Char(',')));
    endTransfer(reply, rc, int(status));
}

// Follows one hop in place of libcurl. Returns false when the reply ends here instead.
bool HttpThread::followRedirect(Transfer *transfer, const char *location, int status)
{
    HttpReply *reply = transfer->reply;
    const QUrl from(reply->request().url());
    const QUrl to(QString::fromUtf8(location));
    int failure = CURLE_OK;
    // The count starts at 0, so ten hops are followed and the eleventh redirect is refused.
    if (reply->redirectCount() >= kMaxRedirects)
        failure = CURLE_TOO_MANY_REDIRECTS;
    else if (!to.isValid() || (to.scheme() != QLatin1String("https") && to.scheme() != QLatin1String("http")))
        failure = CURLE_UNSUPPORTED_PROTOCOL;
    else if (from.scheme() == QLatin1String("https") && to.scheme() != QLatin1String("https"))
        failure = CURLE_UNSUPPORTED_PROTOCOL; // never downgrade a TLS request
    if (failure != CURLE_OK) {
        LOG_WARNING(QStringLiteral("redirect refused:from=%1,to=%2,hops=%3")
                        .arg(from.toString(), to.toString()).arg(reply->redirectCount()));
        endTransfer(reply, failure, status);
        // True although the hop was refused: the reply has been ended, and on false handleCurlDone
        // would end it a second time.
        return true;
    }
    HttpRequest &request = reply->mutableRequest();
    // The line is removed from the reply's own request, so it stays out on later hops even if one
    // leads back to the first host.
    if (to.host().compare(reply->originHost(), Qt::CaseInsensitive) != 0)
        request.removeHeader(QStringLiteral("kx-token"));
    request.setUrl(to.toString());
    reply->setRedirectCount(reply->redirectCount() + 1);
    // Body bytes left by this hop must not precede those of the next one.
    reply->m_resp.clear();
    // Once a GET, the chain stays a GET: a POST answered by 302 and then 307 does not send its
    // body again. A POST answered by 307 or 308 at once is repeated with its body.
    const bool asGet = transfer->asGet || status == 303
                    || ((status == 301 || status == 302) && reply->method() == Post);
    startTransfer(reply, asGet); // a failed start has ended the reply
    return true;
}

void HttpThread::endTransfer(HttpReply *reply, int rc, int status)
{
    // Both codes are stored before the signal, so receivers can rely on isError(). The reply is
    // not touched after terminated, as its owner may then dispose of it.
    reply->setCurlCode(rc);
    reply->setHttpError(status);
    emit reply->terminated(endReason(rc));
    emit taskDone(status);
}

void HttpThread::abandonTransfers()
{
    // Transfers exist only once the library is loaded.
    const CurlApi *curl = curlApi();
    for (auto it = m_info.inFlight.begin(); it != m_info.inFlight.end(); ++it) {
        Transfer *transfer = it.value();
        if (void *multi = m_info.multi.load())
            curl->multi_remove_handle(static_cast<CURLM *>(multi), static_cast<CURL *>(it.key()));
        curl->easy_cleanup(static_cast<CURL *>(it.key()));
        // The owner still hears of the end: stopped for a download, a network error otherwise.
        HttpReply *reply = transfer->reply;
        // The abort code alone does not count as an error in isError(); the status 0 set next
        // does.
        reply->setCurlCode(CURLE_ABORTED_BY_CALLBACK);
        reply->setHttpError(0);
        emit reply->terminated(reply->method() == ProgressGet ? HttpReply::ProgressStopped
                                                              : HttpReply::NetError);
        delete transfer;
    }
    m_info.inFlight.clear();
}

size_t HttpThread::headerFunc(char *data, size_t size, size_t count, void *user)
{
    const size_t n = size * count;
    auto *transfer = static_cast<Transfer *>(user);
    if (!transfer || !transfer->reply) {
        qCritical("headerFunc error");
        // Reports the bytes as consumed even without a reply, because any other count makes
        // libcurl abort the transfer with a write error.
        return n;
    }
    transfer->reply->writeHeader(data, int(n));
    return n;
}

size_t HttpThread::writeFunc(char *data, size_t size, size_t count, void *user)
{
    const size_t n = size * count;
    auto *transfer = static_cast<Transfer *>(user);
    if (!transfer || !transfer->reply) {
        qCritical("writeFunc error");
        return n;
    }
    // The body of a response that is followed is not the reply's body.
    const CurlApi *curl = curlApi();
    long status = 0;
    curl->easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
    char *location = nullptr;
    curl->easy_getinfo(transfer->easy, CURLINFO_REDIRECT_URL, &location);
    if (isRedirectStatus(int(status)) && location)
        return n;
    transfer->reply->writeResponse(data, int(n));
    // For a plain reply m_resp is the whole body so far; for an HttpProgressReply it is this chunk
    // alone.
    emit transfer->reply->modify(transfer->reply->m_resp);
    return n;
}

int HttpThread::progressFunc(void *user, qint64 dltotal, qint64 dlnow, qint64, qint64)
{
    auto *transfer = static_cast<Transfer *>(user);
    if (!transfer || !transfer->reply)
        return 0;
    // The cast is unchecked. startTransfer installs this callback just for ProgressGet, so a reply
    // with that method must be an HttpProgressReply.
    auto *reply = static_cast<HttpProgressReply *>(transfer->reply);
    if (reply->isStopped()) {
        LOG_INFO(QStringLiteral("progress stopped :") + QStringLiteral(":proReply->request().url()=%1")
                     .arg(reply->request().url()));
        // A nonzero result makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK, which
        // endReason maps to ProgressStopped. A stop therefore takes effect at the next progress
        // call, not inside setStopped().
        return 1;
    }
    reply->setProgress(dltotal, dlnow);
    emit reply->progressChanged();
    return 0;
}

} // namespace KX
