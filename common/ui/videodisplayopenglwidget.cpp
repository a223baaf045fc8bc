/*
 * Checks each frame and hands it to a child OpenGL surface that stores and draws it. The resize
 * handler keeps that surface as large as this widget, and updateFrame asks it to repaint.
 */
#include "videodisplayopenglwidget.h"

#include "videodisplayopenglwidgetimpl.h"
#include "wyxlog.h"

#include <QResizeEvent>

namespace KX {

VideoDisplayOpenGLWidget::VideoDisplayOpenGLWidget(QWidget *parent)
    : VideoDisplayWidget(parent), m_impl(new VideoDisplayOpenGLWidgetImpl(this))
{
    m_impl->resize(size());
}

// The surface is a child widget, so Qt deletes it.
VideoDisplayOpenGLWidget::~VideoDisplayOpenGLWidget() = default;

void VideoDisplayOpenGLWidget::setBackgroundColor(const QColor &color)
{
    m_impl->setBackgroundColor(color);
}

void VideoDisplayOpenGLWidget::setFrame(const uint8_t *const *planes, const int *strides,
                                        int width, int height)
{
    // storeFrame reads the planes and strides without checking them, so a bad frame has to stop
    // here.
    if (!isValidFrame(planes, strides, width, height)) {
        LOG_WARNING(QStringLiteral("video:invalid frame,width=%1,height=%2").arg(width).arg(height));
        return;
    }
    m_impl->storeFrame(planes, strides, width, height);
    VideoDisplayWidget::setFrame(planes, strides, width, height);
}

void VideoDisplayOpenGLWidget::clearFrame() { m_impl->clearFrame(); }

void VideoDisplayOpenGLWidget::updateFrame() { m_impl->update(); }

void VideoDisplayOpenGLWidget::resizeEvent(QResizeEvent *event)
{
    m_impl->resize(event->size());
    VideoDisplayWidget::resizeEvent(event);
}

} // namespace KX
