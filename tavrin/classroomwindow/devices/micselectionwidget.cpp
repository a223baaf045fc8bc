/*
 * Connects the shared sound row to the engine's microphone calls and to the microphone name kept
 * in GlobalConfig. The base class calls these overrides on show, hide, clicks and timer ticks, and
 * each asks zoneFrame() afresh, since there may be no engine.
 */
#include "micselectionwidget.h"

#include "customroundedprogressbar.h"
#include "globalconfig.h"
#include "izoneframe.h"

namespace KX {

MicSelectionWidget::MicSelectionWidget(QWidget *parent)
    : DeviceSelectionBaseWidget(QStringLiteral("MicSelectionWidget_icon"), QStringLiteral("IDS_MIC"), parent)
{
}

void MicSelectionWidget::refreshDevices()
{
    MultiSdk::IZoneFrame *frame = zoneFrame();
    m_refreshing = true;
    const int count = frame ? frame->get_mic_count() : 0;
    // With no engine count is 0, and fillList returns before it calls either lambda, so the null
    // frame is not used.
    fillList(
        count, [frame](int i, char *buffer) { return frame->get_mic_name(i, buffer); },
        GlobalConfig::GetInstance().GetMic(),
        [frame](const QByteArray &name) { frame->select_mic(name.constData(), name.size()); });
    // The microphone's volume is shown even without a device, when the engine has one.
    if (frame)
        showVolume(frame->get_mic_volume());
    m_refreshing = false;
}

void MicSelectionWidget::onDeviceChanged(QString name)
{
    if (m_refreshing || name == text("IDS_NO_DEVICE"))
        return;
    if (MultiSdk::IZoneFrame *frame = zoneFrame()) {
        const QByteArray bytes = name.toUtf8();
        frame->select_mic(bytes.constData(), bytes.size());
    }
    GlobalConfig::GetInstance().SetMic(name);
}

// Not held back by m_refreshing: a new volume that refreshDevices shows passes through here too,
// which sets the percentage.
void MicSelectionWidget::onVolumeChanged(int value)
{
    if (MultiSdk::IZoneFrame *frame = zoneFrame())
        frame->set_mic_volume(value);
    setPercent(value);
}

void MicSelectionWidget::updateLevel()
{
    if (MultiSdk::IZoneFrame *frame = zoneFrame())
        levelBar()->setValue(frame->get_mic_level());
}

void MicSelectionWidget::startTest()
{
    DeviceSelectionBaseWidget::startTest();
    MultiSdk::IZoneFrame *frame = zoneFrame();
    // No engine counts as a failed start, so the level timer stays off.
    testStarted(frame ? frame->start_mic_test(1) : -1);
}

void MicSelectionWidget::stopTest()
{
    DeviceSelectionBaseWidget::stopTest();
    if (MultiSdk::IZoneFrame *frame = zoneFrame())
        frame->stop_mic_test();
}

} // namespace KX
