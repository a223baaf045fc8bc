/*
 * Imitates a window to capture: it reports scripted geometry and fills every grab with one colour.
 * Setters, counters and capture calls share one recursive mutex, so a test can change the picture
 * from another thread. isViewable acts as the clock, running the script with the current step
 * number before it answers. A nonzero m_window means open, and grab needs that while grabScreen
 * does not.
 */
#include "syntheticcapturesource.h"

#include <algorithm>

namespace Platform {

SyntheticCaptureSource::SyntheticCaptureSource() = default;

void SyntheticCaptureSource::setScript(Script script)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_script = std::move(script);
}

void SyntheticCaptureSource::setClientSize(const QSize &size)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_size = size;
}

void SyntheticCaptureSource::setViewable(bool viewable)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_viewable = viewable;
}

void SyntheticCaptureSource::setFill(QRgb colour)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_fill = colour;
}

void SyntheticCaptureSource::setClientOrigin(const QPoint &origin)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_origin = origin;
}

void SyntheticCaptureSource::setCursor(const CaptureCursor &cursor)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_cursor = cursor;
}

void SyntheticCaptureSource::setOpenFails(bool fails)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_openFails = fails;
}

void SyntheticCaptureSource::setGrabFails(bool fails)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_grabFails = fails;
}

int SyntheticCaptureSource::steps() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_steps;
}

int SyntheticCaptureSource::grabs() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_grabs;
}

WId SyntheticCaptureSource::openedWindow() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_window;
}

// Covers the capture calls only; setters and counters do not note their thread, so a test can use
// them without showing up here.
bool SyntheticCaptureSource::usedOnThread(std::thread::id thread) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return std::find(m_callers.begin(), m_callers.end(), thread) != m_callers.end();
}

// Needs m_mutex held. Each thread is stored once, however often it calls.
void SyntheticCaptureSource::noteCaller()
{
    const std::thread::id caller = std::this_thread::get_id();
    if (std::find(m_callers.begin(), m_callers.end(), caller) == m_callers.end())
        m_callers.push_back(caller);
}

bool SyntheticCaptureSource::open(WId window)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    noteCaller();
    // A zero window is refused because zero is what marks the source as closed. A failed open
    // leaves m_window as it was.
    if (m_openFails || !window)
        return false;
    m_window = window;
    return true;
}

void SyntheticCaptureSource::close()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    noteCaller();
    m_window = 0;
}

QSize SyntheticCaptureSource::clientSize()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    noteCaller();
    return m_window ? m_size : QSize();
}

bool SyntheticCaptureSource::isViewable()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    noteCaller();
    // Runs on the capturing thread with the mutex held; being recursive, it lets the script call
    // the setters. Their changes already count for this answer: a script that calls
    // setViewable(false) at step 0 makes the first call return false.
    if (m_script)
        m_script(*this, m_steps);
    // Counted even when the window is closed or hidden, so the script keeps advancing.
    ++m_steps;
    return m_window && m_viewable;
}

QPoint SyntheticCaptureSource::clientOrigin()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    noteCaller();
    return m_origin;
}

// Writes blue, green, red, 0xff for each pixel, so qRgb(255, 128, 0) becomes 00 80 ff ff. Rows
// follow each other without padding, and the buffer must hold width * height * 4 bytes.
void SyntheticCaptureSource::paint(uint8_t *pixels, int width, int height) const
{
    const uint8_t bgrx[4] = {uint8_t(qBlue(m_fill)), uint8_t(qGreen(m_fill)),
                             uint8_t(qRed(m_fill)), 0xff};
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i)
        std::copy(bgrx, bgrx + 4, pixels + i * 4);
}

bool SyntheticCaptureSource::grab(uint8_t *pixels, const QSize &size)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    noteCaller();
    // Like a real window, a grab larger than the client area fails.
    if (!m_window || m_grabFails || !pixels || size.isEmpty() || size.width() > m_size.width()
        || size.height() > m_size.height())
        return false;
    // Reached only by grabs that succeed, so grabs() leaves out the refused ones.
    ++m_grabs;
    paint(pixels, size.width(), size.height());
    return true;
}

bool SyntheticCaptureSource::grabScreen(uint8_t *pixels, const QRect &rect)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    noteCaller();
    // Neither an open window nor the client size matters here. The position of the rectangle is
    // ignored, since the fill is the same everywhere.
    if (m_grabFails || !pixels || rect.isEmpty())
        return false;
    ++m_grabs;
    paint(pixels, rect.width(), rect.height());
    return true;
}

bool SyntheticCaptureSource::cursor(CaptureCursor *out)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    noteCaller();
    if (!out)
        return false;
    *out = m_cursor;
    return true;
}

} // namespace Platform
