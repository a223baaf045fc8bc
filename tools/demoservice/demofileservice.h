#pragma once

#include "demohttp.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class DemoPartHasher;

class QTcpServer;
class QTcpSocket;
class QTimer;

// The demo's file service, as the upload service speaks to it: authorisation, pre-upload check
// and metadata on the HTTPS files port ("/filesys/..."), the data on a plain-HTTP port of its own
// that knows only one-use tickets (and takes the sender's running digest state at a chunk's start,
// checked, to hash chunks side by side). Received files are kept under FOLDER/files/<file key>; a plain
// PUT to "/put/<name>" on the data port stores FOLDER/put/<name> (the benchmark's anchor).
// Switches, set through the control path: throttle the data port, cut its connection once after
// some bytes, refuse transfers with a code, or confirm with a wrong digest.
class DemoFileService : public QObject
{
    Q_OBJECT
public:
    using Logger = std::function<void(const QString &kind, const DemoHttp::Request &request)>;
    // A confirmation that matched a whole stored file: the confirming request (with the
    // transfer's headers), the file's size and digest.
    using ConfirmedHandler = std::function<void(const DemoHttp::Request &request, qint64 size, const QByteArray &md5)>;

    DemoFileService(const QString &folder, Logger logger, QObject *parent = nullptr);
    ~DemoFileService() override;

    bool listen();
    QString errorString() const;
    // "http://127.0.0.1:<port>/upload"
    QString dataUrl() const;
    // Where received files are kept, each under its file key.
    QString storeFolder() const { return m_folder + QStringLiteral("/files"); }
    void setConfirmedHandler(ConfirmedHandler handler) { m_confirmed = std::move(handler); }
    // The whole contents of a received file, by its key; false for a key never stored.
    bool storedFile(const QByteArray &key, QByteArray *content) const;

    // A request to "/filesys/..." on the HTTPS files port.
    DemoHttp::Reply handle(const DemoHttp::Request &request);
    // The control operation "filesys": {"throttle_bps", "cut_after", "cuts" (default 1),
    // "refuse_code", "wrong_confirm"}
    // (each absent one is off), or {"hold": {"key", "size", "md5"}} to hold a file already.
    QJsonObject control(const QJsonObject &body, QString *error);

    // One line of a request head on the data port, index 0 being the request line: More, End
    // (the blank line) or Bad.
    enum class HeadLine { More, End, Bad };
    static HeadLine takeHeadLine(DemoHttp::Request &request, const QByteArray &line, int index);

private:
    struct Session
    {
        QByteArray key;
        qint64 size = 0;
        QByteArray md5;
        QString partPath;
        // The digest of the partial file, worked out beside the data port as the file grows.
        std::shared_ptr<DemoPartHasher> hasher;
    };
    struct Stored
    {
        qint64 size = 0;
        QByteArray md5;
    };
    struct Connection;

    QByteArray newTicket(const QByteArray &session);
    void onConnection();
    void onData(Connection *c);
    bool startBody(Connection *c);
    void finishBody(Connection *c);
    // The whole file of a session is in: into the store under its key with the digest of what
    // arrived (empty: work it out from the file), and the answer to the connection, if still there.
    void storeWhole(Connection *c, const QByteArray &session, QByteArray md5, bool close);
    void reply(Connection *c, int status, const QJsonObject &envelope, bool close);
    void tick();

    QString m_folder;
    Logger m_logger;
    ConfirmedHandler m_confirmed;
    QTcpServer *m_server = nullptr;
    QTimer *m_throttle = nullptr;
    QHash<QByteArray, Session> m_sessions; // by key, size and digest
    QHash<QByteArray, QByteArray> m_tickets; // ticket -> session
    QHash<QByteArray, Stored> m_stored;    // by file key
    QHash<QTcpSocket *, Connection *> m_connections;
    QByteArray m_piece; // what the data port reads goes through here to the file
    qint64 m_throttleBps = 0;
    qint64 m_cutAfter = -1; // data bytes still to take before the next cut
    qint64 m_cutEvery = -1;
    int m_cutsLeft = 0;
    int m_refuseCode = 0;
    bool m_wrongConfirm = false;
};
