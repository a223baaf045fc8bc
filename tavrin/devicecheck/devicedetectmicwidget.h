/*
 * Plugs the microphone into the shared check: the overrides give the base classes its devices,
 * flag, saved name and texts, and a timer slot feeds the level bar. The public getters hand out
 * child objects that the panel keeps owning.
 */
#pragma once

#include "devicedetectselectablewidget.h"

namespace KX {

class CustomRoundedProgressBar;

// The microphone check: the level bar follows the microphone while the test plays it back.
class DeviceDetectMicWidget : public DeviceDetectSelectableWidget
{
    Q_OBJECT
public:
    // In milliseconds: 200 gives about five level readings a second.
    static constexpr int kLevelIntervalMs = 200;

    explicit DeviceDetectMicWidget(QWidget *parent = nullptr);
    ~DeviceDetectMicWidget() override;

    CustomRoundedProgressBar *levelBar() const { return level_bar_; }
    // hint_label_ is an inherited field, but this class's constructor creates the label.
    QLabel *hintLabel() const { return hint_label_; }
    QLabel *errorTipLabel() const { return err_tip_label_; }
    QTimer *levelTimer() const { return level_timer_; }

protected:
    bool isUnDetected() override;
    bool beginDeviceTest() override;
    void onDetectFailed() override;
    void showDetectingState() override;
    void showIdleState() override;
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
    void onDetectTimer();

private:
    // Shown by onDetectFailed() and hidden by showDetectingState().
    QLabel *err_tip_label_ = nullptr;
    QTimer *level_timer_ = nullptr;
    CustomRoundedProgressBar *level_bar_ = nullptr;
};

} // namespace KX
