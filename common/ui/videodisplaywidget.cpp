/*
 * Carries the notice of a new frame from the thread that delivers it to the widget's own thread,
 * where the event loop then runs the virtual updateFrame.
 */
#include "videodisplaywidget.h"

namespace KX {

VideoDisplayWidget::VideoDisplayWidget(QWidget *parent) : QFrame(parent)
{
    connect(this, &VideoDisplayWidget::displayFrame, this, &VideoDisplayWidget::updateFrame,
            Qt::QueuedConnection);
}

VideoDisplayWidget::~VideoDisplayWidget() = default;

void VideoDisplayWidget::setFrame(const uint8_t *const *, const int *, int, int)
{
    // The arguments are not read here, so an override has to store the planes before it calls
    // this.
    emit displayFrame();
}

void VideoDisplayWidget::setVideoSize(const QSize &size) { m_videoSize = size; }

bool VideoDisplayWidget::isValidFrame(const uint8_t *const *planes, const int *strides, int width,
                                      int height)
{
    return planes && strides && planes[0] && planes[1] && planes[2] && width > 0 && height > 0;
}

} // namespace KX
