/*
 * Checks the camera by showing its live picture. A successful start opens the local camera and
 * registers this widget as a video filter, after which frames arrive in on_local_video and go
 * straight to the preview. The preview and a grey placeholder take turns in one layout row,
 * swapped by resetDetectState and stopDetect. The beauty and mirror switches write their settings
 * to GlobalConfig and pass them to the room when there is one. Every use of the room checks for
 * null first, so without a room the device list is simply empty.
 */
#include "devicedetectcamerawidget.h"

#include "globalconfig.h"
#include "puengine.h"
#include "videodisplaygdiwidget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace KX {

DeviceDetectCameraWidget::DeviceDetectCameraWidget(QWidget *parent) : DeviceDetectBase(parent)
{
    setObjectName(QStringLiteral("CameraDetectView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildHead(column, QStringLiteral("CameraDetectViewCameraIcon"), QStringLiteral("IDS_CAMERA"));
    column->addSpacing(30);

    placeholder_ = new QWidget(this);
    placeholder_->setFixedSize(210, 118);
    placeholder_->setAttribute(Qt::WA_StyledBackground, true);
    placeholder_->setStyleSheet(QStringLiteral("background-color:#F0F0F0"));
    auto *placeholderLayout = new QHBoxLayout(placeholder_);
    placeholderLayout->setContentsMargins(71, 29, 71, 29);
    none_icon_ = new QLabel(placeholder_);
    none_icon_->setObjectName(QStringLiteral("DeviceDetectCameraWidget_noneDev"));
    none_icon_->setFixedSize(50, 50);
    placeholderLayout->addWidget(none_icon_);

    // Same size as the placeholder, so a swap moves nothing below it. It stays out of the layout
    // until showPreview puts it there.
    preview_ = new VideoDisplayGDIWidget(this);
    preview_->setFixedSize(210, 118);
    preview_->setBackgroundColor(QColor(PUEngine::getThemeColor(QStringLiteral("#D8D8D8"))));
    preview_->hide();

    preview_row_ = new QHBoxLayout;
    preview_row_->setContentsMargins(0, 0, 0, 0);
    preview_row_->addStretch(1);
    preview_row_->addWidget(placeholder_);
    preview_row_->addStretch(1);
    column->addLayout(preview_row_);
    column->addSpacing(15);

    auto *switchRow = new QHBoxLayout;
    switchRow->setContentsMargins(0, 0, 0, 0);
    switchRow->addStretch();
    beauty_button_ = new QPushButton(this);
    beauty_button_->setObjectName(QStringLiteral("DeviceDetectCameraWidget_openBeautyBtn"));
    mirror_button_ = new QPushButton(this);
    mirror_button_->setObjectName(QStringLiteral("DeviceDetectCameraFaceMirrorBtn"));
    for (QPushButton *button : {beauty_button_, mirror_button_}) {
        button->setFixedSize(46, 14);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
    }
    // Each switch says what it switches.
    const auto caption = [this](const char *id) {
        auto *label = new QLabel(text(id), this);
        label->setObjectName(QStringLiteral("DeviceDetectCameraSwitchLabel"));
        return label;
    };
    switchRow->addWidget(caption("IDS_FACE_BEAUTY"));
    switchRow->addSpacing(6);
    switchRow->addWidget(beauty_button_);
    switchRow->addSpacing(38);
    switchRow->addWidget(caption("IDS_FACE_MIRROR"));
    switchRow->addSpacing(6);
    switchRow->addWidget(mirror_button_);
    switchRow->addStretch();
    column->addLayout(switchRow);
    column->addStretch(1);
    column->addWidget(state_widget_, 0, Qt::AlignHCenter);
    column->addSpacing(20);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addStretch();
    buttonRow->addWidget(detect_button_);
    buttonRow->addStretch();
    column->addLayout(buttonRow);
    column->addSpacing(46);

    // setChecked does not emit clicked, so loading the stored settings does not run the switch
    // handlers.
    beauty_button_->setChecked(GlobalConfig::GetInstance().IsFaceBeautyEnabled());
    mirror_button_->setChecked(GlobalConfig::GetInstance().IsFaceMirrorEnabled());

    applyDetectButtonState();
    // Has to follow the creation of both switches, because the override connects them too.
    initConnections();
}

DeviceDetectCameraWidget::~DeviceDetectCameraWidget()
{
    // Also when it was never added: after this the room never calls it again.
    if (MultiSdk::IZoneFrame *frame = zone())
        frame->remove_local_video_filter(this);
}

void DeviceDetectCameraWidget::initConnections()
{
    DeviceDetectBase::initConnections();
    connect(beauty_button_, &QPushButton::clicked, this, &DeviceDetectCameraWidget::setBeautyEnabled);
    connect(mirror_button_, &QPushButton::clicked, this, &DeviceDetectCameraWidget::setFaceMirror);
}

// Each stride must stand at the same index as its plane: Y, U, then V.
void DeviceDetectCameraWidget::on_local_video(uint8_t, const MultiSdk::VideoFrame &frame)
{
    const uint8_t *planes[3] = {frame.y, frame.u, frame.v};
    const int strides[3] = {frame.stride_y, frame.stride_u, frame.stride_v};
    preview_->setFrame(planes, strides, frame.width, frame.height);
}

bool DeviceDetectCameraWidget::isUnDetected() { return isFlagBitClear(kDetectedCamera); }

// Leaves out the camera whose name equals this text exactly. The text comes from the locale, so
// the match depends on the language in use.
bool DeviceDetectCameraWidget::isDeviceAccepted(QString name) { return name != text("IDS_ZINTARO"); }

// Unlike the base version, it does not ask for the name at index -1. Without a stored name that is
// in the list, the combo keeps its first entry and selectDevice is not called.
void DeviceDetectCameraWidget::setCurrentDevice()
{
    const QString saved = savedDeviceName();
    if (saved.isEmpty() || device_combo_->findText(saved, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        return;
    device_combo_->setCurrentText(saved);
    const QByteArray bytes = saved.toUtf8();
    selectDevice(bytes.constData(), bytes.size());
}

// Runs at the beginning of startDetect, so the preview is in place before the camera delivers
// frames. isHidden tells the placeholder's own state, where isVisible would also be false while
// the whole page is hidden. If the placeholder is already hidden, the preview is in the row and no
// swap is needed.
void DeviceDetectCameraWidget::resetDetectState()
{
    state_widget_->hide();
    if (device_combo_->count() == 0)
        showPlaceholder();
    else if (!placeholder_->isHidden())
        showPreview();
}

void DeviceDetectCameraWidget::showPreview()
{
    preview_row_->replaceWidget(placeholder_, preview_, Qt::FindChildrenRecursively);
    placeholder_->hide();
    preview_->show();
    // Both are children of this widget, so the preview can be ordered below the switch and will
    // not cover it.
    preview_->stackUnder(mirror_button_);
    mirror_button_->show();
}

// Can be called again when the placeholder is already in the row: replaceWidget then finds no
// preview to replace, and the show and hide calls change nothing.
void DeviceDetectCameraWidget::showPlaceholder()
{
    preview_row_->replaceWidget(preview_, placeholder_, Qt::FindChildrenRecursively);
    placeholder_->show();
    preview_->hide();
}

// The filter is added only once the camera is open, so a failed start leaves nothing registered.
// Returning false makes startDetect show the failure and clear the camera bit.
bool DeviceDetectCameraWidget::beginDeviceTest()
{
    MultiSdk::IZoneFrame *frame = zone();
    if (!frame || frame->open_local_camera(kCameraWidth, kCameraHeight) != 0)
        return false;
    frame->add_local_video_filter(this);
    return true;
}

// Replaces the base version completely, without calling endDeviceTest or afterDetectStopped. The
// placeholder returns even when no test was running.
void DeviceDetectCameraWidget::stopDetect()
{
    if (detecting_) {
        if (MultiSdk::IZoneFrame *frame = zone()) {
            // The filter goes before the frame is cleared; a frame arriving after clearFrame would
            // fill the preview again.
            frame->remove_local_video_filter(this);
            frame->close_local_camera();
        }
        preview_->clearFrame();
        detecting_ = false;
    }
    applyDetectButtonState();
    showPlaceholder();
}

void DeviceDetectCameraWidget::setBeautyEnabled()
{
    // A checkable button toggles before it emits clicked, so this is already the new state.
    const bool b = beauty_button_->isChecked();
    GlobalConfig::GetInstance().SetFaceBeautyEnabled(b);
    if (MultiSdk::IZoneFrame *frame = zone())
        frame->enable_beauty(b);
    emit beautyOpenStateChanged(b);
}

// Flips the stored value: stored false turns mirroring on and stores true. The setting is saved
// and the signal sent even without a room.
void DeviceDetectCameraWidget::setFaceMirror()
{
    // From the stored setting, not from the switch.
    const bool m = !GlobalConfig::GetInstance().IsFaceMirrorEnabled();
    if (MultiSdk::IZoneFrame *frame = zone())
        frame->enable_mirror(m);
    GlobalConfig::GetInstance().SetFaceMirrorEnabled(m);
    emit faceMirrorStateChanged(m);
}

void DeviceDetectCameraWidget::clearDetectedFlag() { clearFlagBit(kDetectedCamera); }

void DeviceDetectCameraWidget::setDetectedFlag() { setFlagBit(kDetectedCamera); }

int DeviceDetectCameraWidget::deviceCount()
{
    MultiSdk::IZoneFrame *frame = zone();
    // Zero sends refreshDevices down its empty list path, which starts the search timer.
    return frame ? frame->get_camera_count() : 0;
}

// The base takes 0 as success, so -1 makes refreshDevices skip the entry.
int DeviceDetectCameraWidget::deviceName(int index, char *buf)
{
    MultiSdk::IZoneFrame *frame = zone();
    return frame ? frame->get_camera_name(index, buf) : -1;
}

void DeviceDetectCameraWidget::selectDevice(const char *utf8, int length)
{
    if (MultiSdk::IZoneFrame *frame = zone())
        frame->select_camera(utf8, length);
}

QString DeviceDetectCameraWidget::savedDeviceName() { return GlobalConfig::GetInstance().GetCamera(); }

void DeviceDetectCameraWidget::saveDeviceName(QString name) { GlobalConfig::GetInstance().SetCamera(name); }

} // namespace KX
