#pragma once

#include "videorenderer.h"

#include <QImage>
#include <QMutex>

class QPainter;
class QRectF;

namespace QtAV {

// A renderer that keeps the latest frame as a QImage for painting with QPainter. The default
// receiveFrame only keeps the frame; subclasses override it to do more on the output thread.
class QPainterRenderer : public VideoRenderer
{
public:
    QPainterRenderer();
    ~QPainterRenderer() override;

    // The latest frame kept (a null image before the first one or after a clear).
    QImage currentImage() const;

protected:
    bool receiveFrame(const VideoFrame &frame) override;
    // Keeps the frame's picture (an invalid frame clears it); false for an invalid frame.
    bool prepareFrame(const VideoFrame &frame);
    // Draws the kept picture fitted into the rectangle with its aspect ratio, on black.
    void drawFrame(QPainter *painter, const QRectF &target) const;

private:
    mutable QMutex m_mutex;
    QImage m_image;
};

} // namespace QtAV
