/*
 * Carries a device check from finding devices to storing the result. refreshDevices fills the
 * combo, setCurrentDevice picks an entry and updateDeviceState decides what the user sees; an
 * empty list starts the search timer, whose timeout turns the detect button into a search button.
 * A click leads either to a new search or to startDetect and stopDetect, which call the kind's
 * test hooks and keep detecting_ in step with them. The outcome goes to the state line and to one
 * bit of the flag in GlobalConfig. The constructor does not call initConnections, so a kind must
 * do so once its own widgets exist.
 */
#include "devicedetectbase.h"

#include "globalconfig.h"
#include "klocale.h"
#include "mainwindowscalingsupport.h"
#include "puengine.h"
#include "zoneframewrapper.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>

namespace KX {

namespace {
constexpr int kNameBuffer = 128;

// Style sheet rules that select on a dynamic property are matched when the widget is polished.
// After setProperty the old look would stay until the style is taken off and applied again.
void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}
} // namespace

// ---- the state line ----

DeviceDetectBase::DetectStateWidget::DetectStateWidget(QWidget *parent) : QFrame(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    icon_ = new QLabel(this);
    icon_->setObjectName(QStringLiteral("DetectStateIcon"));
    icon_->setFixedSize(13, 13);
    // The layout owns the spacer once addItem has run; gap_ only points to it so that its width
    // can follow the icon.
    gap_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("DetectStateMsg"));
    row->addWidget(icon_);
    row->addItem(gap_);
    row->addWidget(message_);
}

