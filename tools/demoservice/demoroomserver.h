#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class DemoRoomTicket;
class QLocalSocket;

// The room server (roomd) the demo's classes are held on, as the service talks to it: told when
// a class ends, with a notice signed with the ticket key. One connection, opened when a notice
// is to go and closed once every notice sent is answered (roomd closes a connection that does
// not join soon); the notices go in order, each answered by one reply.
// Without a socket nothing is sent (the rooms are then in the programs' own processes).
class DemoRoomServer : public QObject
{
    Q_OBJECT
public:
    DemoRoomServer(const DemoRoomTicket &tickets, QObject *parent = nullptr);
    ~DemoRoomServer() override;

    void setSocket(const QString &path) { m_path = path; }
    QString socket() const { return m_path; }

    // Tells the room server that the class of the room is over.
    void endRoom(quint32 roomId);

signals:
    // The server's answer to one notice: result 0 and the participants told, or its refusal
    // (roomendnotice.h's check); -1 when the server could not be reached or went away first.
    void roomEnded(quint32 roomId, int result, int told);

private:
    void connectNow();
    void readReplies();
    void failPending(const QString &why);
    void closeQuietly();

    const DemoRoomTicket &m_tickets;
    QString m_path;
    QLocalSocket *m_socket = nullptr;
    QByteArray m_buffer;
    quint32 m_seq = 0;
    QList<QByteArray> m_unsent;      // frames waiting for the connection
    QMap<quint32, quint32> m_pending; // seq -> room id, sent or waiting
};
