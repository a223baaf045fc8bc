/*
 * Lays the three device checks out in a row and treats them as one page. startDetect() refreshes
 * all of them and stopDetect() stops all of them, also on destruction. Changes to a check's stored
 * outcome are passed on through a single signal that does not say which device changed. The
 * camera's beauty and mirror switches are answered with a short toast.
 */
#include "devicedetectview.h"

#include "devicedetectcamerawidget.h"
#include "devicedetectmicwidget.h"
#include "devicedetectspeakerwidget.h"
#include "klocale.h"
#include "toastwidget.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace KX {

namespace {
QString text(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }
} // namespace

DeviceDetectView::DeviceDetectView(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("DeviceDetectView"));
    mic_widget_ = new DeviceDetectMicWidget(this);
    speaker_widget_ = new DeviceDetectSpeakerWidget(this);
    camera_widget_ = new DeviceDetectCameraWidget(this);
    // The casts give the braced list one element type; three different pointer types would not
    // compile. With margins and gaps the page then needs at least 3 * 270 + 2 * 20 + 2 * 20 = 890
    // by 568 + 30 = 598 pixels.
    for (QWidget *check : {static_cast<QWidget *>(mic_widget_), static_cast<QWidget *>(speaker_widget_),
                           static_cast<QWidget *>(camera_widget_)})
        check->setMinimumSize(270, 568);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 10, 0, 20);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(0);
    row->addWidget(mic_widget_);
    row->addSpacing(20);
    row->addWidget(speaker_widget_);
    row->addSpacing(20);
    row->addWidget(camera_widget_);
    outer->addLayout(row);

    // Before the connections: what these refreshes do to the stored outcome is not news.
    mic_widget_->refreshDevices(0);
    speaker_widget_->refreshDevices(0);
    camera_widget_->refreshDevices(0);

    connect(mic_widget_, &DeviceDetectBase::detectedFlagChanged, this, &DeviceDetectView::deviceDetectedFlagChanged);
    connect(speaker_widget_, &DeviceDetectBase::detectedFlagChanged, this,
            &DeviceDetectView::deviceDetectedFlagChanged);
    connect(camera_widget_, &DeviceDetectBase::detectedFlagChanged, this,
            &DeviceDetectView::deviceDetectedFlagChanged);
    connect(camera_widget_, &DeviceDetectCameraWidget::beautyOpenStateChanged, this,
            &DeviceDetectView::onBeautyOpenStateChanged);
    connect(camera_widget_, &DeviceDetectCameraWidget::faceMirrorStateChanged, this,
            &DeviceDetectView::onFaceMirrorStateChanged);
}

// The checks are child widgets, deleted only later in the base destructor, so they can still be
// stopped here.
DeviceDetectView::~DeviceDetectView() { stopDetect(); }

// Refreshes the device lists but starts no test itself. Unlike the same calls in the constructor,
// these run with the signals connected, so a changed outcome is announced.
void DeviceDetectView::startDetect()
{
    mic_widget_->refreshDevices(0);
    speaker_widget_->refreshDevices(0);
    camera_widget_->refreshDevices(0);
}

void DeviceDetectView::stopDetect()
{
    mic_widget_->stopDetect();
    speaker_widget_->stopDetect();
    camera_widget_->stopDetect();
}

void DeviceDetectView::onBeautyOpenStateChanged(bool bopned)
{
    ToastWidget::showToast(this, text(bopned ? "IDS_BEAUTY_FACE_OPENED" : "IDS_BEAUTY_FACE_CLOSED"), kToastMs);
}

void DeviceDetectView::onFaceMirrorStateChanged(bool bopned)
{
    ToastWidget::showToast(this, text(bopned ? "IDS_MIRROR_FACE_OPENED" : "IDS_MIRROR_FACE_CLOSED"), kToastMs);
}

void DeviceDetectView::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The 30 pixels are the outer layout's margins, 10 above and 20 below: a page 700 high gives
    // checks of 670. All three take the microphone panel's width, which keeps the columns equal.
    const int h = height() - 30;
    for (QWidget *check : {static_cast<QWidget *>(mic_widget_), static_cast<QWidget *>(speaker_widget_),
                           static_cast<QWidget *>(camera_widget_)})
        check->resize(mic_widget_->width(), h);
}

} // namespace KX
