#pragma once

#include "devicebackend.h"

#include <QAbstractVideoSurface>
#include <QCameraInfo>

#include <memory>
#include <vector>

class QCamera;

namespace zedur {

// One opened system camera; each of its pictures is scaled to the asked size and handed on as I420.
class CameraCapture : public QAbstractVideoSurface
{
    Q_OBJECT
public:
    CameraCapture(const QCameraInfo &info, int width, int height, DeviceBackend::FrameSink sink);
    ~CameraCapture() override;

    // false when the camera cannot be opened.
    bool start();

    QList<QVideoFrame::PixelFormat> supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const override;
    bool present(const QVideoFrame &frame) override;

    // RGB32 picture to I420 of the same size (BT.601, studio range); the planes are resized.
    static void toI420(const QImage &rgb, std::vector<unsigned char> &y, std::vector<unsigned char> &u,
                       std::vector<unsigned char> &v);

private:
    std::unique_ptr<QCamera> m_camera;
    int m_width;
    int m_height;
    DeviceBackend::FrameSink m_sink;
    std::vector<unsigned char> m_y, m_u, m_v;
};

} // namespace zedur
