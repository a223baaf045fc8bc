/*
 * Lays out the device pop-up: a 10 pixel strip with the centred arrow on top, and under it a body
 * with the microphone, speaker and camera rows. It holds no device logic; each row refreshes
 * itself when it is shown, and the sound rows stop their tests when hidden with the pop-up.
 */
#include "deviceseletionwidget.h"
#include "putranslucency.h"

#include "cameraselectionwidget.h"
#include "micselectionwidget.h"
#include "speakerselectionwidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace KX {

DeviceSeletionWidget::DeviceSeletionWidget(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("DeviceSelectionWidget"));
    setFixedSize(290, 345);
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    // Its panel is 80 % black over the light classroom: opaque, it is drawn over white.
    PUTranslucency::setTranslucentWindow(this, QColor(QStringLiteral("#FFFFFF")));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *top = new QFrame(this);
    top->setObjectName(QStringLiteral("DeviceSelectionWidget_top"));
    top->setFixedSize(290, 10);
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->setSpacing(0);
    auto *arrow = new QLabel(top);
    arrow->setObjectName(QStringLiteral("DeviceSelectionWidget_arrow"));
    arrow->setFixedSize(20, 10);
    topRow->addStretch();
    topRow->addWidget(arrow);
    topRow->addStretch();
    column->addWidget(top);

    auto *body = new QFrame(this);
    body->setObjectName(QStringLiteral("DeviceSelectionWidget_body"));
    auto *rows = new QVBoxLayout(body);
    // The side margins leave the rows 240 of the 290 pixels.
    rows->setContentsMargins(25, 0, 25, 0);
    rows->setSpacing(0);
    m_mic = new MicSelectionWidget(body);
    m_speaker = new SpeakerSelectionWidget(body);
    m_camera = new CameraSelectionWidget(body);
    // The rows are 90, 90 and 30 high; with three gaps of 30 that makes 300 of the 335 pixels
    // under the strip, and the stretch takes the other 35.
    rows->addSpacing(30);
    rows->addWidget(m_mic);
    rows->addSpacing(30);
    rows->addWidget(m_speaker);
    rows->addSpacing(30);
    rows->addWidget(m_camera);
    rows->addStretch();
    column->addWidget(body);
}

} // namespace KX
