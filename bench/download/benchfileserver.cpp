#include "benchfileserver.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

namespace {
constexpr qint64 kBlock = 256 * 1024;
constexpr qint64 kHighWater = 2 * 1024 * 1024;
} // namespace

BenchFileServer::BenchFileServer(const QString &filePath, QObject *parent)
    : QObject(parent), m_filePath(filePath), m_size(QFileInfo(filePath).size()), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            m_connections.insert(socket, Connection());
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { pump(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                delete m_connections.value(socket).file;
                m_connections.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

bool BenchFileServer::listen() { return m_server->listen(QHostAddress::LocalHost); }

quint16 BenchFileServer::port() const { return m_server->serverPort(); }

void BenchFileServer::onReadyRead(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    it->input += socket->readAll();
    // One request at a time: the next is read when the body of this one is out.
    while (it->left == 0) {
        const int end = it->input.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = it->input.left(end).split('\n');
        it->input.remove(0, end + 4);
        QByteArray range;
        for (const QByteArray &line : lines) {
            if (line.toLower().startsWith("range:"))
                range = line.mid(6).trimmed();
        }
        answer(socket, lines.value(0).split(' ').value(0), range);
        it = m_connections.find(socket);
    }
}

void BenchFileServer::answer(QTcpSocket *socket, const QByteArray &method, const QByteArray &range)
{
    Connection &c = m_connections[socket];
    qint64 from = 0;
    qint64 to = m_size - 1;
    QByteArray head;
    static const QRegularExpression form(QStringLiteral("^bytes=(\\d+)-(\\d*)$"));
    const QRegularExpressionMatch m = form.match(QString::fromLatin1(range));
    if (m.hasMatch()) {
        from = m.captured(1).toLongLong();
        if (!m.captured(2).isEmpty())
            to = qMin(m.captured(2).toLongLong(), m_size - 1);
        head = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + QByteArray::number(from) + '-'
               + QByteArray::number(to) + '/' + QByteArray::number(m_size) + "\r\n";
    } else {
        head = "HTTP/1.1 200 OK\r\n";
    }
    head += "Accept-Ranges: bytes\r\nLast-Modified: Mon, 07 Dec 2026 12:00:00 GMT\r\nContent-Length: "
            + QByteArray::number(to - from + 1) + "\r\n\r\n";
    socket->write(head);
    if (method == "HEAD")
        return;
    if (!c.file) {
        c.file = new QFile(m_filePath);
        c.file->open(QIODevice::ReadOnly);
    }
    c.file->seek(from);
    c.left = to - from + 1;
    pump(socket);
}

void BenchFileServer::pump(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    while (it->left > 0 && socket->bytesToWrite() < kHighWater) {
        const QByteArray block = it->file->read(qMin(kBlock, it->left));
        if (block.isEmpty()) {
            socket->abort();
            return;
        }
        socket->write(block);
        it->left -= block.size();
    }
    if (it->left == 0 && !it->input.isEmpty())
        onReadyRead(socket);
}
