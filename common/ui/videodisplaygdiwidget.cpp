#include "videodisplaygdiwidget.h"

#include "videoframeconvert.h"
#include "wyxlog.h"

#include <QImage>
#include <QPainter>
#include <QResizeEvent>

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

void VideoDisplayGDIWidget::sizePicture(Picture &picture, int width, int height)
{
    if (picture.width == width && picture.height == height)
        return;
    std::vector<uint8_t>().swap(picture.pixels);
    picture.pixels.resize(argbBytes(width, height));
    picture.width = width;
    picture.height = height;
}

void VideoDisplayGDIWidget::setFrame(const uint8_t *const *planes, const int *strides, int width,
                                     int height)
{
    if (!isValidFrame(planes, strides, width, height)) {
        LOG_WARNING(QStringLiteral("video:invalid frame,width=%1,height=%2").arg(width).arg(height));
        return;
    }
    {
        std::lock_guard<std::mutex> converting(m_convertMutex);
        QSize target;
        int filling = 0;
        {
            std::lock_guard<std::mutex> locker(m_mutex);
            target = m_widgetSize;
            const QSize video = videoSize();
            if (video.isValid() && video.width() > target.width() && video.height() > target.height())
                target = video;
            // m_shown changes only under both locks, m_painting only moves to m_shown: a picture
            // neither shown nor painted is ours until we show it.
            while (filling == m_shown || filling == m_painting)
                ++filling;
        }
        // A widget without an area yet paints the frame as it is once it gets one.
        const bool needsScaling = (width != target.width() || height != target.height())
                                  && target.width() > 0 && target.height() > 0;
        const QSize shownSize = needsScaling ? target : QSize(width, height);
        Picture &picture = m_pictures[filling];
        sizePicture(picture, shownSize.width(), shownSize.height());
        uint8_t *into = picture.pixels.data();
        if (needsScaling) {
            // Only a frame that needs scaling has a buffer of its own size.
            if (m_converted.size() != argbBytes(width, height)) {
                std::vector<uint8_t>().swap(m_converted);
                m_converted.resize(argbBytes(width, height));
            }
            into = m_converted.data();
        } else {
            std::vector<uint8_t>().swap(m_converted);
        }
        // BT.601 limited range, the same conversion the OpenGL widget's shader does.
        convertI420ToARGB(planes, strides, into, width * 4, width, height);
        if (needsScaling) {
            libyuv::ARGBScale(m_converted.data(), width * 4, width, height, picture.pixels.data(),
                              picture.width * 4, picture.width, picture.height, libyuv::kFilterBox);
        }

        int painting = -1;
        {
            std::lock_guard<std::mutex> locker(m_mutex);
            m_convertedWidth = width;
            m_convertedHeight = height;
            m_scaledWidth = target.width();
            m_scaledHeight = target.height();
            m_shown = filling;
            painting = m_painting;
        }
        // A picture neither shown nor being painted is sized now, so that the next frame of this
        // size allocates nothing. One that a paint holds keeps its size until the next delivery.
        for (int i = 0; i < 3; ++i)
            if (i != filling && i != painting)
                sizePicture(m_pictures[i], shownSize.width(), shownSize.height());
        VideoDisplayWidget::setFrame(planes, strides, width, height);
    }
}

void VideoDisplayGDIWidget::clearFrame()
{
    {
        std::lock_guard<std::mutex> converting(m_convertMutex);
        std::lock_guard<std::mutex> locker(m_mutex);
        std::vector<uint8_t>().swap(m_converted);
        for (int i = 0; i < 3; ++i)
            if (i != m_painting) // a paint on another thread may still be reading it
                m_pictures[i] = Picture();
        m_shown = -1;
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
        int painting = -1;
        {
            std::lock_guard<std::mutex> locker(m_mutex);
            m_painting = painting = m_shown;
        }
        if (painting >= 0) {
            const Picture &picture = m_pictures[painting];
            // libyuv writes opaque pixels: as RGB32 the draw is a plain copy, not a blend.
            const QImage image(picture.pixels.data(), picture.width, picture.height,
                               picture.width * 4, QImage::Format_RGB32);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(rect(), image);
            std::lock_guard<std::mutex> locker(m_mutex);
            m_painting = -1;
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
