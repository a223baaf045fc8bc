/*
 * Builds the microphone panel and supplies the microphone half of a device check. The overrides
 * pass their work to the room object from zone(), to the global settings or to one flag bit, while
 * the base classes keep the course of the check. A test that starts also starts a timer, and each
 * tick copies the current level into the bar. zone() can return null, so each use of the room
 * checks it first.
 */
#include "devicedetectmicwidget.h"

#include "customroundedprogressbar.h"
#include "globalconfig.h"
#include "izoneframe.h"
#include "puengine.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace KX {

DeviceDetectMicWidget::DeviceDetectMicWidget(QWidget *parent) : DeviceDetectSelectableWidget(parent)
{
    setObjectName(QStringLiteral("MicDetectView"));
    level_timer_ = new QTimer(this);
    level_timer_->setInterval(kLevelIntervalMs);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildHead(column, QStringLiteral("MicDetectViewMicIcon"), QStringLiteral("IDS_MIC"));
    column->addSpacing(45);

    auto *levelRow = new QHBoxLayout;
    levelRow->setContentsMargins(0, 0, 0, 0);
    levelRow->setSpacing(0);
    levelRow->addStretch();
    auto *small = new QLabel(this);
    small->setObjectName(QStringLiteral("MicDetectViewMicSmallIcon"));
    small->setFixedSize(20, 20);
    levelRow->addWidget(small);
    // The gap comes to 210 - 20 - 185 + 3 = 8 pixels, so icon, gap and bar take 20 + 8 + 185 = 213
    // between the two stretches.
    levelRow->addSpacing(210 - 20 - 185 + 3);
    level_bar_ = new CustomRoundedProgressBar(this);
    level_bar_->setFixedSize(185, 20);
    level_bar_->setProgressColor(QColor(PUEngine::getThemeColor(QStringLiteral("#03B5AD"))));
    level_bar_->setSegmentSpacing(10);
    level_bar_->setSegmentWidth(6);
    levelRow->addWidget(level_bar_);
    levelRow->addStretch();
    column->addLayout(levelRow);
    column->addSpacing(40);

    hint_label_ = new QLabel(text("IDS_DETECT_MIC_TIP"), this);
    hint_label_->setWordWrap(true);
    hint_label_->setAlignment(Qt::AlignCenter);
    hint_label_->setFixedWidth(195);
    // Both tips start hidden. The state overrides below show this one during a test and the error
    // tip after a failure.
    hint_label_->hide();
    column->addWidget(hint_label_, 0, Qt::AlignHCenter);
    column->addSpacing(8);

    err_tip_label_ = new QLabel(text("ID_MIC_DETECT_FAILED_MSG"), this);
    err_tip_label_->setObjectName(QStringLiteral("DeviceDetectViewErrTipLabel"));
    err_tip_label_->hide();
    column->addWidget(err_tip_label_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    column->addWidget(state_widget_, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    column->addLayout(buildButtonRow());
    column->addSpacing(46);

    applyDetectButtonState();
    initConnections();
    connect(level_timer_, &QTimer::timeout, this, &DeviceDetectMicWidget::onDetectTimer);
}

DeviceDetectMicWidget::~DeviceDetectMicWidget()
{
    if (level_timer_->isActive())
        level_timer_->stop();
}

bool DeviceDetectMicWidget::isUnDetected() { return isFlagBitClear(kDetectedMic); }

// A start counts only with a room present and result 0. The level timer is started after that
// test, so a refused start does not set the readings going.
bool DeviceDetectMicWidget::beginDeviceTest()
{
    MultiSdk::IZoneFrame *frame = zone();
    if (!frame || frame->start_mic_test(1) != 0)
        return false;
    level_timer_->start();
    return true;
}

void DeviceDetectMicWidget::endDeviceTest()
{
    if (MultiSdk::IZoneFrame *frame = zone())
        frame->stop_mic_test();
}

// Without a room the bar gets 0 instead of keeping the last level it showed.
void DeviceDetectMicWidget::onDetectTimer()
{
    MultiSdk::IZoneFrame *frame = zone();
    level_bar_->setValue(frame ? frame->get_mic_level() : 0);
}

// Adds the tip to the base handling. The user's "no sound" answer does not come this way:
// slotFailedClicked() names the DeviceDetectBase version explicitly, so that answer leaves the tip
// hidden.
void DeviceDetectMicWidget::onDetectFailed()
{
    DeviceDetectSelectableWidget::onDetectFailed();
    err_tip_label_->show();
}

void DeviceDetectMicWidget::showDetectingState()
{
    DeviceDetectSelectableWidget::showDetectingState();
    // A test that runs makes the tip of one that could not start stale.
    err_tip_label_->hide();
    hint_label_->show();
}

// Only the hint goes here. The error tip stays readable in the idle state until
// showDetectingState() hides it for the next test.
void DeviceDetectMicWidget::showIdleState()
{
    DeviceDetectSelectableWidget::showIdleState();
    hint_label_->hide();
}

void DeviceDetectMicWidget::clearDetectedFlag() { clearFlagBit(kDetectedMic); }

void DeviceDetectMicWidget::setDetectedFlag() { setFlagBit(kDetectedMic); }

int DeviceDetectMicWidget::deviceCount()
{
    MultiSdk::IZoneFrame *frame = zone();
    return frame ? frame->get_mic_count() : 0;
}

// No buffer size is passed on, so the caller must provide room for the whole name. Without a room
// buf stays untouched and the result is -1.
int DeviceDetectMicWidget::deviceName(int index, char *buf)
{
    MultiSdk::IZoneFrame *frame = zone();
    return frame ? frame->get_mic_name(index, buf) : -1;
}

void DeviceDetectMicWidget::selectDevice(const char *utf8, int length)
{
    if (MultiSdk::IZoneFrame *frame = zone())
        frame->select_mic(utf8, length);
}

QString DeviceDetectMicWidget::savedDeviceName() { return GlobalConfig::GetInstance().GetMic(); }

void DeviceDetectMicWidget::saveDeviceName(QString name) { GlobalConfig::GetInstance().SetMic(name); }

QString DeviceDetectMicWidget::okButtonText() { return text("IDS_HAS_SOUND"); }

QString DeviceDetectMicWidget::failButtonText() { return text("IDS_NO_SOUND"); }

void DeviceDetectMicWidget::showConfirmQuestion() { state_widget_->showCustom(text("IDS_MIC_ENSURE_MSG")); }

} // namespace KX
