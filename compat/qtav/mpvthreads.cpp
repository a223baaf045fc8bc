/*
 * Runs the two threads between the back end and the player. One blocks for events, deals with log
 * lines and size changes on the spot and passes the others to the sink as MpvEvent copies. The
 * other sleeps until woken, has the waiting frame drawn into a QImage and delivers it under the
 * slot's lock. Size, time position and frame count cross threads as atomics; the output thread's
 * pending and quit flags are guarded by its mutex.
 */
#include "mpvthreads_p.h"

#include "mpvlibrary_p.h"
#include "rendererslot_p.h"
#include "videorenderer.h"

#include <QImage>
#include <QtDebug>

#include <cstdlib>

namespace QtAV {

MpvEventThread::MpvEventThread(const MpvApi &api, mpv_handle *mpv, Sink sink,
                               std::function<void(int, int)> videoSize)
    : m_api(api), m_mpv(mpv), m_sink(std::move(sink)), m_videoSize(std::move(videoSize))
{
    setObjectName(QStringLiteral("QtAV events"));
}

void MpvEventThread::quit()
{
    // Set before the wakeup: the endless wait then returns MPV_EVENT_NONE and the loop tests the
    // flag. In the other order the thread could see false and block again.
    m_quit = true;
    m_api.wakeup(m_mpv);
}

void MpvEventThread::run()
{
    while (!m_quit) {
        // A negative timeout waits without limit. The event's data holds only until the next wait
        // on this handle, so whatever is passed on has to be copied first.
        mpv_event *ev = m_api.wait_event(m_mpv, -1);
        if (ev->event_id == MPV_EVENT_NONE)
            continue;
        if (ev->event_id == MPV_EVENT_SHUTDOWN)
            break;
        if (ev->event_id == MPV_EVENT_LOG_MESSAGE) {
            auto *msg = static_cast<mpv_event_log_message *>(ev->data);
            const QString text = QStringLiteral("[QtAV] %1: %2")
                                     .arg(QString::fromUtf8(msg->prefix),
                                          QString::fromUtf8(msg->text).trimmed());
            // Lower numbers are more severe, so this takes fatal messages as well as errors.
            if (msg->log_level <= MPV_LOG_LEVEL_ERROR)
                qWarning().noquote() << text;
            else
                qInfo().noquote() << text;
            continue;
        }
        if (ev->event_id == MPV_EVENT_VIDEO_RECONFIG) {
            // The zeros stand when a query fails, and the callback then gets 0 for that side.
            int64_t w = 0, h = 0;
            m_api.get_property(m_mpv, "dwidth", MPV_FORMAT_INT64, &w);
            m_api.get_property(m_mpv, "dheight", MPV_FORMAT_INT64, &h);
            m_videoSize(int(w), int(h));
            continue;
        }
        MpvEvent e;
        e.id = ev->event_id;
        e.reply = ev->reply_userdata;
        e.error = ev->error;
        if (ev->event_id == MPV_EVENT_START_FILE) {
            e.entryId = static_cast<mpv_event_start_file *>(ev->data)->playlist_entry_id;
        } else if (ev->event_id == MPV_EVENT_END_FILE) {
            auto *end = static_cast<mpv_event_end_file *>(ev->data);
            e.entryId = end->playlist_entry_id;
            e.endReason = end->reason;
            e.error = end->error;
        } else if (ev->event_id == MPV_EVENT_PROPERTY_CHANGE) {
            auto *prop = static_cast<mpv_event_property *>(ev->data);
            // The format decides the type behind data, so it is tested before the cast. A property
            // that is unavailable comes without a value and leaves hasValue false.
            if (prop->format == MPV_FORMAT_DOUBLE) {
                e.hasValue = true;
                e.number = *static_cast<double *>(prop->data);
            } else if (prop->format == MPV_FORMAT_FLAG) {
                e.hasValue = true;
                e.flag = *static_cast<int *>(prop->data) != 0;
            }
        }
        m_sink(e);
    }
}

MpvOutputThread::MpvOutputThread(const MpvApi &api, mpv_handle *mpv, mpv_render_context *render,
                                 std::shared_ptr<RendererSlot> slot)
    : m_api(api), m_mpv(mpv), m_render(render), m_slot(std::move(slot))
{
    setObjectName(QStringLiteral("QtAV video output"));
}

void MpvOutputThread::wake()
{
    // Without the mutex a wake could fall between the thread's test of the flag and its wait, and
    // be lost.
    QMutexLocker lock(&m_mutex);
    m_pending = true;
    m_cond.wakeOne();
}

void MpvOutputThread::quit()
{
    QMutexLocker lock(&m_mutex);
    m_quit = true;
    m_cond.wakeOne();
}

void MpvOutputThread::setVideoSize(int width, int height)
{
    m_width = width;
    m_height = height;
}

void MpvOutputThread::run()
{
    for (;;) {
        {
            QMutexLocker lock(&m_mutex);
            while (!m_pending && !m_quit)
                m_cond.wait(&m_mutex);
            if (m_quit)
                return;
            // Cleared before rendering, so a wake that comes during it brings another round.
            // Several wakes before this point merge into one.
            m_pending = false;
        }
        if (m_api.render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME)
            renderFrame();
    }
}

namespace {
// QImage calls this when the last copy sharing the pixels goes, on whichever thread that happens.
void freeAligned(void *data) { std::free(data); }
} // namespace

void MpvOutputThread::renderFrame()
{
    int w = m_width.load();
    int h = m_height.load();
    if (w <= 0 || h <= 0) {
        // The size report may still be on its way: ask directly.
        int64_t qw = 0, qh = 0;
        m_api.get_property(m_mpv, "dwidth", MPV_FORMAT_INT64, &qw);
        m_api.get_property(m_mpv, "dheight", MPV_FORMAT_INT64, &qh);
        w = int(qw);
        h = int(qh);
    }
    // A frame must always be taken, or the back end waits for it and then drops it.
    const bool usable = w > 0 && h > 0 && w <= 16384 && h <= 16384;
    // The frame is still rendered, into a 16 x 16 scratch picture that is dropped below.
    if (!usable)
        w = h = 16;
    // 64-byte rows and base let the back end convert without an extra copy.
    const size_t stride = (size_t(w) * 4 + 63) & ~size_t(63);
    // A width of 854 needs 3416 bytes, rounded up to a stride of 3456. The total is then a
    // multiple of 64 too, as aligned_alloc requires.
    void *pixels = std::aligned_alloc(64, stride * size_t(h));
    if (!pixels)
        return;
    int size[2] = {w, h};
    char format[] = "bgr0";
    size_t strideArg = stride;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, size},
        {MPV_RENDER_PARAM_SW_FORMAT, format},
        {MPV_RENDER_PARAM_SW_STRIDE, &strideArg},
        {MPV_RENDER_PARAM_SW_POINTER, pixels},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    const int rc = m_api.render_context_render(m_render, params);
    // Format_RGB32 is B, G, R, X in memory on this (little-endian) machine, as "bgr0" writes.
    QImage image(static_cast<uchar *>(pixels), w, h, int(stride), QImage::Format_RGB32, freeAligned,
                 pixels);
    // The image already owns the pixels, so leaving here frees them.
    if (rc < 0 || !usable)
        return;
    QMutexLocker lock(&m_slot->mutex);
    if (m_slot->renderer && m_slot->accepting) {
        m_slot->renderer->receive(VideoFrame(image, m_timePos.load()));
        // Counts frames handed over, whatever receive() returned.
        ++m_delivered;
    }
}

} // namespace QtAV
