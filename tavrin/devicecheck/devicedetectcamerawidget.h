#pragma once

#include "devicedetectbase.h"
#include "izoneframe.h"

class QHBoxLayout;

namespace KX {

class VideoDisplayGDIWidget;

// The camera check: passes as soon as the camera opens, and shows it live. It is the room's
// local video filter while the test runs; its beauty and mirror switches change the user's camera
// for every class.
class DeviceDetectCameraWidget : public DeviceDetectBase, public MultiSdk::ILocalVideoFilter
{
    Q_OBJECT
public:
    static constexpr int kCameraWidth = 384;
    static constexpr int kCameraHeight = 216;

    explicit DeviceDetectCameraWidget(QWidget *parent = nullptr);
    ~DeviceDetectCameraWidget() override;

    void stopDetect() override;

    // Called by the room on its own thread.
    void on_local_video(uint8_t pic_id, const MultiSdk::VideoFrame &frame) override;

    VideoDisplayGDIWidget *preview() const { return preview_; }
    QWidget *placeholder() const { return placeholder_; }
    QPushButton *beautyButton() const { return beauty_button_; }
    QPushButton *mirrorButton() const { return mirror_button_; }

signals:
    void beautyOpenStateChanged(bool bopned);
    void faceMirrorStateChanged(bool bopned);

protected slots:
    void setCurrentDevice() override;
    void setBeautyEnabled();
    void setFaceMirror();

protected:
    bool isUnDetected() override;
    void resetDetectState() override;
    bool beginDeviceTest() override;
    void clearDetectedFlag() override;
    void setDetectedFlag() override;
    void initConnections() override;
    bool isDeviceAccepted(QString name) override;
    int deviceCount() override;
    int deviceName(int index, char *buf) override;
    void selectDevice(const char *utf8, int length) override;
    void endDeviceTest() override {}
    QString savedDeviceName() override;
    void saveDeviceName(QString name) override;

private:
    void showPreview();
    void showPlaceholder();

    VideoDisplayGDIWidget *preview_ = nullptr;
    QLabel *none_icon_ = nullptr;
    QWidget *placeholder_ = nullptr;
    QHBoxLayout *preview_row_ = nullptr;
    QPushButton *beauty_button_ = nullptr;
    QPushButton *mirror_button_ = nullptr;
};

} // namespace KX
