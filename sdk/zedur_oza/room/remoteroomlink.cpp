/*
 * Carries a room object's calls to a server over a Unix stream socket and brings the server's
 * events back. A caller's thread numbers its message, writes it and sleeps in exchange() until the
 * reader thread files the reply with that number. The reader runs readLoop(): it reads until the
 * connection ends, then either finishes or, if the participant had a seat, reconnects and joins
 * again by itself. m_lock guards the state and m_writeLock the socket's sending side; where both
 * are needed, m_writeLock is taken first.
 */
#include "remoteroomlink.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zedur {

RemoteRoomLink::RemoteRoomLink(RoomEndpoint *endpoint) : m_endpoint(endpoint) {}

RemoteRoomLink::~RemoteRoomLink() { close(); }

bool RemoteRoomLink::openSocket(const std::string &socketPath, int *fd, std::string *error) const
{
    // Closes a half-opened socket and leaves *fd at -1, so a failed open hands no descriptor to
    // the caller.
    auto fail = [&](const std::string &why) {
        if (error)
            *error = why;
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
        return false;
    };
    *fd = -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its terminating zero, which the copy below includes.
    if (socketPath.empty() || socketPath.size() >= sizeof(address.sun_path))
        return fail("bad socket path");
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    *fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (*fd < 0)
        return fail(std::strerror(errno));
    if (::connect(*fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0)
        return fail(std::string("connect: ") + std::strerror(errno));
    // Room traffic goes only to a server of the same user.
    ucred peer{};
    socklen_t size = sizeof(peer);
    if (::getsockopt(*fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid())
        return fail("server runs as another user");
    return true;
}

// The previous reader must have been joined, since assigning to a running std::thread ends the
// program; that is why join() calls close() first. The state is reset before the new reader starts
// and can see it.
bool RemoteRoomLink::connectTo(const std::string &socketPath, std::string *error)
{
    int fd = -1;
    if (!openSocket(socketPath, &fd, error))
        return false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_fd = fd;
        m_open = true;
        m_closing = false;
        m_rejoining = false;
        m_seatTaken = false;
        m_replies.clear();
    }
    m_path = socketPath;
    m_reader = std::thread([this] { readLoop(); });
    return true;
}

// Must not run on the reader thread, which cannot join itself, so not from within an event the
// endpoint handles there.
void RemoteRoomLink::close()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_closing = true;
        // Shutdown wakes a reader blocked in recv. The descriptor is closed only after the reader
        // has ended, so the reader cannot read from a number the system has meanwhile given to
        // another file.
        if (m_fd >= 0)
            ::shutdown(m_fd, SHUT_RDWR);
        // Ends a reader that is waiting between two reconnection attempts.
        m_wake.notify_all();
    }
    if (m_reader.joinable())
        m_reader.join();
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_open = false;
    m_replied.notify_all();
}

bool RemoteRoomLink::readExactly(unsigned char *to, size_t size)
{
    // A stream may deliver a message in pieces, so reading goes on until size bytes are there; 0
    // from recv means the other side closed.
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

void RemoteRoomLink::post(RoomEvent::Kind kind, quint32 a)
{
    RoomEvent event;
    event.kind = kind;
    event.a = a;
    m_endpoint->postEvent(event);
}

// Follows the seat through the server's events before passing them on. During an automatic rejoin,
// a Connect with code 0 is preceded by the news of being back, and one with another code is
// replaced by Disconnect. Events are posted after m_lock is released, so the endpoint does not run
// under it.
void RemoteRoomLink::onEvent(const RoomEvent &event)
{
    bool back = false;
    bool refused = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        switch (event.kind) {
        case RoomEvent::Connect:
            refused = m_rejoining && event.a != 0;
            back = m_rejoining && event.a == 0;
            m_rejoining = false;
            m_seated = event.a == 0;
            // Unlike m_seated, this survives Lock and ClassOver: the connection's end is then
            // still reported as a Disconnect, though no reconnection is tried.
            m_seatTaken = m_seatTaken || m_seated;
            break;
        // Kicked or replaced by a newer connection, this one holds no seat any more, and the
        // server closing it is no news.
        case RoomEvent::Kickout:
            m_seated = false;
            m_seatTaken = false;
            break;
        // After these the room has no seat for this participant to come back to.
        case RoomEvent::Lock:
        case RoomEvent::ClassOver:
            m_seated = false;
            break;
        default:
            break;
        }
    }
    if (refused) {
        // The ticket no longer lets it in: the program's own rejoin asks for a new one.
        post(RoomEvent::Disconnect);
        return;
    }
    if (back)
        post(RoomEvent::Reconnect, kReconnectedCode);
    m_endpoint->postEvent(event);
}

