#pragma once

#include "roomlink.h"

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace zedur {

// What a room object measures of its link to the room: traffic both ways (requests and events,
// stroke records among them, camera and screen pictures), the requests the room could not take,
// and a probe's round trip. A report covers the time since the previous one.
class LinkStatistics
{
public:
    void noteRequest(const RoomRequest &request, int result);
    void noteEvent(const RoomEvent &event);
    void noteFrameSent(const FrameCopy &frame);
    void noteFrameReceived(const FrameCopy &frame);

    // A network of that round trip and loss in place of this machine's loopback: reported instead
    // of what is measured (a test's setting); -1 measures again.
    void setCondition(int rttMs, int lossTenths);

    struct Report
    {
        std::string info;          // the statistics text: a JSON object
        quint32 recvBandwidth = 0; // pictures, kb/s
        quint32 sendBandwidth = 0;
    };
    // The report of the traffic since the last one; rttMs is the probe's round trip.
    Report take(qint64 rttMs);

private:
    std::mutex m_lock;
    std::chrono::steady_clock::time_point m_since = std::chrono::steady_clock::now();
    quint64 m_bytesOut = 0, m_bytesIn = 0;
    quint32 m_numOut = 0, m_numIn = 0, m_failed = 0;
    quint32 m_penOut = 0, m_penIn = 0;
    quint64 m_videoOut = 0, m_videoIn = 0;
    int m_rtt = -1;
    int m_loss = -1;
};

// Counts what passes through a link on its way to the room.
class CountingLink : public RoomLink
{
public:
    explicit CountingLink(LinkStatistics &stats) : m_stats(stats) {}
    void setInner(RoomLink *inner) { m_inner = inner; }
    RoomLink *inner() const { return m_inner; }

    int join(RoomEndpoint *endpoint, quint32 roomId, const JoinRequest &request) override
    {
        return m_inner->join(endpoint, roomId, request);
    }
    bool leave(RoomEndpoint *endpoint) override { return m_inner->leave(endpoint); }
    int request(RoomEndpoint *endpoint, const RoomRequest &request) override
    {
        const int result = m_inner->request(endpoint, request);
        m_stats.noteRequest(request, result);
        return result;
    }
    std::optional<RoomAnswer> query(RoomEndpoint *endpoint, const RoomQuery &query) override
    {
        return m_inner->query(endpoint, query);
    }
    bool relayFrame(RoomEndpoint *endpoint, quint8 picId, const std::shared_ptr<const FrameCopy> &frame) override
    {
        if (frame)
            m_stats.noteFrameSent(*frame);
        return m_inner->relayFrame(endpoint, picId, frame);
    }

private:
    LinkStatistics &m_stats;
    RoomLink *m_inner = nullptr;
};

// Calls its job every interval on a thread of its own until stopped.
class PeriodicClock
{
public:
    ~PeriodicClock() { stop(); }
    void start(int intervalMs, std::function<void()> job);
    void stop();

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_stop = false;
};

} // namespace zedur
