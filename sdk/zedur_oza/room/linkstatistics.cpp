/*
 * Counts a connection's traffic between two reports and turns the counts into rates; separately, a
 * timer thread runs a job at intervals. The note functions add to counters under one lock, and
 * take() reads and zeroes them under the same lock, so each count lands in one report only. A
 * condition set from outside outlasts the reports.
 */
#include "linkstatistics.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace zedur {
namespace {

// The numbers every request or event carries besides its bytes, as the wire frames them.
constexpr quint64 kHeaderBytes = 24;

quint64 pictureBytes(const FrameCopy &frame) { return frame.y.size() + frame.u.size() + frame.v.size(); }

// Kilobits a second over the time span; a span shorter than a microsecond counts as one.
double kbPerSecond(quint64 bytes, qint64 us) { return double(bytes) * 8.0 * 1000.0 / double(std::max<qint64>(us, 1)); }

} // namespace

void LinkStatistics::noteRequest(const RoomRequest &request, int result)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_bytesOut += kHeaderBytes + quint64(request.data.size());
    ++m_numOut;
    if (result != 0)
        ++m_failed;
    if (request.kind == RoomRequest::Graph)
        ++m_penOut;
}

void LinkStatistics::noteEvent(const RoomEvent &event)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_bytesIn += kHeaderBytes + quint64(event.data.size());
    ++m_numIn;
    if (event.kind == RoomEvent::Graph)
        ++m_penIn;
}

void LinkStatistics::noteFrameSent(const FrameCopy &frame)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_videoOut += pictureBytes(frame);
}

void LinkStatistics::noteFrameReceived(const FrameCopy &frame)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_videoIn += pictureBytes(frame);
}

void LinkStatistics::setCondition(int rttMs, int lossTenths)
{
    // Here -1 means not set, and take() then uses its own figure; lower values become -1. Loss
    // counts in thousandths, so 1500 is cut to 1000.
    std::lock_guard<std::mutex> guard(m_lock);
    m_rtt = std::max(-1, rttMs);
    m_loss = std::clamp(lossTenths, -1, 1000);
}

LinkStatistics::Report LinkStatistics::take(qint64 rttMs)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto now = std::chrono::steady_clock::now();
    // For kbPerSecond(): 125000 bytes in 1000000 us give 125000 * 8 * 1000 / 1000000 = 1000.
    const qint64 us = std::chrono::duration_cast<std::chrono::microseconds>(now - m_since).count();
    // A stream loses nothing on its way; what the room could not take is what is lost.
    const int loss = m_loss >= 0 ? m_loss : m_numOut ? int(quint64(m_failed) * 1000 / m_numOut) : 0;
    // With no loss set, 3 failed requests out of 200 give 15; no requests at all give 0 rather
    // than a division by zero.
    const QJsonObject info{{QStringLiteral("out"), kbPerSecond(m_bytesOut, us)},
                           {QStringLiteral("in"), kbPerSecond(m_bytesIn, us)},
                           {QStringLiteral("onum"), qint64(m_numOut)},
                           {QStringLiteral("inum"), qint64(m_numIn)},
                           {QStringLiteral("rtt"), m_rtt >= 0 ? qint64(m_rtt) : std::max<qint64>(0, rttMs)},
                           {QStringLiteral("loss"), loss},
                           {QStringLiteral("conn state"), 1},
                           {QStringLiteral("pen recv"), qint64(m_penIn)},
                           {QStringLiteral("pen send"), qint64(m_penOut)}};
    Report report;
    report.info = QJsonDocument(info).toJson(QJsonDocument::Compact).toStdString();
    // Limited while still a double, as converting a value beyond the range of quint32 is
    // undefined.
    report.recvBandwidth = quint32(std::min<double>(kbPerSecond(m_videoIn, us), UINT32_MAX));
    report.sendBandwidth = quint32(std::min<double>(kbPerSecond(m_videoOut, us), UINT32_MAX));
    // The same reading of the clock ends this span and begins the next, so no time falls between
    // them.
    m_since = now;
    m_bytesOut = m_bytesIn = m_videoOut = m_videoIn = 0;
    m_numOut = m_numIn = m_failed = m_penOut = m_penIn = 0;
    return report;
}

void PeriodicClock::start(int intervalMs, std::function<void()> job)
{
    // An earlier thread must be joined first: assigning to a joinable std::thread ends the
    // program.
    stop();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = false;
    }
    m_thread = std::thread([this, intervalMs, job = std::move(job)] {
        std::unique_lock<std::mutex> guard(m_lock);
        // The first job runs after one full interval, and each wait starts when the job before it
        // has ended.
        while (!m_wake.wait_for(guard, std::chrono::milliseconds(intervalMs), [this] { return m_stop; })) {
            // Released so that stop() can set its flag during a job; stop() then waits for that
            // job to finish.
            guard.unlock();
            job();
            guard.lock();
        }
    });
}

void PeriodicClock::stop()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace zedur
