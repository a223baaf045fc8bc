#pragma once

#include "izoneframe.h"
#include "replayfile.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace zedur {

// Plays one recording on its own thread and hands every callback, in order, to the room object's
// worker (post). First the reading (the per mille the file's reading reached, piece by piece,
// then the duration and start time), then the recording's state at its start, then its events
// at their times scaled by the speed, a position notice every second, and the end. A seek
// answers 0 and gives the state at the target as a full state (users, key-value entries and
// stored graph records with their end markers); the reader then plays from there.
class ReplayReader : public MultiSdk::IReplayReader
{
public:
    using Post = std::function<void(const RoomEvent &)>;

    // reading: the per mille after each piece of the file's reading (0 first, 1000 last).
    ReplayReader(ReplayTimeline timeline, std::vector<quint32> reading, Post post);
    ~ReplayReader() override;
    ReplayReader(const ReplayReader &) = delete;
    ReplayReader &operator=(const ReplayReader &) = delete;

    void start();

    int seek(unsigned int position_ms) override;
    int pause() override;
    int resume() override;
    int state() override;
    int set_speed(float speed) override;

    // The reader's clock stands still while held and moves only by advanceClock, which comes back
    // once the reader played what fell due (false when the clock is not held). Released, it
    // runs on from where it stood.
    void holdClock(bool held);
    bool advanceClock(quint32 ms);
    // The next seek is answered with that result (not 0) and the reader plays on where it was.
    void refuseNextSeek(quint32 result);

    static constexpr float kMaxSpeed = 16.0f;
    static constexpr quint32 kPositionStepMs = 1000;

private:
    using Clock = std::chrono::steady_clock;

    void run();
    Clock::time_point nowLocked() const { return m_clockHeld ? m_heldNow : Clock::now(); }
    quint32 positionLocked(Clock::time_point now) const;
    void rebaseLocked(Clock::time_point now);
    void deliverStateLocked(quint32 positionMs);
    // Users, then the key-value entries and the stored graph records, each closed by its end.
    template <typename Values>
    void postState(const std::vector<MultiSdk::UserInfo> &users, const Values &values,
                   const std::vector<std::pair<quint32, QByteArray>> &graphs);
    void post(RoomEvent::Kind kind, quint32 a = 0, quint32 b = 0, quint32 c = 0);

    const ReplayTimeline m_timeline;
    const std::vector<quint32> m_reading;
    const Post m_post;

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_stop = false;
    int m_state = state_reading;
    float m_speed = 1.0f;
    quint32 m_basePosition = 0; // the position at m_baseTime
    Clock::time_point m_baseTime;
    size_t m_next = 0;          // the first event not delivered yet
    quint32 m_nextNotice = 0;   // the next position that gets a position notice
    quint32 m_lastNotice = UINT32_MAX;
    unsigned m_changes = 0; // wakes the player for a pause, resume or speed change
    bool m_seekPending = false;
    quint32 m_seekTarget = 0;
    quint32 m_refuseNextSeek = 0;
    bool m_clockHeld = false;
    Clock::time_point m_heldNow;
    unsigned m_handled = 0; // the last m_changes the player has acted on
    std::condition_variable m_caughtUp;
};

} // namespace zedur
