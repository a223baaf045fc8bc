#pragma once

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QUrl>

#include <functional>

class QTcpSocket;
class QTimer;

namespace zedur_upload {

// The connection to the data endpoint: one request at a time on a kept-alive connection, the
// chunk streamed from the file as the socket drains, so that no chunk is held in memory. It
// writes only the headers given here: nothing of the caller's identity can reach that endpoint.
class UploadDataClient : public QObject
{
    Q_OBJECT
public:
    // ok false: the connection failed, stalled or the answer was malformed (error says why).
    using Done = std::function<void(bool ok, int status, const QByteArray &body, const QString &error)>;

    UploadDataClient(const QUrl &url, int stallTimeoutMs, QObject *parent = nullptr);
    ~UploadDataClient() override;

    // Sends length bytes of the file from offset with the ticket and, when not empty, the running
    // MD5 state of the file before offset (hex); done comes exactly once, unless abort() comes first.
    void post(const QString &filePath, qint64 offset, qint64 length, const QByteArray &ticket, const QByteArray &state,
              Done done);
    void abort();

private:
    void connectSocket();
    void writeRequest();
    void feed();
    void onReadyRead();
    void fail(const QString &error);
    void complete(bool ok, int status, const QByteArray &body, const QString &error);

    QUrl m_url;
    int m_stallTimeoutMs;
    QTcpSocket *m_socket = nullptr;
    QTimer *m_stall = nullptr;
    QFile m_file;
    qint64 m_left = 0;
    QByteArray m_head;
    QByteArray m_response;
    Done m_done;
    bool m_busy = false;
};

} // namespace zedur_upload
