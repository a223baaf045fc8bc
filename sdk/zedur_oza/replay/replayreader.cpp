/*
 * Plays a loaded recording on one thread while other threads steer it through fields guarded by
 * one mutex. The position is not stored as it moves: it is worked out from a base position, the
 * clock time of that base and the speed, so whatever changes the clock or speed first fixes a new
 * base. Control calls only alter the shared fields and wake the loop in run(), which posts the
 * callbacks itself. It does so with the mutex held, so the post function must not call back into
 * the reader on the same thread.
 */
#include "replayreader.h"

#include <algorithm>
#include <cmath>

namespace zedur {

ReplayReader::ReplayReader(ReplayTimeline timeline, std::vector<quint32> reading, Post post)
    : m_timeline(std::move(timeline)), m_reading(std::move(reading)), m_post(std::move(post))
{
}

ReplayReader::~ReplayReader()
{
    {
        // Set under the lock, or the notice could fall between the player's check of m_stop and
        // its sleep and be lost.
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void ReplayReader::start()
{
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
}

void ReplayReader::post(RoomEvent::Kind kind, quint32 a, quint32 b, quint32 c)
{
    RoomEvent e;
    e.kind = kind;
    e.a = a;
    e.b = b;
    e.c = c;
    m_post(e);
}

// Only notes the target; run() makes the jump and reports it with RepSeekNotify. A second seek
// before the player wakes replaces the first. In a recording of 60000 ms a target of 90000 becomes
// 60000.
int ReplayReader::seek(unsigned int position_ms)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_seekPending = true;
    m_seekTarget = std::min<quint32>(position_ms, m_timeline.durationMs);
    m_wake.notify_all();
    return 0;
}

int ReplayReader::pause()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_state != state_playing)
        return -1;
    // Must come before the state changes: positionLocked() counts elapsed time only while playing,
    // so the time since the last base would be lost.
    rebaseLocked(nowLocked());
    m_state = state_paused;
    ++m_changes;
    m_wake.notify_all();
    return 0;
}

int ReplayReader::resume()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_state != state_paused)
        return -1;
    // The base position stands; only its time moves, so the length of the pause is not counted as
    // played.
    m_baseTime = nowLocked();
    m_state = state_playing;
    ++m_changes;
    m_wake.notify_all();
    return 0;
}

int ReplayReader::state()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_state;
}

int ReplayReader::set_speed(float speed)
{
    // NaN fails both comparisons.
    if (!(speed > 0.0f && speed <= kMaxSpeed))
        return -1;
    std::lock_guard<std::mutex> guard(m_lock);
    // The time so far is counted at the old speed. After 10 s at speed 1 the position is 10000;
    // without the new base, a change to 2 would make it 20000.
    rebaseLocked(nowLocked());
    m_speed = speed;
    ++m_changes;
    m_wake.notify_all();
    return 0;
}

void ReplayReader::holdClock(bool held)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (held == m_clockHeld)
        return;
    const Clock::time_point now = Clock::now();
    if (held) {
        m_heldNow = now;
    } else {
        // The position stays where the held clock left it.
        rebaseLocked(m_heldNow);
        // The base still carries a held-clock time here, while nowLocked() reads the real clock
        // from now on.
        m_baseTime = now;
    }
    m_clockHeld = held;
    ++m_changes;
    m_wake.notify_all();
}

bool ReplayReader::advanceClock(quint32 ms)
{
    std::unique_lock<std::mutex> guard(m_lock);
    if (!m_clockHeld)
        return false;
    m_heldNow += std::chrono::milliseconds(ms);
    // The number of this change. run() copies m_changes to m_handled after playing what was due,
    // which shows that the advance was acted on.
    const unsigned target = ++m_changes;
    m_wake.notify_all();
    // A paused or finished reader has nothing that falls due.
    return m_caughtUp.wait_for(guard, std::chrono::seconds(5), [this, target] {
        // The signed difference stays right when the counter wraps: handled 2 and target
        // 4294967295 give 3, so caught up.
        return m_stop || int(m_handled - target) >= 0 || m_state != state_playing;
    });
}

void ReplayReader::refuseNextSeek(quint32 result)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_refuseNextSeek = result;
}

// A base of 2000 and 500 ms elapsed at speed 2 give 3000. The result never passes the duration, so
// it fits the cast.
quint32 ReplayReader::positionLocked(Clock::time_point now) const
{
    if (m_state != state_playing)
        return m_basePosition;
    const double elapsedMs = std::chrono::duration<double, std::milli>(now - m_baseTime).count() * double(m_speed);
    const double position = double(m_basePosition) + std::max(0.0, elapsedMs);
    return quint32(std::min(position, double(m_timeline.durationMs)));
}

void ReplayReader::rebaseLocked(Clock::time_point now)
{
    m_basePosition = positionLocked(now);
    m_baseTime = now;
}

