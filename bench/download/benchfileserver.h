#pragma once

#include <QString>

// A small HTTP/1.1 file server for the benchmark: one file, HEAD and GET with "Range: bytes=a-b",
// keep-alive. Each connection is served on a thread of its own and the body goes out with
// sendfile, so the server stays out of the way of whichever client is measured, also of one
// that opens several connections.
class BenchFileServer
{
public:
    explicit BenchFileServer(const QString &filePath);
    ~BenchFileServer();
    BenchFileServer(const BenchFileServer &) = delete;
    BenchFileServer &operator=(const BenchFileServer &) = delete;

    bool listen();
    quint16 port() const { return m_port; }
    // Accepts connections until the process ends.
    void run();

private:
    void serve(int client) const;

    QString m_filePath;
    long long m_size = 0;
    int m_listener = -1;
    quint16 m_port = 0;
};
