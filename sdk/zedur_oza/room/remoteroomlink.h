#pragma once

#include "roomlink.h"
#include "roomwire.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace zedur {

// A room server reached through its local socket (see roomwire.h). One link serves one room
// object: a reader thread posts the server's events to it and hands replies to the waiting caller.
class RemoteRoomLink : public RoomLink
{
public:
    explicit RemoteRoomLink(RoomEndpoint *endpoint);
    ~RemoteRoomLink() override;
    RemoteRoomLink(const RemoteRoomLink &) = delete;
    RemoteRoomLink &operator=(const RemoteRoomLink &) = delete;

    // False when nothing listens there or the server runs as another user. A join after the
    // connection was lost connects to the same path again.
    bool connectTo(const std::string &socketPath, std::string *error);
    void close();

    int join(RoomEndpoint *endpoint, quint32 roomId, const JoinRequest &request) override;
    bool leave(RoomEndpoint *endpoint) override;
    int request(RoomEndpoint *endpoint, const RoomRequest &request) override;
    std::optional<RoomAnswer> query(RoomEndpoint *endpoint, const RoomQuery &query) override;
    bool relayFrame(RoomEndpoint *endpoint, quint8 picId, const std::shared_ptr<const FrameCopy> &frame) override;

    static constexpr int kReplyTimeoutMs = 10000;

private:
    std::optional<WireMessage> exchange(WireMessage message);
    bool write(const QByteArray &frame);
    void readLoop();
    bool readExactly(unsigned char *to, size_t size);

    RoomEndpoint *m_endpoint;
    std::string m_path; // where the server was reached, for a join after a lost connection
    int m_fd = -1;
    std::thread m_reader;
    std::mutex m_writeLock;
    std::mutex m_lock;
    std::condition_variable m_replied;
    std::map<quint32, WireMessage> m_replies;
    quint32 m_nextSeq = 1;
    bool m_open = false;
    bool m_closing = false; // close() was called: the end of the connection is no news
    // The server took a join on this connection and no leave or kick followed: only then is its
    // end a lost room. A server closes a connection that holds no seat for long.
    bool m_seated = false;
};

} // namespace zedur
