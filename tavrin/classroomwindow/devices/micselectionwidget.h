/*
 * Declares the overrides that supply the microphone's engine calls and saved name to the base
 * class, which holds the widgets and decides when each runs.
 */
#pragma once

#include "deviceselectionbasewidget.h"

namespace KX {

// The microphone row of the device pop-up.
class MicSelectionWidget : public DeviceSelectionBaseWidget
{
    Q_OBJECT
public:
    explicit MicSelectionWidget(QWidget *parent = nullptr);

public slots:
    void updateLevel() override;
    void refreshDevices() override;
    void onVolumeChanged(int value) override;
    void onDeviceChanged(QString name) override;
    void startTest() override;
    void stopTest() override;
};

} // namespace KX
