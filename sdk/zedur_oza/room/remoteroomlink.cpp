#include "remoteroomlink.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zedur {

RemoteRoomLink::RemoteRoomLink(RoomEndpoint *endpoint) : m_endpoint(endpoint) {}

RemoteRoomLink::~RemoteRoomLink() { close(); }

bool RemoteRoomLink::connectTo(const std::string &socketPath, std::string *error)
{
    auto fail = [&](const std::string &why) {
        if (error)
            *error = why;
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        return false;
    };
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.empty() || socketPath.size() >= sizeof(address.sun_path))
        return fail("bad socket path");
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return fail(std::strerror(errno));
    if (::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0)
        return fail(std::string("connect: ") + std::strerror(errno));
    // Room traffic goes only to a server of the same user.
    ucred peer{};
    socklen_t size = sizeof(peer);
    if (::getsockopt(m_fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid())
        return fail("server runs as another user");
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_open = true;
        m_closing = false;
        m_seated = false;
        m_replies.clear();
    }
    m_path = socketPath;
    m_reader = std::thread([this] { readLoop(); });
    return true;
}

void RemoteRoomLink::close()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_closing = true;
    }
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
    if (m_reader.joinable())
        m_reader.join();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    std::lock_guard<std::mutex> guard(m_lock);
    m_open = false;
    m_replied.notify_all();
}

bool RemoteRoomLink::readExactly(unsigned char *to, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::recv(m_fd, to + done, size - done, 0);
        if (n > 0)
            done += size_t(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return false;
    }
    return true;
}

void RemoteRoomLink::readLoop()
{
    for (;;) {
        unsigned char header[4];
        if (!readExactly(header, sizeof(header)))
            break;
        const int length = WireMessage::frameLength(header);
        if (length < 0)
            break;
        QByteArray body(length, Qt::Uninitialized);
        if (!readExactly(reinterpret_cast<unsigned char *>(body.data()), size_t(length)))
            break;
        std::optional<WireMessage> message = WireMessage::parse(body);
        if (!message)
            break;
        if (message->type == WireMessage::Event) {
            const RoomEvent event = message->toEvent();
            if (event.kind == RoomEvent::Connect || event.kind == RoomEvent::Kickout) {
                // Kicked or replaced by a newer connection, this one holds no seat any more.
                std::lock_guard<std::mutex> guard(m_lock);
                m_seated = event.kind == RoomEvent::Connect && event.a == 0;
            }
            m_endpoint->postEvent(event);
        } else if (message->type == WireMessage::RemoteFrame) {
            if (std::shared_ptr<const FrameCopy> frame = message->toFrame(1))
                m_endpoint->postRemoteFrame(message->number(0), quint8(message->number(1)), frame);
        } else if (message->type == WireMessage::Reply) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_replies[message->seq] = std::move(*message);
            m_replied.notify_all();
        } else {
            break;
        }
    }
    bool lost;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_open = false;
        lost = !m_closing && m_seated;
        m_replied.notify_all();
    }
    if (lost) {
        RoomEvent gone;
        gone.kind = RoomEvent::Disconnect;
        m_endpoint->postEvent(gone);
    }
}

bool RemoteRoomLink::write(const QByteArray &frame)
{
    if (frame.isEmpty())
        return false;
    std::lock_guard<std::mutex> guard(m_writeLock);
    size_t done = 0;
    while (done < size_t(frame.size())) {
        const ssize_t n = ::send(m_fd, frame.constData() + done, size_t(frame.size()) - done, MSG_NOSIGNAL);
        if (n > 0)
            done += size_t(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return false;
    }
    return true;
}

bool RemoteRoomLink::relayFrame(RoomEndpoint *, quint8 picId, const std::shared_ptr<const FrameCopy> &frame)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_open)
            return false;
    }
    return frame && write(WireMessage::fromFrame(WireMessage::Frame, 0, picId, frame->frame).toFrame());
}

std::optional<WireMessage> RemoteRoomLink::exchange(WireMessage message)
{
    quint32 seq;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_open)
            return std::nullopt;
        seq = m_nextSeq++;
    }
    message.seq = seq;
    if (!write(message.toFrame()))
        return std::nullopt;
    std::unique_lock<std::mutex> guard(m_lock);
    m_replied.wait_for(guard, std::chrono::milliseconds(kReplyTimeoutMs),
                       [&] { return m_replies.count(seq) || !m_open; });
    auto it = m_replies.find(seq);
    if (it == m_replies.end())
        return std::nullopt;
    WireMessage reply = std::move(it->second);
    m_replies.erase(it);
    return reply;
}

int RemoteRoomLink::join(RoomEndpoint *, quint32 roomId, const JoinRequest &request)
{
    // A join after the connection was lost (the room object's rejoin) connects again; the
    // server gives the uid's seat to the new connection.
    bool open;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        open = m_open;
    }
    if (!open && !m_path.empty()) {
        close();
        if (!connectTo(m_path, nullptr))
            return -1;
    }
    WireMessage m;
    m.type = WireMessage::Join;
    m.numbers = {roomId, request.uid, request.groupId};
    m.blobs = {QByteArray::fromStdString(request.nickName), QByteArray::fromStdString(request.groupName),
               QByteArray::fromStdString(request.roomData)};
    auto reply = exchange(m);
    if (!reply && !m_path.empty()) {
        // The server may have closed an idle connection that had not joined as the join went out.
        bool keep;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            keep = m_open || m_seated;
        }
        if (!keep) {
            close();
            if (!connectTo(m_path, nullptr))
                return -1;
            reply = exchange(m);
        }
    }
    return reply ? int(reply->number(0)) : -1;
}

bool RemoteRoomLink::leave(RoomEndpoint *)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_seated = false;
    }
    WireMessage m;
    m.type = WireMessage::Leave;
    const auto reply = exchange(m);
    return reply && reply->number(0) == 0;
}

int RemoteRoomLink::request(RoomEndpoint *, const RoomRequest &r)
{
    const auto reply = exchange(WireMessage::fromRequest(r));
    return reply ? int(reply->number(0)) : -1;
}

std::optional<RoomAnswer> RemoteRoomLink::query(RoomEndpoint *, const RoomQuery &q)
{
    const auto reply = exchange(WireMessage::fromQuery(q));
    if (!reply || int(reply->number(0)) == -2)
        return std::nullopt; // -2: not joined
    return reply->toAnswer();
}

} // namespace zedur
