/*
 * Declares the speaker's side of the shared row: where its names, volume, level and test come
 * from, while the base class keeps the widgets and the timer.
 */
#pragma once

#include "deviceselectionbasewidget.h"

namespace KX {

// The speaker row of the device pop-up.
class SpeakerSelectionWidget : public DeviceSelectionBaseWidget
{
    Q_OBJECT
public:
    explicit SpeakerSelectionWidget(QWidget *parent = nullptr);

public slots:
    void updateLevel() override;
    void refreshDevices() override;
    void onVolumeChanged(int value) override;
    void onDeviceChanged(QString name) override;
    void startTest() override;
    void stopTest() override;
};

} // namespace KX
