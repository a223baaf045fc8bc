/*
 * Passes frames to the subclass and detaches a renderer from its player, clearing the slot only if
 * it still names this renderer.
 */
#include "videorenderer.h"

#include "rendererslot_p.h"

namespace QtAV {

VideoRenderer::VideoRenderer() = default;

VideoRenderer::~VideoRenderer() { detachFromPlayer(); }

bool VideoRenderer::receive(const VideoFrame &frame) { return receiveFrame(frame); }

void VideoRenderer::detachFromPlayer()
{
    if (!m_slot)
        return;
    {
        QMutexLocker lock(&m_slot->mutex);
        if (m_slot->renderer == this)
            m_slot->renderer = nullptr;
    }
    // Comes after the lock is released, since this may destroy the slot and its mutex.
    m_slot.reset();
}

} // namespace QtAV
