/*
 * Turns the callbacks of a pen-streaming service into listener calls in board coordinates. The
 * engine subscribes itself as the sink when it is built and unsubscribes when it goes; a
 * connecting pen must first be granted a stream. Writing and hover samples share one path,
 * sample(), but each keeps its own Track, and what the listener gets is a segment from the last
 * reported point to the new one. Each callback loads the atomic listener pointer once into a
 * local, so the null test and the call see the same pointer.
 */
#include "spcdpenengine.h"

#include "ispcdpenenginelistener.h"
#include "pendata.h"
#include "wyxlog.h"

#include <QDateTime>
#include <QString>

#include <algorithm>
#include <cstdlib>

namespace KX {

namespace {
// The service's coordinates are outside input: keep the truncation and the offsets inside int.
int toBoard(double v)
{
    // An int ends at 2147483647, so 1e9 leaves ample room for the offsets. A raw x of 1000000000
    // scales to about 3.43e9, which no int can hold, and comes out as 1e9.
    constexpr double kLimit = 1e9;
    return int(std::max(-kLimit, std::min(kLimit, v)));
}
} // namespace

SPCDPenEngine &SPCDPenEngine::getInstance()
{
    // The lambda's result is built directly in the static. That matters because the class cannot
    // be copied and its constructor hands out its own address to the source.
    static SPCDPenEngine engine = [] {
        int result = 0;
        auto source = Platform::createPenStreamSource(&result);
        return SPCDPenEngine(std::move(source), result);
    }();
    return engine;
}

SPCDPenEngine::SPCDPenEngine(std::unique_ptr<Platform::PenStreamSource> source, int result)
    : m_source(std::move(source)), m_result(result)
{
    if (!m_source) {
        LOG_INFO(QStringLiteral("pen-stream service unavailable: %1").arg(m_result));
        return;
    }
    // Subscribing comes last, when every member has its value, since the service may call back
    // from here on. Until setListener is called, such callbacks change the state but reach no
    // listener.
    m_result = m_source->subscribe(this);
    m_subscribed = m_result == 0;
    if (!m_subscribed)
        LOG_WARNING(QStringLiteral("pen-stream subscription failed: %1").arg(m_result));
}

SPCDPenEngine::~SPCDPenEngine()
{
    if (m_source && m_subscribed)
        m_source->unsubscribe();
}

void SPCDPenEngine::setListener(ISPCDPenEngineListener *listener) { m_listener = listener; }

void SPCDPenEngine::setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

qint64 SPCDPenEngine::now() const { return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch(); }

std::u16string SPCDPenEngine::penId() const { return m_penId; }

std::string SPCDPenEngine::toUtf8Cut(const std::u16string &text)
{
    QByteArray utf8 = QString::fromUtf16(text.data(), int(text.size())).toUtf8();
    int end = std::min(utf8.size(), kTextBuffer - 1);
    // Never end inside a character: back off continuation bytes to the start of the last one.
    if (end < utf8.size()) {
        // The byte tested is the first one left out. With 512 two-byte characters (1024 bytes) end
        // starts at 1023, in the middle of the last character, and moves back to 1022, which keeps
        // 511 whole ones.
        while (end > 0 && (uchar(utf8.at(end)) & 0xC0) == 0x80)
            --end;
    }
    return std::string(utf8.constData(), size_t(end));
}

void SPCDPenEngine::onPenConnected(const std::u16string &penId, int a, int b, int c,
                                   const std::u16string &value, int d)
{
    m_penId = penId;
    // Anything thrown here would cross the service's callback and end the program: a refused
    // stream request is logged and the pen is not reported.
    const int code = m_source ? m_source->requestPenStream(penId, 1) : Platform::kPenStreamUnavailable;
    if (code != 0) {
        LOG_WARNING(QStringLiteral("pen stream request failed: %1").arg(code));
        m_penId.clear();
        return;
    }
    if (ISPCDPenEngineListener *l = m_listener)
        l->onSPCDPenConnected(toUtf8Cut(penId), a, b, c, toUtf8Cut(value), d);
}

void SPCDPenEngine::onPenDisconnected(const std::u16string &penId, int a, int b, int c)
{
    m_penId.clear();
    if (ISPCDPenEngineListener *l = m_listener)
        l->onSPCDPenDisconnected(toUtf8Cut(penId), a, b, c);
}

void SPCDPenEngine::onPenDown()
{
    m_penDown = true;
    if (ISPCDPenEngineListener *l = m_listener)
        l->onSPCDPenDown();
}

void SPCDPenEngine::onPenUp()
{
    m_penDown = false;
    // Without this reset the next stroke would be joined to the end of this one by a line. The
    // track times stay, so the minimum interval also counts across strokes.
    m_writing.rawX = m_writing.rawY = kUnset;
    m_hover.rawX = m_hover.rawY = kUnset;
    if (ISPCDPenEngineListener *l = m_listener)
        l->onSPCDPenUp();
}

void SPCDPenEngine::onWritingSample(int x, int y)
{
    if (!m_penDown)
        return;
    // Status 1 marks writing and 0 hovering; the last argument is the least number of milliseconds
    // between two reports, here 11, so at most about 90 a second.
    sample(m_writing, x, y, 1, 11);
}

void SPCDPenEngine::onHoverSample(int x, int y) { sample(m_hover, x, y, 0, 21); }

void SPCDPenEngine::sample(Track &track, int x, int y, int status, qint64 minInterval)
{
    // The page lies a quarter turn rotated on the board.
    const int boardX = toBoard(19200 - y * m_scale) + m_offsetX;
    // With the scale of 24/7, a raw point (700, 700) gives x = 19200 - 2400 = 16800 and y = 2400 -
    // 1474 = 926.
    const int boardY = toBoard(x * m_scale) + m_offsetY;
    if (track.rawX == kUnset || track.rawY == kUnset) {
        track.rawX = x;
        track.rawY = y;
        track.boardX = boardX;
        track.boardY = boardY;
        return;
    }
    if (std::llabs(qint64(x) - track.rawX) < 1 && std::llabs(qint64(y) - track.rawY) < 1)
        return;
    const qint64 t = now();
    // A sample dropped here leaves the track as it was, so the next segment still starts at the
    // last reported point and the line has no gap. With writing samples at 0, 5 and 12 ms, the
    // first one reported, the second is dropped and the third draws from the first.
    if (t - track.time < minInterval)
        return;
    // Lives only for the duration of the call: a listener must copy what it wants to keep.
    PenData data;
    data.status = uint8_t(status);
    data.x1 = track.boardX;
    data.y1 = track.boardY;
    data.x2 = boardX;
    data.y2 = boardY;
    if (ISPCDPenEngineListener *l = m_listener)
        l->onSPCDPenMove(&data);
    // The track moves on even when no listener is set, so one that joins in mid-stroke starts from
    // the latest point.
    track.rawX = x;
    track.rawY = y;
    track.boardX = boardX;
    track.boardY = boardY;
    track.time = t;
}

} // namespace KX
