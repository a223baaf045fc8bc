#pragma once

#include "videoframe.h"

#include <memory>

class QGraphicsItem;
class QWidget;

namespace QtAV {

class AVPlayer;
struct RendererSlot;

// Where a player delivers its decoded frames. receive() is called on the player's video output
// thread, never on the GUI thread.
class VideoRenderer
{
public:
    VideoRenderer();
    virtual ~VideoRenderer();
    VideoRenderer(const VideoRenderer &) = delete;
    VideoRenderer &operator=(const VideoRenderer &) = delete;

    bool receive(const VideoFrame &frame);

    virtual QWidget *widget() { return nullptr; }
    virtual QGraphicsItem *graphicsItem() { return nullptr; }

protected:
    // An invalid frame asks the renderer to clear its picture.
    virtual bool receiveFrame(const VideoFrame &frame) = 0;
    // Stops the deliveries; a subclass calls it first in its destructor, before its own parts go.
    void detachFromPlayer();

private:
    friend class AVPlayer;
    std::shared_ptr<RendererSlot> m_slot;
};

} // namespace QtAV
