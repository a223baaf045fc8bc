#pragma once

#include "testcertificates.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <functional>

class QTcpServer;
class TlsTestServer;
class QTcpSocket;

// A real HTTP and HTTPS server on 127.0.0.1 that plays the remote service: scripted replies by
// path, every request recorded, delays, dropped connections and byte ranges of served files.
class TestService : public QObject
{
    Q_OBJECT
public:
    using HeaderList = QList<QPair<QByteArray, QByteArray>>;

    struct Reply
    {
        int status = 200;
        HeaderList headers;
        QByteArray body;
        // Milliseconds between the request's arrival and the reply.
        int delayMs = 0;
        // Kept back until releaseHeld(): the test sees the client waiting for it, then lets it go.
        bool held = false;
        // Close the connection instead of answering. Qt's HTTP stack sends a request again by
        // itself when a connection closes before any reply byte, so this is seen more than once.
        bool drop = false;
        // When not negative: send the headers and only this many bytes of the body, then close.
        // The client sees a transport error (the remote host closed) and does not retry alone.
        int cutAfter = -1;
        // False: no Content-Length header; the body ends when the connection closes.
        bool sendContentLength = true;

        static Reply json(const QByteArray &body, int status = 200);
        static Reply dropped();
        // The status line and headers announce the whole body, then the connection closes.
        static Reply cut();
    };

    struct Request
    {
        QByteArray method;
        QByteArray path;  // without the query
        QByteArray query;
        HeaderList headers;
        QByteArray body;
        bool tls = false;

        QByteArray header(const QByteArray &name) const;
        QList<QByteArray> headerNames() const;
    };

    explicit TestService(TestCertificates::Authority authority = TestCertificates::Trusted,
                         QObject *parent = nullptr);
    ~TestService() override;

    // Listens on two free ports of 127.0.0.1; false when the certificates or a port failed.
    bool start();
    QString errorString() const { return m_error; }

    quint16 httpPort() const;
    quint16 httpsPort() const;
    QString httpUrl() const;   // "http://127.0.0.1:<port>/"
    QString httpsUrl() const;  // "https://127.0.0.1:<port>/"

    // The reply for a path ("/user/auth/keepalive"); it answers every request of that path.
    void setReply(const QByteArray &path, const Reply &reply);
    // Replies taken in turn, one per request; the last one stays for any further request.
    void setReplies(const QByteArray &path, const QList<Reply> &replies);
    // A file served by GET and HEAD with "Range: bytes=a-b" support.
    void setFile(const QByteArray &path, const QByteArray &content, const HeaderList &headers = {});
    // Alters the reply made for a request of a served file before it goes out: a delay, a cut,
    // another status or body (a server that ignores Range, a short range).
    using FileHook = std::function<void(const Request &request, Reply &reply)>;
    void setFileHook(const QByteArray &path, const FileHook &hook);
    // A reply made for each request of the path from the request itself (a small service with
    // state of its own); it goes before scripted replies of the same path.
    using Handler = std::function<Reply(const Request &request)>;
    void setHandler(const QByteArray &path, const Handler &handler);
    void clear();
    // Sends the replies held back so far, in the order their requests came.
    void releaseHeld();

    QList<Request> requests() const { return m_requests; }
    QList<Request> requests(const QByteArray &path) const;
    // Milliseconds since start() at which each request arrived, parallel to requests().
    QList<qint64> arrivalTimes() const { return m_arrivals; }
    void clearRequests();

signals:
    void requestReceived(const TestService::Request &request);

private:
    struct Connection;

    void onNewConnection(QTcpSocket *socket, bool tls);
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Request &request);
    Reply replyFor(const Request &request);
    Reply baseReply(const Request &request);
    static void writeReply(QTcpSocket *socket, const Reply &reply, bool headOnly);

    TestCertificates::Authority m_authority;
    QTcpServer *m_http = nullptr;
    TlsTestServer *m_https = nullptr;
    QHash<QByteArray, QList<Reply>> m_replies;
    QHash<QByteArray, QPair<QByteArray, HeaderList>> m_files;
    QHash<QByteArray, FileHook> m_fileHooks;
    QHash<QByteArray, Handler> m_handlers;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<std::function<void()>> m_held;
    QList<Request> m_requests;
    QList<qint64> m_arrivals;
    qint64 m_startMs = 0;
    QString m_error;
};
