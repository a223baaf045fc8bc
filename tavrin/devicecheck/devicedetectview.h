#pragma once

#include <QFrame>

namespace KX {

class DeviceDetectMicWidget;
class DeviceDetectSpeakerWidget;
class DeviceDetectCameraWidget;

// The device check page: the microphone, speaker and camera checks side by side. The main window
// refreshes them whenever the page is entered and stops them whenever it is left.
class DeviceDetectView : public QFrame
{
    Q_OBJECT
public:
    explicit DeviceDetectView(QWidget *parent = nullptr);
    ~DeviceDetectView() override;

    void startDetect();
    void stopDetect();

    DeviceDetectMicWidget *micWidget() const { return mic_widget_; }
    DeviceDetectSpeakerWidget *speakerWidget() const { return speaker_widget_; }
    DeviceDetectCameraWidget *cameraWidget() const { return camera_widget_; }

    static constexpr int kToastMs = 3000;

signals:
    void deviceDetectedFlagChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void onBeautyOpenStateChanged(bool bopned);
    void onFaceMirrorStateChanged(bool bopned);

private:
    DeviceDetectMicWidget *mic_widget_ = nullptr;
    DeviceDetectSpeakerWidget *speaker_widget_ = nullptr;
    DeviceDetectCameraWidget *camera_widget_ = nullptr;
};

} // namespace KX
