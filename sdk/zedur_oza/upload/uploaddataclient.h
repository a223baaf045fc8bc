#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class QSocketNotifier;
class QTcpSocket;
class QTimer;

namespace zedur_upload {

// One connection to one endpoint's host: one request at a time, kept alive where the answer
// allows. A data chunk is streamed from the file as the socket drains, so that no chunk is held in
// memory; it carries only the headers written here, so nothing of the caller's identity can reach
// the data endpoint. A small request goes out whole in one write with Nagle off: a head and a body
// sent apart would wait on the peer's delayed acknowledgement (tens of milliseconds a request).
class UploadDataClient : public QObject
{
    Q_OBJECT
public:
    // ok false: the connection failed, stalled or the answer was malformed (error says why).
    using Done = std::function<void(bool ok, int status, const QByteArray &body, const QString &error)>;

    UploadDataClient(const QUrl &url, int stallTimeoutMs, QObject *parent = nullptr);
    ~UploadDataClient() override;

    // Sends length bytes of the file from offset with the ticket and, when not empty, the running
    // MD5 states of the file known within them ("offset:hex,..."); done comes exactly once, unless
    // abort() comes first.
    void post(const QString &filePath, qint64 offset, qint64 length, const QByteArray &ticket, const QByteArray &states,
              Done done);
    // A request with a body in memory to url (on the same scheme, host and port as the client's),
    // with the given headers; done as for post().
    void postBody(const QUrl &url, const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &body, Done done);
    void abort();
    // True when url is served by this client's connection.
    bool serves(const QUrl &url) const;

private:
    void begin();
    void connectSocket();
    void writeRequest();
    void feed();
    // True when the zero-copy path took the body on (done, waiting, or failed).
    bool sendFromFile();
    void onReadyRead();
    void fail(const QString &error);
    void complete(bool ok, int status, const QByteArray &body, const QString &error);

    QUrl m_url;
    int m_stallTimeoutMs;
    QTcpSocket *m_socket = nullptr;
    QTimer *m_stall = nullptr;
    QFile m_file;
    qint64 m_left = 0;
    qint64 m_sent = 0;      // the file offset the zero-copy path sends from
    qint64 m_bodyStart = 0;
    QPointer<QSocketNotifier> m_writable; // plain TCP: writable again after a full socket
    QByteArray m_head;
    QByteArray m_response;
    Done m_done;
    bool m_busy = false;
};

} // namespace zedur_upload
