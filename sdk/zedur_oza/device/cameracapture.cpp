/*
 * Opens a camera with itself as the viewfinder surface, so Qt passes the pictures to present.
 * There a picture is scaled to the asked size, turned into I420 planes held in the object and
 * handed to the sink on the calling thread. The planes are reused, so a sink that needs a picture
 * after its call must copy it.
 */
#include "cameracapture.h"

#include <QCamera>
#include <QCameraViewfinderSettings>
#include <QImage>

namespace zedur {

CameraCapture::CameraCapture(const QCameraInfo &info, int width, int height, DeviceBackend::FrameSink sink)
    : m_camera(std::make_unique<QCamera>(info)), m_width(width), m_height(height), m_sink(std::move(sink))
{
}

CameraCapture::~CameraCapture()
{
    // m_camera is the first member and so the last destroyed; it is stopped and unloaded here,
    // while the sink and the planes it feeds still exist.
    if (m_camera) {
        m_camera->stop();
        m_camera->unload();
    }
    // The sink is not called after this returns.
    m_sink = nullptr;
}

bool CameraCapture::start()
{
    if (!m_camera->isAvailable())
        return false;
    m_camera->setViewfinder(this);
    QCameraViewfinderSettings settings;
    settings.setResolution(m_width, m_height);
    m_camera->setViewfinderSettings(settings);
    m_camera->start();
    return m_camera->error() == QCamera::NoError;
}

QList<QVideoFrame::PixelFormat> CameraCapture::supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const
{
    if (type != QAbstractVideoBuffer::NoHandle)
        return {};
    return {QVideoFrame::Format_YUV420P, QVideoFrame::Format_NV12, QVideoFrame::Format_YUYV,
            QVideoFrame::Format_UYVY, QVideoFrame::Format_RGB32, QVideoFrame::Format_ARGB32,
            QVideoFrame::Format_RGB24, QVideoFrame::Format_Jpeg};
}

bool CameraCapture::present(const QVideoFrame &frame)
{
    if (!m_sink)
        return false;
    QImage picture = frame.image();
    if (picture.isNull())
        return false;
    // The picture is stretched to the exact size, so its proportions may change but the sink gets
    // the width and height that were asked for.
    picture = picture.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_RGB32);
    toI420(picture, m_y, m_u, m_v);
    MultiSdk::VideoFrame out;
    out.y = m_y.data();
    out.u = m_u.data();
    out.v = m_v.data();
    out.width = picture.width();
    out.height = picture.height();
    out.stride_y = picture.width();
    out.stride_u = (picture.width() + 1) / 2;
    out.stride_v = out.stride_u;
    m_sink(out);
    return true;
}

void CameraCapture::toI420(const QImage &rgb, std::vector<unsigned char> &y, std::vector<unsigned char> &u,
                           std::vector<unsigned char> &v)
{
    const int w = rgb.width();
    const int h = rgb.height();
    // Rounding up gives an odd last column or row its own chroma sample: 5 × 3 pixels need 3 × 2
    // samples.
    const int cw = (w + 1) / 2;
    const int ch = (h + 1) / 2;
    y.assign(size_t(w) * size_t(h), 16);
    u.assign(size_t(cw) * size_t(ch), 128);
    v.assign(size_t(cw) * size_t(ch), 128);
    for (int row = 0; row < h; ++row) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(row));
        for (int col = 0; col < w; ++col) {
            const int r = qRed(line[col]), g = qGreen(line[col]), b = qBlue(line[col]);
            // Fixed-point weights over 256, with 128 for rounding: white gives (220 * 255 + 128)
            // >> 8 = 219, plus 16 is 235, and black gives 16, so no clamping is needed.
            y[size_t(row) * size_t(w) + size_t(col)] = static_cast<unsigned char>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
            // Chroma is taken from the upper left pixel of each 2 × 2 block, not averaged over it.
            if ((row & 1) == 0 && (col & 1) == 0) {
                const size_t at = size_t(row / 2) * size_t(cw) + size_t(col / 2);
                u[at] = static_cast<unsigned char>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
                v[at] = static_cast<unsigned char>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
            }
        }
    }
}

} // namespace zedur
