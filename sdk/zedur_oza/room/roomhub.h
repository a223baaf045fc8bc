#pragma once

#include "replayfile.h"
#include "roomcore.h"
#include "roomendnotice.h"

#include <chrono>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace zedur {

// An owned copy of one picture, so that it can travel to other threads.
struct FrameCopy
{
    std::vector<unsigned char> y, u, v;
    MultiSdk::VideoFrame frame; // points into the vectors above

    // Null when the picture's sizes do not describe its planes.
    static std::shared_ptr<const FrameCopy> from(const MultiSdk::VideoFrame &picture);
};

// The transport side of one participant. post* must not block: they are called with the hub's
// lock held, which keeps every participant's events in the room's order.
class RoomEndpoint
{
public:
    virtual ~RoomEndpoint() = default;
    virtual void postEvent(const RoomEvent &event) = 0;
    virtual void postRemoteFrame(quint32 uid, quint8 picId, std::shared_ptr<const FrameCopy> frame) = 0;
};

// The rooms of this process, by id, and the participants joined to them.
class RoomHub
{
public:
    // The process's hub. Its ticket key is read from the file TAVRIN_ROOM_TICKET_KEY names, when set.
    static RoomHub &instance();
    static constexpr const char *kTicketKeyVariable = "TAVRIN_ROOM_TICKET_KEY";

    // The key the service signs its tickets with, for every room of the hub.
    void setTicketKey(const QByteArray &key);
    // Where the rooms keep what they hold for their participants, one journal per room, so that a
    // hub started again there (a restarted room server) has the rooms as they were. Set before the
    // first room is made; without it the rooms live in memory only.
    void setStateFolder(const QString &folder) { m_stateFolder = folder; }

    // 0: the request was taken and its outcome posted to the endpoint (a connect event). A valid
    // join of a uid that another endpoint holds takes the seat: that endpoint is told it was
    // removed and is in no room any more.
    int join(RoomEndpoint *endpoint, quint32 roomId, const JoinRequest &request);
    // False when the endpoint was in no room.
    bool leave(RoomEndpoint *endpoint);

    using Operation = std::function<int(RoomCore &core, quint32 uid, RoomDeliveries &out)>;
    using Query = std::function<void(const RoomCore &core, quint32 uid)>;
    // Runs op for the endpoint's participant and delivers what it caused; -1 when not joined.
    int call(RoomEndpoint *endpoint, const Operation &op);
    // False when the endpoint is not joined.
    bool query(RoomEndpoint *endpoint, const Query &fn);
    // A picture of the endpoint's camera or shared screen, to the other participants of its room;
    // one the room does not let through is answered with a refusal (900).
    bool relayFrame(RoomEndpoint *endpoint, quint8 picId, const std::shared_ptr<const FrameCopy> &frame);

    // The class of the room is over: every participant of it is told (on_class_over). The
    // number told.
    int endClass(quint32 roomId);
    // The same on the course service's signed word (roomendnotice.h) that the class of roomId is
    // over, checked at now (seconds since the epoch); each notice is taken once. Anything but
    // Valid changes nothing. told: the participants told.
    RoomEndNotice::Check endRoom(quint32 roomId, const QByteArray &notice, qint64 now, int *told = nullptr);
    // The notices remembered against replay at most; more in one freshness window are refused.
    static constexpr int kMaxEndNotices = 4096;

    // Test controls of the in-process rooms.
    bool screenShare(quint32 roomId, RoomStore::ScreenShare *out);
    bool failNextJoin(quint32 uid, quint32 result);
    bool dropConnection(quint32 roomId, quint32 uid);
    // To one participant, or to every participant of the room for uid 0.
    bool post(quint32 roomId, quint32 uid, const RoomEvent &event);

    // Records the room's timeline from now on: its state now, then every change the whole room
    // hears of, with its time. False when the room is already being recorded.
    bool startRecording(quint32 roomId);
    // Ends the recording and writes it as a ".rec" file; false without a recording or when the
    // file cannot be written (the recording is gone either way).
    bool stopRecording(quint32 roomId, const std::string &path, std::string *error = nullptr);

private:
    struct Recording
    {
        std::chrono::steady_clock::time_point started;
        ReplayTimeline timeline;
    };
    struct Room
    {
        std::unique_ptr<RoomCore> core;
        std::map<quint32, RoomEndpoint *> endpoints;
        std::unique_ptr<Recording> recording;
    };

    Room &roomOf(quint32 roomId);
    struct Seat
    {
        quint32 roomId = 0;
        quint32 uid = 0;
    };

    void dispatch(Room &room, const RoomDeliveries &deliveries);

    std::mutex m_lock;
    QByteArray m_ticketKey;
    QString m_stateFolder;
    std::map<quint32, Room> m_rooms;
    std::map<RoomEndpoint *, Seat> m_seats;
    std::map<quint32, quint32> m_failNextJoin; // uid -> connect result
    std::map<QByteArray, qint64> m_endNonces;   // the end notices taken and still fresh: nonce -> issued
    qint64 m_endClock = 0;                       // the latest time an end notice was checked at
};

} // namespace zedur
