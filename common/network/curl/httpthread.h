#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>

struct CURLMsg;

namespace KX {

class HttpReply;

// The libcurl worker: takes queued replies, runs every transfer on one multi handle and tells
// each reply how it ended.
class HttpThread : public QThread
{
    Q_OBJECT
public:
    // Redirects are followed here, not by libcurl, so that the hop limit, the scheme rule and the
    // session token rule can be checked on every hop.
    static constexpr int kMaxRedirects = 10;

    explicit HttpThread(QObject *parent = nullptr);
    ~HttpThread() override;

    // How long the loop waits at most for network activity or new work before it looks again
    // (100 ms); a new request or a stop ends the wait at once.
    static void setPollInterval(int ms);
    static int pollInterval();

    void requestStop();
    // Ends the current wait at once (any thread): new work is queued or the loop should stop.
    void wakeUp();
    bool isStopping() const { return m_stop.load(); }

    // A CA bundle to trust instead of the system's; empty means the system's.
    static void setCaBundle(const QString &path);
    static QString caBundle();
    // Authorities (PEM) trusted besides the bundle above or the system's, as for a local service.
    static void setExtraCaCertificates(const QByteArray &pem);

    // Ends every transfer still in flight with a result; called once the loop has stopped.
    void abandonTransfers();

signals:
    void taskDone(int httpCode);

protected:
    void run() override;
    virtual HttpReply *takeReply();
    virtual bool isTaskEmpty();

private:
    struct Transfer;
    struct GlobalHttpInfo
    {
        void init();
        std::atomic<void *> multi{nullptr}; // CURLM; read by wakeUp() on other threads
        int running = 0;
        QHash<void *, Transfer *> inFlight; // easy handle -> its transfer
    };

    void prepareHttpRequest();
    bool startTransfer(HttpReply *reply, bool asGet);
    bool addEasyHandle(void *easy, const QString &url);
    void sendMultiData();
    void readMultiMsg();
    void handleCurlDone(CURLMsg *msg);
    bool followRedirect(Transfer *transfer, const char *location, int status);
    void endTransfer(HttpReply *reply, int rc, int status);

public:
    static size_t headerFunc(char *data, size_t size, size_t count, void *user);
    static size_t writeFunc(char *data, size_t size, size_t count, void *user);
    static int progressFunc(void *user, qint64 dltotal, qint64 dlnow, qint64 ultotal, qint64 ulnow);

private:
    GlobalHttpInfo m_info;
    std::atomic<bool> m_stop{false};
};

} // namespace KX
