#include "videodisplaygdiwidget.h"

#include "wyxlog.h"

#include <QImage>
#include <QPainter>
#include <QResizeEvent>

#include <libyuv/convert_argb.h>
#include <libyuv/scale_argb.h>

namespace KX {

namespace {
size_t argbBytes(int width, int height)
{
    return size_t(width) * size_t(height) * 4;
}
} // namespace

VideoDisplayGDIWidget::VideoDisplayGDIWidget(QWidget *parent)
    : VideoDisplayWidget(parent), m_widgetSize(size())
{
    // paintEvent covers every pixel, with the frame or the background colour: no need for Qt
    // to fill the background first on every frame.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

VideoDisplayGDIWidget::~VideoDisplayGDIWidget() = default;

QSize VideoDisplayGDIWidget::convertedSize() const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return QSize(m_convertedWidth, m_convertedHeight);
}

QSize VideoDisplayGDIWidget::scaledSize() const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return QSize(m_scaledWidth, m_scaledHeight);
}

void VideoDisplayGDIWidget::setBackgroundColor(const QColor &color) { m_backgroundColor = color; }

void VideoDisplayGDIWidget::setFrame(const uint8_t *const *planes, const int *strides, int width,
                                     int height)
{
    if (!isValidFrame(planes, strides, width, height)) {
        LOG_WARNING(QStringLiteral("video:invalid frame,width=%1,height=%2").arg(width).arg(height));
        return;
    }
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        if (width != m_convertedWidth || height != m_convertedHeight) {
            std::vector<uint8_t>().swap(m_converted);
            m_converted.resize(argbBytes(width, height));
            m_convertedWidth = width;
            m_convertedHeight = height;
        }
        // BT.601 limited range, the same conversion the OpenGL widget's shader does.
        libyuv::I420ToARGBMatrix(planes[0], strides[0], planes[1], strides[1], planes[2],
                                 strides[2], m_converted.data(), width * 4,
                                 &libyuv::kYuvI601Constants, width, height);

        QSize target = m_widgetSize;
        const QSize video = videoSize();
        if (video.isValid() && video.width() > target.width() && video.height() > target.height())
            target = video;
        if (target.width() != m_scaledWidth || target.height() != m_scaledHeight) {
            m_scaledWidth = target.width();
            m_scaledHeight = target.height();
            std::vector<uint8_t>().swap(m_scaled);
        }
        const bool needsScaling = m_convertedWidth != m_scaledWidth
                                  || m_convertedHeight != m_scaledHeight;
        if (needsScaling && m_scaledWidth > 0 && m_scaledHeight > 0) {
            // Allocated only once scaling is needed: a widget of the frame's size never uses it.
            if (m_scaled.size() != argbBytes(m_scaledWidth, m_scaledHeight))
                m_scaled.resize(argbBytes(m_scaledWidth, m_scaledHeight));
            libyuv::ARGBScale(m_converted.data(), m_convertedWidth * 4, m_convertedWidth,
                              m_convertedHeight, m_scaled.data(), m_scaledWidth * 4,
                              m_scaledWidth, m_scaledHeight, libyuv::kFilterBox);
        }
    }
    VideoDisplayWidget::setFrame(planes, strides, width, height);
}

void VideoDisplayGDIWidget::clearFrame()
{
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        std::vector<uint8_t>().swap(m_converted);
        std::vector<uint8_t>().swap(m_scaled);
        m_convertedWidth = m_convertedHeight = 0;
        m_scaledWidth = m_scaledHeight = 0;
    }
    update();
}

void VideoDisplayGDIWidget::updateFrame() { update(); }

void VideoDisplayGDIWidget::setVideoSize(const QSize &size)
{
    std::lock_guard<std::mutex> locker(m_mutex);
    VideoDisplayWidget::setVideoSize(size);
}

void VideoDisplayGDIWidget::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        std::lock_guard<std::mutex> locker(m_mutex);
        if (!m_converted.empty()) {
            const bool direct = (m_convertedWidth == m_scaledWidth
                                 && m_convertedHeight == m_scaledHeight)
                                || m_scaled.empty();
            const uint8_t *data = direct ? m_converted.data() : m_scaled.data();
            const int w = direct ? m_convertedWidth : m_scaledWidth;
            const int h = direct ? m_convertedHeight : m_scaledHeight;
            const QImage image(data, w, h, w * 4, QImage::Format_ARGB32_Premultiplied);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(rect(), image);
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_backgroundColor);
            painter.drawRect(rect());
        }
    }
    QFrame::paintEvent(event);
}

void VideoDisplayGDIWidget::resizeEvent(QResizeEvent *event)
{
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        m_widgetSize = event->size();
    }
    VideoDisplayWidget::resizeEvent(event);
}

} // namespace KX
