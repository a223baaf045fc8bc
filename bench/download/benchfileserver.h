#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QFile;
class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 file server for the benchmark: one file, HEAD and GET with "Range: bytes=a-b",
// keep-alive, the body streamed from disk as the socket drains so the server stays small.
class BenchFileServer : public QObject
{
    Q_OBJECT
public:
    BenchFileServer(const QString &filePath, QObject *parent = nullptr);
    bool listen();
    quint16 port() const;

private:
    struct Connection
    {
        QByteArray input;
        QFile *file = nullptr;
        qint64 left = 0;
    };

    void onReadyRead(QTcpSocket *socket);
    void pump(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QByteArray &method, const QByteArray &range);

    QString m_filePath;
    qint64 m_size = 0;
    QTcpServer *m_server = nullptr;
    QHash<QTcpSocket *, Connection> m_connections;
};
