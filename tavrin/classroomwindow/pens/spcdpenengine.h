#pragma once

#include "penstreamsource.h"

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace KX {

class ISPCDPenEngineListener;

// The paper pen of the pen-streaming service: its page lies rotated on the board; samples are
// thinned before they reach the listener.
class SPCDPenEngine : public Platform::IPenStreamSink
{
public:
    static SPCDPenEngine &getInstance();

    // Takes the source it subscribes to; null (no service) leaves the engine silent.
    SPCDPenEngine(std::unique_ptr<Platform::PenStreamSource> source, int result);
    ~SPCDPenEngine() override;
    SPCDPenEngine(const SPCDPenEngine &) = delete;
    SPCDPenEngine &operator=(const SPCDPenEngine &) = delete;

    void setListener(ISPCDPenEngineListener *listener);
    ISPCDPenEngineListener *listener() const { return m_listener; }
    // The code of the last subscription attempt (0 subscribed).
    int resultCode() const { return m_result; }
    std::u16string penId() const;
    // Milliseconds since the epoch; tests drive their own.
    void setClock(std::function<qint64()> clock);

    void onPenConnected(const std::u16string &penId, int a, int b, int c, const std::u16string &value,
                        int d) override;
    void onPenDisconnected(const std::u16string &penId, int a, int b, int c) override;
    void onWritingSample(int x, int y) override;
    void onPenUp() override;
    void onPenDown() override;
    void onHoverSample(int x, int y) override;

    static constexpr int kUnset = int(0x80000001);
    static constexpr int kTextBuffer = 1024;
    // UTF-8 of at most kTextBuffer - 1 bytes, cut at a character boundary.
    static std::string toUtf8Cut(const std::u16string &text);

private:
    struct Track
    {
        int rawX = kUnset;
        int rawY = kUnset;
        int boardX = 0;
        int boardY = 0;
        qint64 time = 0;
    };
    void sample(Track &track, int x, int y, int status, qint64 minInterval);
    qint64 now() const;

    std::atomic<ISPCDPenEngineListener *> m_listener{nullptr};
    std::unique_ptr<Platform::PenStreamSource> m_source;
    bool m_subscribed = false;
    std::u16string m_penId;
    int m_result = 0;
    bool m_penDown = false;
    Track m_writing;
    Track m_hover;
    double m_scale = 24.0 / 7.0;
    int m_offsetX = 0;
    int m_offsetY = -1474;
    std::function<qint64()> m_clock;
};

} // namespace KX
