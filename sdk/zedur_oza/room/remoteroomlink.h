#pragma once

#include "roomlink.h"
#include "roomwire.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace zedur {

// A room server reached through its local socket (see roomwire.h). One link serves one room
// object: a reader thread posts the server's events to it and hands replies to the waiting caller.
//
// A connection lost while seated in a room (not after a leave, a removal, a lock or the end of
// the class) is taken up again: the endpoint hears a reconnect notice with code 0 at each
// attempt, attempts come after growing delays, and each joins the room again with the same
// request. When a join is taken the endpoint hears kReconnectedCode, then the room's full state
// as on any join; when the room refuses it (its ticket expired), or no attempt succeeded within
// the reconnect window, the endpoint hears of the lost connection instead.
class RemoteRoomLink : public RoomLink
{
public:
    static constexpr quint32 kReconnectedCode = 1;
    static constexpr int kFirstRetryDelayMs = 500;
    static constexpr int kMaxRetryDelayMs = 10000;
    static constexpr int kReconnectWindowMs = 120000;
    // Milliseconds; shortens the reconnect window (tests).
    static constexpr const char *kReconnectWindowVariable = "TAVRIN_ROOM_RECONNECT_WINDOW_MS";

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
    bool openSocket(const std::string &socketPath, int *fd, std::string *error) const;
    std::optional<WireMessage> exchange(WireMessage message);
    static WireMessage joinMessage(quint32 roomId, const JoinRequest &request);
    void readMessages();
    void onEvent(const RoomEvent &event);
    enum class Retry { Back, GaveUp, Ended };
    Retry reconnect();
    void post(RoomEvent::Kind kind, quint32 a = 0);
    static int reconnectWindowMs();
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

    // The seat to take again after a lost connection.
    bool m_seated = false; // the room took the last join and no leave, removal or end came since
    bool m_seatTaken = false; // this connection's join was taken: its end is a lost room
    bool m_rejoining = false; // the next connect result answers a reconnect attempt
    quint32 m_rejoinSeq = 0;  // the reply to that join, which nobody waits for
    std::chrono::steady_clock::time_point m_giveUpAt;
    quint32 m_roomId = 0;
    JoinRequest m_request;
    std::condition_variable m_wake; // a leave or close() ends the wait between attempts
};

} // namespace zedur
