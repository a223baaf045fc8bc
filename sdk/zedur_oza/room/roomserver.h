#pragma once

#include "roomhub.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace zedur {

// Rooms of the room stand-in behind a local socket (wire format in roomwire.h), so that room
// objects of several processes share them. Peers of another user are refused; a malformed or
// oversized frame closes only its own connection.
class RoomServer : public QObject
{
    Q_OBJECT
public:
    explicit RoomServer(QObject *parent = nullptr);
    ~RoomServer() override;

    // Listens at path, owner-only. A stale socket file is replaced; a live server there is not.
    bool listen(const QString &path);
    QString errorString() const { return m_error; }
    QString socketPath() const { return m_path; }
    int connectionCount() const { return int(m_connections.size()); }

    // The runtime folder's socket that roomd uses by default.
    static QString defaultSocketPath();

    class Connection;

private:
    void accept();
    void drop(Connection *connection);
    void handle(Connection *connection, const QByteArray &message);

    RoomHub m_hub;
    QLocalServer *m_server = nullptr;
    std::vector<std::unique_ptr<Connection>> m_connections;
    QString m_path;
    QString m_error;
};

} // namespace zedur
