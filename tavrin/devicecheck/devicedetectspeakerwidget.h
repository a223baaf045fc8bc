#pragma once

#include "devicedetectselectablewidget.h"

class QSlider;

namespace KX {

// The speaker check: plays the test sound on the chosen speaker; the slider sets its volume.
class DeviceDetectSpeakerWidget : public DeviceDetectSelectableWidget
{
    Q_OBJECT
public:
    explicit DeviceDetectSpeakerWidget(QWidget *parent = nullptr);

    QSlider *volumeSlider() const { return volume_slider_; }
    // The sound the test plays, beside the program.
    static QString testSoundPath();

protected:
    bool isUnDetected() override;
    void updateDeviceState() override;
    bool beginDeviceTest() override;
    void clearDetectedFlag() override;
    void setDetectedFlag() override;
    int deviceCount() override;
    int deviceName(int index, char *buf) override;
    void selectDevice(const char *utf8, int length) override;
    void endDeviceTest() override;
    QString savedDeviceName() override;
    void saveDeviceName(QString name) override;
    QString okButtonText() override;
    QString failButtonText() override;
    void showConfirmQuestion() override;

private slots:
    void onVolumeChanged(int value);

private:
    QSlider *volume_slider_ = nullptr;
};

} // namespace KX
