/*
 * Builds the speaker panel and ties the check to the room's speaker functions. A test plays a
 * sound file through the room, and the user says whether it was heard. The slider works both ways:
 * updateDeviceState() sets it from the room's volume, and moving it writes the volume back.
 * Without a room there are no devices to list, a test cannot start and the slider changes nothing
 * but itself.
 */
#include "devicedetectspeakerwidget.h"

#include "globalconfig.h"
#include "izoneframe.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

namespace KX {

DeviceDetectSpeakerWidget::DeviceDetectSpeakerWidget(QWidget *parent) : DeviceDetectSelectableWidget(parent)
{
    setObjectName(QStringLiteral("SpeakerDetectView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildHead(column, QStringLiteral("SpeakerDetectViewSpeakerIcon"), QStringLiteral("IDS_SPEAKER"));
    column->addSpacing(45);

    auto *volumeRow = new QHBoxLayout;
    volumeRow->setContentsMargins(0, 0, 0, 0);
    volumeRow->setSpacing(0);
    volumeRow->addStretch();
    auto *small = new QLabel(this);
    small->setObjectName(QStringLiteral("SpeakerDetectViewSpeakerSmallIcon"));
    small->setFixedSize(20, 20);
    volumeRow->addWidget(small);
    // The gap comes to 210 - 20 - 182 + 2 = 10 pixels, so the row takes 20 + 10 + 182 = 212
    // between its stretches.
    volumeRow->addSpacing(210 - 20 - 182 + 2);
    volume_slider_ = new QSlider(Qt::Horizontal, this);
    volume_slider_->setObjectName(QStringLiteral("SpeakerDetectViewVolumeSlider"));
    volume_slider_->setFixedSize(182, 20);
    // Slider positions go to set_speaker_volume() unscaled, so this range is also the range of
    // volumes the panel can send.
    volume_slider_->setRange(0, 255);
    volume_slider_->setCursor(Qt::PointingHandCursor);
    volumeRow->addWidget(volume_slider_);
    volumeRow->addStretch();
    column->addLayout(volumeRow);
    column->addStretch(1);
    column->addWidget(state_widget_, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    column->addLayout(buildButtonRow());
    column->addSpacing(46);

    applyDetectButtonState();
    initConnections();
    connect(volume_slider_, &QSlider::valueChanged, this, &DeviceDetectSpeakerWidget::onVolumeChanged);
}

QString DeviceDetectSpeakerWidget::testSoundPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Assets/Sound/Test.wav");
}

bool DeviceDetectSpeakerWidget::isUnDetected() { return isFlagBitClear(kDetectedSpeaker); }

// The base refresh runs first, then the volume is read. A value of -1, from the room or for want
// of one, leaves the slider where it is. Setting a different value emits valueChanged, so
// onVolumeChanged() sends it straight back to the room; with the slider at 100, reading 120 writes
// 120 once, and reading 100 writes nothing.
void DeviceDetectSpeakerWidget::updateDeviceState()
{
    DeviceDetectSelectableWidget::updateDeviceState();
    MultiSdk::IZoneFrame *frame = zone();
    const int v = frame ? frame->get_speaker_volume() : -1;
    if (v != -1)
        volume_slider_->setValue(v);
}

bool DeviceDetectSpeakerWidget::beginDeviceTest()
{
    MultiSdk::IZoneFrame *frame = zone();
    // The named byte array keeps the path's bytes alive for the whole call; constData() only
    // points into it.
    const QByteArray path = testSoundPath().toUtf8();
    return frame && frame->start_speaker_test(path.constData()) == 0;
}

void DeviceDetectSpeakerWidget::endDeviceTest()
{
    if (MultiSdk::IZoneFrame *frame = zone())
        frame->stop_speaker_test();
}

void DeviceDetectSpeakerWidget::onVolumeChanged(int value)
{
    if (MultiSdk::IZoneFrame *frame = zone())
        frame->set_speaker_volume(value);
}

void DeviceDetectSpeakerWidget::clearDetectedFlag() { clearFlagBit(kDetectedSpeaker); }

void DeviceDetectSpeakerWidget::setDetectedFlag() { setFlagBit(kDetectedSpeaker); }

int DeviceDetectSpeakerWidget::deviceCount()
{
    MultiSdk::IZoneFrame *frame = zone();
    return frame ? frame->get_speaker_count() : 0;
}

// As with the microphone, the caller's buffer must be large enough, and without a room it stays
// unwritten and the result is -1.
int DeviceDetectSpeakerWidget::deviceName(int index, char *buf)
{
    MultiSdk::IZoneFrame *frame = zone();
    return frame ? frame->get_speaker_name(index, buf) : -1;
}

void DeviceDetectSpeakerWidget::selectDevice(const char *utf8, int length)
{
    if (MultiSdk::IZoneFrame *frame = zone())
        frame->select_speaker(utf8, length);
}

QString DeviceDetectSpeakerWidget::savedDeviceName() { return GlobalConfig::GetInstance().GetSpeaker(); }

void DeviceDetectSpeakerWidget::saveDeviceName(QString name) { GlobalConfig::GetInstance().SetSpeaker(name); }

QString DeviceDetectSpeakerWidget::okButtonText() { return text("ID_SPEAKER_OK"); }

QString DeviceDetectSpeakerWidget::failButtonText() { return text("ID_SPEAKER_FAILED"); }

void DeviceDetectSpeakerWidget::showConfirmQuestion()
{
    state_widget_->showCustom(text("IDS_SPEAKER_ENSURE_MSG"));
}

} // namespace KX
