/*
 * Answers HTTP requests for a single file on the loopback interface. listen() binds a port picked
 * by the kernel and must succeed before port() or run() is used. run() then accepts for good and
 * hands each socket to a detached thread in serve(), which reads request heads one after another
 * and replies with the whole file or one range of it. Those threads share the path and size, which
 * stay unchanged after construction, and they hold a pointer to the server, so it must outlive
 * them.
 */
#include "benchfileserver.h"

#include <QFileInfo>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

// send() may take just part of the text, hence the loop. MSG_NOSIGNAL makes a closed peer an error
// return instead of a SIGPIPE that would end the whole process.
bool sendAll(int fd, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// The value of a header in a request head, empty when absent (names compared case-blind).
std::string headerOf(const std::string &head, const char *name)
{
    const size_t nameLength = std::strlen(name);
    // Starting at the first line break skips the request line.
    size_t at = head.find("\r\n");
    while (at != std::string::npos && at + 2 < head.size()) {
        const size_t begin = at + 2;
        const size_t end = head.find("\r\n", begin);
        const std::string line = head.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        // The length test guards the index, and the colon must follow the name directly, so
        // "Range" does not match a longer name that begins with it.
        if (line.size() > nameLength && line[nameLength] == ':' && strncasecmp(line.c_str(), name, nameLength) == 0) {
            size_t v = nameLength + 1;
            while (v < line.size() && line[v] == ' ')
                ++v;
            return line.substr(v);
        }
        at = end;
    }
    return std::string();
}

} // namespace

BenchFileServer::BenchFileServer(const QString &filePath) : m_filePath(filePath), m_size(QFileInfo(filePath).size()) {}

BenchFileServer::~BenchFileServer()
{
    if (m_listener >= 0)
        ::close(m_listener);
}

bool BenchFileServer::listen()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The port in address is still 0, which asks the kernel for a free one; getsockname then
    // writes the chosen port back.
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
        || ::listen(m_listener, 64) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return false;
    m_port = ntohs(address.sin_port);
    return true;
}

void BenchFileServer::run()
{
    for (;;) {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        std::thread([this, client] { serve(client); }).detach();
    }
}

void BenchFileServer::serve(int client) const
{
    const int one = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    const int file = ::open(m_filePath.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    std::string input;
    char buffer[8192];
    // If the file could not be opened, the connection is closed without an answer.
    while (file >= 0) {
        size_t end;
        // A head may arrive in pieces, or several in one read; whatever follows the blank line
        // stays in input for the next round.
        while ((end = input.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
            if (n <= 0) {
                end = std::string::npos;
                break;
            }
            input.append(buffer, size_t(n));
        }
        if (end == std::string::npos)
            break;
        const std::string head = input.substr(0, end + 2);
        input.erase(0, end + 4);

        long long from = 0;
        long long to = m_size - 1;
        std::string answer;
        const std::string range = headerOf(head, "Range");
        long long a = -1;
        long long b = -1;
        // "bytes=100-" parses one number and runs to the end of the file, "bytes=0-99" parses two.
        // Without the header nothing parses, and the whole file goes out with 200.
        const int parsed = std::sscanf(range.c_str(), "bytes=%lld-%lld", &a, &b);
        if (parsed >= 1 && a >= 0 && a < m_size) {
            from = a;
            // The end is clipped to the file: 900-2000 of 1000 bytes becomes 900-999, 100 bytes
            // long.
            if (parsed == 2 && b >= a)
                to = std::min(b, m_size - 1);
            answer = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(from) + '-'
                     + std::to_string(to) + '/' + std::to_string(m_size) + "\r\n";
        } else {
            answer = "HTTP/1.1 200 OK\r\n";
        }
        answer += "Accept-Ranges: bytes\r\nLast-Modified: Mon, 07 Dec 2026 12:00:00 GMT\r\nContent-Length: "
                  + std::to_string(to - from + 1) + "\r\n\r\n";
        if (!sendAll(client, answer))
            break;
        if (head.compare(0, 5, "HEAD ") == 0)
            continue;
        off_t offset = off_t(from);
        long long left = to - from + 1;
        while (left > 0) {
            // sendfile advances offset itself, so a partial transfer resumes where it stopped.
            const ssize_t n = ::sendfile(client, file, &offset, size_t(std::min<long long>(left, 1 << 30)));
            if (n <= 0)
                break;
            left -= n;
        }
        // The promised Content-Length was not reached, so the connection cannot carry another
        // answer.
        if (left > 0)
            break;
    }
    if (file >= 0)
        ::close(file);
    ::close(client);
}
