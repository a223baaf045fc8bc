#pragma once

#include <QImage>
#include <QMetaType>
#include <QSize>

namespace QtAV {

// One decoded picture, already converted to 32-bit RGB. Copies share the pixels.
class VideoFrame
{
public:
    VideoFrame() = default;
    VideoFrame(const QImage &image, double timestamp) : m_image(image), m_timestamp(timestamp) {}

    bool isValid() const { return !m_image.isNull(); }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    QSize size() const { return m_image.size(); }
    // Seconds from the start of the media.
    double timestamp() const { return m_timestamp; }
    QImage toImage() const { return m_image; }

private:
    QImage m_image;
    double m_timestamp = 0;
};

} // namespace QtAV

Q_DECLARE_METATYPE(QtAV::VideoFrame)