void DeviceDetectBase::DetectStateWidget::setIconState(const QString &state)
{
    icon_->setProperty("state", state);
    repolish(icon_);
    icon_->show();
    gap_->changeSize(7, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The layout does not notice a spacer's changed size by itself; without this the old spacing
    // would stay.
    layout()->invalidate();
}

void DeviceDetectBase::DetectStateWidget::setMessageState(const QString &state)
{
    message_->setProperty("state", state);
    repolish(message_);
    message_->show();
}

void DeviceDetectBase::DetectStateWidget::hideIcon()
{
    icon_->hide();
    gap_->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout()->invalidate();
}

// An empty iconState means no icon: the icon and its 7 pixel gap both collapse. The frame may have
// been hidden by a reset, so every look ends with show().
void DeviceDetectBase::DetectStateWidget::showLook(const QString &iconState, const QString &messageState,
                                                   const QString &text)
{
    if (iconState.isEmpty())
        hideIcon();
    else
        setIconState(iconState);
    setMessageState(messageState);
    message_->setText(text);
    show();
}

void DeviceDetectBase::DetectStateWidget::showSearching()
{
    showLook(QString(), QStringLiteral("suc"), DeviceDetectBase::text("IDS_DEV_DETECT_SEARCHING"));
}

void DeviceDetectBase::DetectStateWidget::showNoDevice()
{
    showLook(QString(), QStringLiteral("failed"), DeviceDetectBase::text("IDS_NO_DEVICE"));
}

void DeviceDetectBase::DetectStateWidget::showUnDetected()
{
    showLook(QString(), QStringLiteral("failed"), DeviceDetectBase::text("IDS_DEVICE_UNDETECTED"));
}

void DeviceDetectBase::DetectStateWidget::showSucceeded()
{
    showLook(QStringLiteral("suc"), QStringLiteral("suc"), DeviceDetectBase::text("IDS_DETECT_SUC"));
}

void DeviceDetectBase::DetectStateWidget::showFailed()
{
    showLook(QStringLiteral("failed"), QStringLiteral("failed"), DeviceDetectBase::text("IDS_DETECT_FAILED"));
}

void DeviceDetectBase::DetectStateWidget::showCustom(const QString &text)
{
    showLook(QString(), QStringLiteral("custom"), text);
}

// ---- the check ----

QString DeviceDetectBase::text(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

MultiSdk::IZoneFrame *DeviceDetectBase::zone() { return ZoneFrameWrapper::instance()->GetZoneFrame(); }

// Built on the first call and reused after that, with the colour getThemeColor returned at that
// moment.
QString DeviceDetectBase::hintStyleSheet()
{
    // The level bar's colour: the hint must be readable while the user speaks.
    static const QString style = QStringLiteral("font-size:12px;font-weight:400;line-height:15px;color:%1;")
                                     .arg(PUEngine::getThemeColor(QStringLiteral("#03B5AD")));
    return style;
}

// The parent argument is not used: the check starts without a parent, and its creator owns it
// until a layout or setParent adopts it.
DeviceDetectBase::DeviceDetectBase(QWidget *) : QFrame(nullptr)
{
    setMinimumHeight(MainWindowScalingSupport::limitToScreen(540));
    search_timer_ = new QTimer(this);
    // The timer repeats by default; setNoneDeviceState stops it, so one empty search is reported
    // once.
    connect(search_timer_, &QTimer::timeout, this, &DeviceDetectBase::setNoneDeviceState);

    detect_button_ = new QPushButton(this);
    detect_button_->setObjectName(QStringLiteral("DetectBtn"));
    detect_button_->setCheckable(true);
    detect_button_->setFixedSize(98, 36);
    detect_button_->setCursor(Qt::PointingHandCursor);
    detect_button_->setText(text("IDS_START_DETECT"));

    device_combo_ = new QComboBox(this);
    device_combo_->setObjectName(QStringLiteral("PComboBox"));
    device_combo_->setFixedSize(210, 34);
    auto *view = new QListView(device_combo_);
    view->setObjectName(QStringLiteral("comboBoxListView"));
    device_combo_->setView(view);

    state_widget_ = new DetectStateWidget(this);
    state_widget_->hide();
}

DeviceDetectBase::~DeviceDetectBase()
{
    if (search_timer_->isActive())
        search_timer_->stop();
}

void DeviceDetectBase::buildHead(QVBoxLayout *column, const QString &iconName, const QString &titleId)
{
    column->addSpacing(50);
    auto *icon = new QLabel(this);
    icon->setObjectName(iconName);
    icon->setFixedSize(51, 51);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    auto *title = new QLabel(Locale::GetInstance().GetStringFromID(titleId), this);
    title->setObjectName(QStringLiteral("DeviceDetectViewIconLabel"));
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(45);
    auto *caption = new QLabel(text("IDS_SELECT_DEVICE"), this);
    caption->setObjectName(QStringLiteral("DeviceDetectViewDevLabel"));
    // As wide as the combo, so the two centred rows share a left edge.
    caption->setFixedWidth(210);
    column->addWidget(caption, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    column->addWidget(device_combo_, 0, Qt::AlignHCenter);
}

// The interval is the wait between finding an empty list and reporting that there is no device; a
// list with entries leaves the timer stopped. Unreadable and rejected devices are skipped, so a
// combo index need not match the device index, and devices are therefore selected by name.
void DeviceDetectBase::refreshDevices(int searchIntervalMs)
{
    // A search still pending from an earlier empty list must not overwrite what this one finds.
    search_timer_->stop();
    search_timer_->setInterval(searchIntervalMs);
    // Filling the combo emits currentTextChanged. onDeviceChange ignores it while this is set;
    // otherwise the first entry added would be saved over the user's stored choice.
    refreshing_ = true;
    device_combo_->clear();
    const int n = deviceCount();
    for (int i = 0; i < n; ++i) {
        char buffer[kNameBuffer];
        std::memset(buffer, 0, sizeof buffer);
        if (deviceName(i, buffer) != 0)
            continue;
        // Never read past the buffer, whatever the SDK left in it.
        const QString name = QString::fromUtf8(buffer, int(strnlen(buffer, sizeof buffer - 1)));
        if (isDeviceAccepted(name))
            device_combo_->addItem(name);
    }
    setCurrentDevice();
    refreshing_ = false;
    updateDeviceState();
}

// During a refresh onDeviceChange is muted, so a stored name found in the list is passed to
// selectDevice here. Without one, the name reported for index -1 is only shown in the combo,
// neither selected nor saved. If that name is not listed either, setCurrentText changes nothing,
// as the combo is not editable, and the first entry stays current.
void DeviceDetectBase::setCurrentDevice()
{
    const QString saved = savedDeviceName();
    if (saved.isEmpty() || device_combo_->findText(saved, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        char buffer[kNameBuffer];
        std::memset(buffer, 0, sizeof buffer);
        deviceName(-1, buffer);
        device_combo_->setCurrentText(QString::fromUtf8(buffer, int(strnlen(buffer, sizeof buffer - 1))));
        return;
    }
    device_combo_->setCurrentText(saved);
    // The length counts UTF-8 bytes, not characters: "Caméra" has 6 characters but 7 bytes. The
    // local array keeps the pointer valid during the call.
    const QByteArray bytes = saved.toUtf8();
    selectDevice(bytes.constData(), bytes.size());
}

void DeviceDetectBase::updateDeviceState()
{
    if (device_combo_->count() == 0) {
        search_timer_->start();
        // With no device left an earlier success no longer holds. The message and the button wait
        // for the timeout.
        clearDetectedFlag();
        return;
    }
    state_widget_->hide();
    if (isUnDetected())
        state_widget_->showUnDetected();
    showIdleState();
}

void DeviceDetectBase::setNoneDeviceState()
{
    search_timer_->stop();
    detect_button_->setText(text("IDS_DEV_DETECT_SEARCH"));
    detect_button_->setEnabled(true);
    detect_button_->setChecked(false);
    // A click on the search button must not toggle it into the checked look. The idle and
    // detecting states make it checkable again.
    detect_button_->setCheckable(false);
    state_widget_->showNoDevice();
}

void DeviceDetectBase::setStateIfUnDetected()
{
    if (isUnDetected())
        state_widget_->showUnDetected();
}

// The reset comes first because it hides the state line that the result then fills. A test already
// running is not begun a second time.
void DeviceDetectBase::startDetect()
{
    resetDetectState();
    if (!detecting_) {
        if (beginDeviceTest()) {
            detecting_ = true;
            onDetectSucceeded();
        } else {
            onDetectFailed();
        }
    }
    // Also runs after a failure: detecting_ is still false then, so the idle look unchecks the
    // button that the click had checked.
    afterDetectStarted();
}

void DeviceDetectBase::stopDetect()
{
    if (detecting_) {
        endDeviceTest();
        detecting_ = false;
    }
    afterDetectStopped();
}

void DeviceDetectBase::onClickDetect()
{
    if (device_combo_->count() > 0) {
        if (detecting_)
            stopDetect();
        else
            startDetect();
        return;
    }
    state_widget_->showSearching();
    // No second search can be clicked while this one runs. showIdleState enables the button again
    // if a device turns up, setNoneDeviceState if the timer runs out.
    detect_button_->setEnabled(false);
    refreshDevices(kSearchIntervalMs);
}

void DeviceDetectBase::onDeviceChange(QString devName)
{
    if (refreshing_)
        return;
    const QByteArray bytes = devName.toUtf8();
    selectDevice(bytes.constData(), bytes.size());
    saveDeviceName(devName);
}

bool DeviceDetectBase::isUnDetected() { return false; }

void DeviceDetectBase::resetDetectState()
{
    state_widget_->hide();
}

void DeviceDetectBase::applyDetectButtonState()
{
    if (detecting_)
        showDetectingState();
    else
        showIdleState();
}

void DeviceDetectBase::afterDetectStarted() { applyDetectButtonState(); }

void DeviceDetectBase::afterDetectStopped() { applyDetectButtonState(); }

void DeviceDetectBase::onDetectFailed()
{
    state_widget_->showFailed();
    clearDetectedFlag();
}

void DeviceDetectBase::showDetectingState()
{
    // Null unless a kind creates a hint label.
    if (hint_label_)
        hint_label_->setStyleSheet(hintStyleSheet());
    // setChecked has no effect on a button that is not checkable, so this must come first.
    detect_button_->setCheckable(true);
    detect_button_->setChecked(true);
    detect_button_->setText(text("IDS_STOP_DETECT"));
    // The device cannot be switched in the combo during a test; showIdleState unlocks it.
    device_combo_->setEnabled(false);
}

void DeviceDetectBase::onDetectSucceeded()
{
    state_widget_->showSucceeded();
    setDetectedFlag();
}

void DeviceDetectBase::showIdleState()
{
    detect_button_->setCheckable(true);
    detect_button_->setChecked(false);
    detect_button_->setEnabled(true);
    detect_button_->setText(text("IDS_START_DETECT"));
    device_combo_->setEnabled(true);
}

void DeviceDetectBase::initConnections()
{
    connect(detect_button_, &QPushButton::clicked, this, &DeviceDetectBase::onClickDetect);
    connect(device_combo_, &QComboBox::currentTextChanged, this, &DeviceDetectBase::onDeviceChange);
}

bool DeviceDetectBase::isDeviceAccepted(QString) { return true; }

// XOR clears the bit only because the test above it has shown it to be set: 5 ^ 4 gives 1. Pass a
// single bit, since a mask with an unset bit would set that one. With flag 3 and bit 4 nothing is
// written and no signal is sent.
void DeviceDetectBase::clearFlagBit(int bit)
{
    GlobalConfig &config = GlobalConfig::GetInstance();
    const int flag = config.GetDeviceDetectedFlag();
    if ((flag & bit) == 0)
        return;
    config.SetDeviceDetectedFlag(flag ^ bit);
    emit detectedFlagChanged();
}

// Leaves the other kinds' bits alone: 1 | 4 gives 5. Unlike clearFlagBit, it signals even when the
// bit was already set.
void DeviceDetectBase::setFlagBit(int bit)
{
    GlobalConfig &config = GlobalConfig::GetInstance();
    config.SetDeviceDetectedFlag(config.GetDeviceDetectedFlag() | bit);
    emit detectedFlagChanged();
}

bool DeviceDetectBase::isFlagBitClear(int bit) const
{
    return (GlobalConfig::GetInstance().GetDeviceDetectedFlag() & bit) == 0;
}

} // namespace KX
