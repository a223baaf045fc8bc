#pragma once

#include <QMutex>

namespace QtAV {

class VideoRenderer;

// The place where a player looks up its renderer for every frame. The output thread holds the
// lock while it delivers, so a renderer that detaches waits until no frame is inside it.
struct RendererSlot
{
    QMutex mutex;
    VideoRenderer *renderer = nullptr;
    // Off from a clear until the next file opens: frames still on their way are dropped.
    bool accepting = true;
};

} // namespace QtAV