// Returning means the connection is finished: readLoop() treats a bad length, an unreadable body
// or an unexpected type like a closed socket, since the start of the next message can no longer be
// relied on.
void RemoteRoomLink::readMessages()
{
    for (;;) {
        unsigned char header[4];
        if (!readExactly(header, sizeof(header)))
            return;
        const int length = WireMessage::frameLength(header);
        if (length < 0)
            return;
        QByteArray body(length, Qt::Uninitialized);
        if (!readExactly(reinterpret_cast<unsigned char *>(body.data()), size_t(length)))
            return;
        std::optional<WireMessage> message = WireMessage::parse(body);
        if (!message)
            return;
        if (message->type == WireMessage::Event) {
            onEvent(message->toEvent());
        } else if (message->type == WireMessage::RemoteFrame) {
            // A picture that yields no frame is skipped and the connection goes on.
            if (std::shared_ptr<const FrameCopy> frame = message->toFrame(1))
                m_endpoint->postRemoteFrame(message->number(0), quint8(message->number(1)), frame);
        } else if (message->type == WireMessage::Reply) {
            std::lock_guard<std::mutex> guard(m_lock);
            // Nobody waits for the reply to the automatic rejoin, so it is dropped instead of
            // staying in the map.
            if (message->seq != m_rejoinSeq) {
                m_replies[message->seq] = std::move(*message);
                m_replied.notify_all();
            }
        } else {
            return;
        }
    }
}

// The environment can shorten the window but not lengthen it. Text that is not wholly a number,
// such as "5s", and values of 0, below 0 or above the default give the default.
int RemoteRoomLink::reconnectWindowMs()
{
    const char *text = std::getenv(kReconnectWindowVariable);
    if (!text || !*text)
        return kReconnectWindowMs;
    char *end = nullptr;
    const long ms = std::strtol(text, &end, 10);
    return end && *end == '\0' && ms > 0 && ms <= kReconnectWindowMs ? int(ms) : kReconnectWindowMs;
}

// Tries again until m_giveUpAt, announcing each attempt with Reconnect 0 and waiting before it;
// the wait doubles up to kMaxRetryDelayMs. Back means that a socket is open and the join was sent,
// not that the seat was granted. Ended means close(), or the seat given up by a leave.
RemoteRoomLink::Retry RemoteRoomLink::reconnect()
{
    int delay = kFirstRetryDelayMs;
    for (;;) {
        std::unique_lock<std::mutex> guard(m_lock);
        if (std::chrono::steady_clock::now() >= m_giveUpAt)
            return Retry::GaveUp;
        guard.unlock();
        post(RoomEvent::Reconnect, 0);
        guard.lock();
        // The last wait is cut to what remains of the window.
        const auto wait = std::min<std::chrono::steady_clock::duration>(std::chrono::milliseconds(delay),
                                                                         m_giveUpAt - std::chrono::steady_clock::now());
        if (m_wake.wait_for(guard, wait, [this] { return m_closing || !m_seated; }))
            return Retry::Ended;
        guard.unlock();
        delay = std::min(delay * 2, kMaxRetryDelayMs);
        int fd = -1;
        if (!openSocket(m_path, &fd, nullptr))
            continue;
        WireMessage join;
        {
            // write() uses m_fd under m_writeLock alone, so replacing it needs both locks.
            std::lock_guard<std::mutex> writing(m_writeLock);
            std::lock_guard<std::mutex> held(m_lock);
            // Connecting ran without the lock, so a close or leave may have come in the meantime;
            // the new socket is then not kept.
            if (m_closing || !m_seated) {
                ::close(fd);
                return Retry::Ended;
            }
            m_fd = fd;
            m_open = true;
            m_rejoining = true;
            m_replies.clear();
            join = joinMessage(m_roomId, m_request);
            join.seq = m_rejoinSeq = m_nextSeq++;
        }
        // Its outcome is the connect event the reader turns into the news of being back.
        write(join.toFrame());
        return Retry::Back;
    }
}

