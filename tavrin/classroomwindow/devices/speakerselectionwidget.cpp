/*
 * Feeds the shared sound row with the engine's speakers, their volume and level, and the speaker
 * name kept in GlobalConfig. A user's choice goes to both the engine and the configuration. The
 * test hands the engine a sound file from the application's folder while the base class polls the
 * level.
 */
#include "speakerselectionwidget.h"

#include "customroundedprogressbar.h"
#include "globalconfig.h"
#include "izoneframe.h"

#include <QCoreApplication>

namespace KX {

SpeakerSelectionWidget::SpeakerSelectionWidget(QWidget *parent)
    : DeviceSelectionBaseWidget(QStringLiteral("SpeakerSelectionWidget_icon"), QStringLiteral("IDS_SPEAKER"), parent)
{
}

void SpeakerSelectionWidget::refreshDevices()
{
    MultiSdk::IZoneFrame *frame = zoneFrame();
    m_refreshing = true;
    const int count = frame ? frame->get_speaker_count() : 0;
    const bool any = fillList(
        count, [frame](int i, char *buffer) { return frame->get_speaker_name(i, buffer); },
        GlobalConfig::GetInstance().GetSpeaker(),
        [frame](const QByteArray &name) { frame->select_speaker(name.constData(), name.size()); });
    // any is true only for a count above 0, which needs an engine, so frame is not null here.
    // Without a speaker the slider keeps its value.
    if (any)
        showVolume(frame->get_speaker_volume());
    m_refreshing = false;
}

void SpeakerSelectionWidget::onDeviceChanged(QString name)
{
    // The list's own changes during a refresh are not the user's choice, and the placeholder is no
    // device.
    if (m_refreshing || name == text("IDS_NO_DEVICE"))
        return;
    if (MultiSdk::IZoneFrame *frame = zoneFrame()) {
        const QByteArray bytes = name.toUtf8();
        frame->select_speaker(bytes.constData(), bytes.size());
    }
    GlobalConfig::GetInstance().SetSpeaker(name);
}

void SpeakerSelectionWidget::onVolumeChanged(int value)
{
    if (MultiSdk::IZoneFrame *frame = zoneFrame())
        frame->set_speaker_volume(value);
    setPercent(value);
}

void SpeakerSelectionWidget::updateLevel()
{
    if (MultiSdk::IZoneFrame *frame = zoneFrame())
        levelBar()->setValue(frame->get_speaker_level());
}

void SpeakerSelectionWidget::startTest()
{
    DeviceSelectionBaseWidget::startTest();
    MultiSdk::IZoneFrame *frame = zoneFrame();
    // Built from the application's folder, so the test does not depend on the working directory.
    const QByteArray file =
        (QCoreApplication::applicationDirPath() + QStringLiteral("/Assets/Sound/Test.wav")).toUtf8();
    testStarted(frame ? frame->start_speaker_test(file.constData()) : -1);
}

void SpeakerSelectionWidget::stopTest()
{
    DeviceSelectionBaseWidget::stopTest();
    if (MultiSdk::IZoneFrame *frame = zoneFrame())
        frame->stop_speaker_test();
}

} // namespace KX