// A template because the start state keeps its values in a vector and a state at a position keeps
// them in a map. The end markers are posted even when there are no entries.
template <typename Values>
void ReplayReader::postState(const std::vector<MultiSdk::UserInfo> &users, const Values &values,
                             const std::vector<std::pair<quint32, QByteArray>> &graphs)
{
    for (const MultiSdk::UserInfo &u : users) {
        RoomEvent e;
        e.kind = RoomEvent::AddUser;
        e.user = u;
        m_post(e);
    }
    for (const auto &v : values) {
        RoomEvent e;
        e.kind = RoomEvent::KvSync;
        e.a = MultiSdk::sync_entry;
        e.b = v.first;
        e.data = v.second;
        m_post(e);
    }
    post(RoomEvent::KvSync, MultiSdk::sync_end);
    for (const auto &g : graphs) {
        RoomEvent e;
        e.kind = RoomEvent::GraphSync;
        e.a = MultiSdk::sync_entry;
        e.b = g.first;
        e.data = g.second;
        m_post(e);
    }
    post(RoomEvent::GraphSync, MultiSdk::sync_end);
}

void ReplayReader::deliverStateLocked(quint32 positionMs)
{
    const ReplayState s = replayStateAt(m_timeline, positionMs);
    postState(s.users, s.values, s.graphs);
    post(RoomEvent::RoomState, 0, s.roomMode, 0);
    // The state already holds the events at the target itself, so playing goes on with the first
    // later one. With events at 1000, 2000, 2000 and 3000, a target of 2000 gives index 3. This
    // relies on events sorted by time.
    m_next = size_t(std::upper_bound(m_timeline.events.begin(), m_timeline.events.end(), positionMs,
                                     [](quint32 p, const ReplayEntry &e) { return p < e.timeMs; })
                    - m_timeline.events.begin());
}

void ReplayReader::run()
{
    std::unique_lock<std::mutex> guard(m_lock);
    // The file was read when the reader was made: its notices tell how that reading went.
    for (quint32 perMille : m_reading)
        post(RoomEvent::RepReading, perMille);
    const quint64 start = quint64(m_timeline.startTs);
    // An event's numbers are 32 bits wide, so the start time travels as its low half, then its
    // high half.
    post(RoomEvent::RepRead, quint32(std::min<quint64>(m_timeline.durationMs, quint32(INT32_MAX))), quint32(start),
         quint32(start >> 32));
    // The state at the start, without folding the events at 0 into it: they are played.
    postState(m_timeline.users, m_timeline.values, m_timeline.graphs);
    m_next = 0;
    m_basePosition = 0;
    m_baseTime = nowLocked();
    if (m_state == state_reading)
        m_state = state_playing;

    while (!m_stop) {
        const Clock::time_point now = nowLocked();
        // Tested before the ordinary seek and clears both fields, so position and state stay as
        // they were and the following seek goes through.
        if (m_seekPending && m_refuseNextSeek != 0) {
            m_seekPending = false;
            post(RoomEvent::RepSeekNotify, m_refuseNextSeek);
            m_refuseNextSeek = 0;
        }
        if (m_seekPending) {
            m_seekPending = false;
            // Folding the timeline up to the target is one step here: begun, then done.
            post(RoomEvent::RepSeeking, 0);
            post(RoomEvent::RepSeeking, 1000);
            post(RoomEvent::RepSeekNotify, 0);
            deliverStateLocked(m_seekTarget);
            m_basePosition = m_seekTarget;
            m_baseTime = now;
            m_state = state_playing;
            // Makes a position notice due in this same pass, at the target.
            m_nextNotice = m_seekTarget;
            m_lastNotice = UINT32_MAX;
        }
        const quint32 position = positionLocked(now);
        while (m_next < m_timeline.events.size() && m_timeline.events[m_next].timeMs <= position)
            m_post(m_timeline.events[m_next++].event);
        if (m_state == state_playing && position >= m_nextNotice) {
            post(RoomEvent::RepPlaying, position);
            m_lastNotice = position;
            // The next full step: 2350 gives 3000, and exactly 3000 gives 4000. Steps passed over
            // in a late wake are not made up.
            m_nextNotice = (position / kPositionStepMs + 1) * kPositionStepMs;
        }
        if (m_state == state_playing && position >= m_timeline.durationMs) {
            // A duration of 5000 was already announced by the step above; one of 5400 still needs
            // its own notice before the end.
            if (m_lastNotice != position)
                post(RoomEvent::RepPlaying, position);
            m_lastNotice = position;
            m_basePosition = m_timeline.durationMs;
            m_state = state_finished;
            post(RoomEvent::RepFinished);
        }
        m_handled = m_changes;
        m_caughtUp.notify_all();
        if (m_state != state_playing) {
            // While not playing, nothing falls due, so a speed change or clock advance does not
            // end this wait.
            m_wake.wait(guard, [this] { return m_stop || m_seekPending || m_state == state_playing; });
            continue;
        }
        quint32 wakeAt = std::min(m_nextNotice, m_timeline.durationMs);
        if (m_next < m_timeline.events.size())
            wakeAt = std::min(wakeAt, m_timeline.events[m_next].timeMs);
        const double waitMs = std::max(0.0, double(wakeAt) - double(position)) / double(m_speed);
        // Rounded up and one microsecond more, so the player does not wake just short of the due
        // time: 250 ms away at speed 2 waits 125001 us.
        const auto until = now + std::chrono::microseconds(qint64(std::ceil(waitMs * 1000.0)) + 1);
        const unsigned seen = m_changes;
        const auto woken = [this, seen] { return m_stop || m_seekPending || m_changes != seen; };
        // A held clock moves only through advanceClock(), which changes m_changes, so no time
        // limit is needed.
        if (m_clockHeld)
            m_wake.wait(guard, woken);
        else
            m_wake.wait_until(guard, until, woken);
    }
}

} // namespace zedur