void RemoteRoomLink::readLoop()
{
    for (;;) {
        readMessages();
        bool lost;
        bool retry;
        bool seatTaken;
        {
            // Waits for a frame being sent to finish or fail, so the descriptor is not closed
            // under a writer.
            std::lock_guard<std::mutex> writing(m_writeLock);
            std::lock_guard<std::mutex> guard(m_lock);
            m_open = false;
            lost = !m_closing;
            retry = lost && m_seated;
            seatTaken = m_seatTaken;
            // A loss while still coming back keeps the first loss's window.
            if (retry && !m_rejoining)
                m_giveUpAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(reconnectWindowMs());
            m_rejoining = false;
            // After close() the descriptor is left alone, because close() closes it once this
            // thread has ended.
            if (lost && m_fd >= 0) {
                ::close(m_fd);
                m_fd = -1;
            }
            // Callers waiting for a reply fail now instead of sitting out the timeout.
            m_replied.notify_all();
        }
        if (!lost)
            return;
        if (retry) {
            const Retry outcome = reconnect();
            if (outcome == Retry::Back)
                continue;
            if (outcome == Retry::Ended)
                return;
            std::lock_guard<std::mutex> guard(m_lock);
            m_seated = false;
        } else if (!seatTaken) {
            // The server closes a connection that did not join in time: no room was lost, and a
            // join on its way connects again.
            return;
        }
        post(RoomEvent::Disconnect);
        return;
    }
}

// Sends a whole frame or returns false. The lock is held across partial sends, so frames of
// different threads cannot mix in the stream.
bool RemoteRoomLink::write(const QByteArray &frame)
{
    if (frame.isEmpty())
        return false;
    std::lock_guard<std::mutex> guard(m_writeLock);
    size_t done = 0;
    while (done < size_t(frame.size())) {
        // MSG_NOSIGNAL turns a vanished server into an error return; otherwise SIGPIPE would end
        // the process.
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

// Waits for no reply: true means the picture was handed to the socket, not that the room accepted
// it.
bool RemoteRoomLink::relayFrame(RoomEndpoint *, quint8 picId, const std::shared_ptr<const FrameCopy> &frame)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_open)
            return false;
    }
    return frame && write(WireMessage::fromFrame(WireMessage::Frame, 0, picId, frame->frame).toFrame());
}

// Sends a message and waits for the reply bearing its number. With calls 7 and 8 under way in two
// threads, a reply wakes both and each takes its own. Nothing comes back when the link is closed,
// the write fails, the connection ends or kReplyTimeoutMs passes.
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

WireMessage RemoteRoomLink::joinMessage(quint32 roomId, const JoinRequest &request)
{
    WireMessage m;
    m.type = WireMessage::Join;
    m.numbers = {roomId, request.uid, request.groupId};
    m.blobs = {QByteArray::fromStdString(request.nickName), QByteArray::fromStdString(request.groupName),
               QByteArray::fromStdString(request.roomData)};
    return m;
}

// Gives the server's code, or -1 when no reply could be had. Room and request are remembered
// before the outcome is known, as the automatic rejoin sends them again.
int RemoteRoomLink::join(RoomEndpoint *, quint32 roomId, const JoinRequest &request)
{
    // A join after the connection was lost for good (the room object's rejoin) connects again;
    // the server gives the uid's seat to the new connection.
    bool open;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        open = m_open;
        m_roomId = roomId;
        m_request = request;
    }
    if (!open && !m_path.empty()) {
        close();
        if (!connectTo(m_path, nullptr))
            return -1;
    }
    const WireMessage message = joinMessage(roomId, request);
    auto reply = exchange(message);
    if (!reply && !m_path.empty()) {
        // The server may have closed an idle connection that had not joined as the join went out.
        bool again;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // Only a closed connection that held no seat is tried again; after a mere timeout the
            // first join may still be at work.
            again = !m_open && !m_seatTaken;
        }
        if (again) {
            close();
            if (!connectTo(m_path, nullptr))
                return -1;
            reply = exchange(message);
        }
    }
    return reply ? int(reply->number(0)) : -1;
}

bool RemoteRoomLink::leave(RoomEndpoint *)
{
    {
        // Nothing to come back to after a leave, also while a reconnection waits; and the server
        // may close a connection that holds no seat, which then is no lost room.
        std::lock_guard<std::mutex> guard(m_lock);
        // Cleared before the message goes out, since the server may close the connection as soon
        // as it has handled the leave.
        m_seated = false;
        m_seatTaken = false;
        m_wake.notify_all();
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
