#pragma once

#include <QList>
#include <QMutex>
#include <QObject>

namespace KX {

class HttpHelperBase;
class HttpProgressReply;
class HttpReply;
class HttpRequest;
class HttpThread;

// Front end of the libcurl road: creates replies, queues them for the HTTP thread and turns
// each reply's end into its public signals.
class GlobalNetworkManager : public QObject
{
    Q_OBJECT
public:
    enum HttpState {
        Connected = 0,
        Disconnected = 1,
    };
    Q_ENUM(HttpState)

    static GlobalNetworkManager *instance();

    void startThread();
    void exitThread();
    bool isThreadRunning() const;

    HttpReply *get(const HttpRequest &request);
    HttpReply *post(const HttpRequest &request);
    HttpProgressReply *getWithProgress(const HttpRequest &request);

    static void getUrlRequest(const QString &url, HttpHelperBase *receiver);
    static void postJsonRequest(const QString &url, const QByteArray &json, HttpHelperBase *receiver);
    static bool ifCompressedEncoding(HttpReply *reply);

signals:
    void netWorkStateChanged(KX::GlobalNetworkManager::HttpState state);
    void httpFatalErrorOccurred();

private slots:
    void checkNetworkState(int stateCode);
    void onHttpReplyTerminated(int reason);

private:
    explicit GlobalNetworkManager(QObject *parent = nullptr);
    HttpReply *createReply(const HttpRequest &request, int method);
    void onTaskDone(int httpCode);

    HttpThread *m_thread = nullptr;
    bool m_networkBroken = false;
    bool m_stopping = false;
};

// The queue between the calling thread and the HTTP thread; it never owns the replies.
class GlobalHttpTaskHolder : public QObject
{
    Q_OBJECT
public:
    static GlobalHttpTaskHolder *instance();
    // Queues the reply and wakes the HTTP thread that waits for work.
    void append(HttpReply *reply);
    HttpReply *takeFirst();
    bool isEmpty();

    // The running HTTP thread registers while its loop runs.
    void setWaiter(HttpThread *thread);
    void clearWaiter(HttpThread *thread);

private:
    QList<HttpReply *> m_replies;
    HttpThread *m_waiter = nullptr;
    QMutex m_mutex;
};

} // namespace KX
