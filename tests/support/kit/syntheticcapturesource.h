#pragma once

#include "windowcapturesource.h"

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Platform {

// A capture source whose window is scripted by a test: its size, whether it is shown, the
// colour every grab paints, the origin and the cursor. The script runs at the start of every
// isViewable() (a grabber asks once for every frame it means to take), with the number of
// earlier asks, so a test can change the window at a known step of the grab loop.
class SyntheticCaptureSource : public WindowCaptureSource
{
public:
    using Script = std::function<void(SyntheticCaptureSource &source, int step)>;

    SyntheticCaptureSource();

    void setScript(Script script);
    void setClientSize(const QSize &size);
    void setViewable(bool viewable);
    void setFill(QRgb colour);
    void setClientOrigin(const QPoint &origin);
    void setCursor(const CaptureCursor &cursor);
    void setOpenFails(bool fails);
    void setGrabFails(bool fails);

    // Steps taken (isViewable calls) and grabs made so far.
    int steps() const;
    int grabs() const;
    WId openedWindow() const;
    // Whether any call of the source interface came from that thread.
    bool usedOnThread(std::thread::id thread) const;

    bool open(WId window) override;
    void close() override;
    QSize clientSize() override;
    bool isViewable() override;
    QPoint clientOrigin() override;
    bool grab(uint8_t *pixels, const QSize &size) override;
    bool grabScreen(uint8_t *pixels, const QRect &rect) override;
    bool cursor(CaptureCursor *out) override;

private:
    void paint(uint8_t *pixels, int width, int height) const;
    void noteCaller();

    mutable std::recursive_mutex m_mutex; // the script calls the setters while a call holds it
    Script m_script;
    QSize m_size{64, 48};
    bool m_viewable = true;
    QRgb m_fill = 0xff336699;
    QPoint m_origin;
    CaptureCursor m_cursor;
    bool m_openFails = false;
    bool m_grabFails = false;
    WId m_window = 0;
    int m_steps = 0;
    int m_grabs = 0;
    std::vector<std::thread::id> m_callers;
};

} // namespace Platform
