/*
 * Fills a combo box with the engine's cameras each time the row is shown, and passes a user's
 * choice on to both the engine and GlobalConfig. refreshDevices rebuilds the list under
 * m_refreshing, which onCameraChanged checks, so changes made by code are not taken for a choice.
 * The saved name is only selected in the list here; select_camera is called from onCameraChanged
 * alone.
 */
#include "cameraselectionwidget.h"

#include "globalconfig.h"
#include "izoneframe.h"
#include "klocale.h"
#include "zoneframewrapper.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

#include <cstring>

namespace KX {
namespace {

QString text(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

} // namespace

CameraSelectionWidget::CameraSelectionWidget(QWidget *parent) : QFrame(parent)
{
    setFixedHeight(30);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("CameraSelectionWidget_icon"));
    icon->setFixedSize(30, 30);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addSpacing(10);
    auto *name = new QLabel(text("IDS_CAMERA"), this);
    name->setObjectName(QStringLiteral("DeviceSelectionWidget_14p_txt"));
    row->addWidget(name, 0, Qt::AlignVCenter);
    row->addStretch();
    m_combox = new QComboBox(this);
    m_combox->setObjectName(QStringLiteral("DeviceSelectionWidget_combox"));
    m_combox->setFixedSize(140, 26);
    row->addWidget(m_combox, 0, Qt::AlignVCenter);
    // Clearing a filled list reports index -1, whose itemText is an empty string; m_refreshing
    // keeps that from being stored as the camera.
    connect(m_combox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { onCameraChanged(m_combox->itemText(index)); });
}

void CameraSelectionWidget::refreshDevices()
{
    MultiSdk::IZoneFrame *frame = ZoneFrameWrapper::instance()->GetZoneFrame();
    m_refreshing = true;
    m_combox->clear();
    // No engine and no camera end alike: one placeholder entry, which onCameraChanged refuses to
    // store.
    const int count = frame ? frame->get_camera_count() : 0;
    if (count <= 0) {
        m_combox->addItem(text("IDS_NO_DEVICE"));
    } else {
        // The virtual camera of the device check is no camera to choose.
        const QString hidden = text("IDS_ZINTARO");
        QStringList names;
        for (int i = 0; i < count; ++i) {
            char buffer[128];
            std::memset(buffer, 0, sizeof buffer);
            if (frame->get_camera_name(i, buffer) != 0)
                continue;
            // Ends the text within the 128 bytes even if the engine filled them all.
            buffer[sizeof buffer - 1] = '\0';
            const QString name = QString::fromUtf8(buffer);
            if (name == hidden)
                continue;
            names << name;
            m_combox->addItem(name);
        }
        // names holds only the entries added above, so a saved camera that is no longer listed
        // leaves the first entry showing.
        const QString saved = GlobalConfig::GetInstance().GetCamera();
        if (!saved.isEmpty() && names.contains(saved))
            m_combox->setCurrentText(saved);
    }
    m_refreshing = false;
}

void CameraSelectionWidget::onCameraChanged(const QString &name)
{
    if (m_refreshing || name == text("IDS_NO_DEVICE"))
        return;
    if (MultiSdk::IZoneFrame *frame = ZoneFrameWrapper::instance()->GetZoneFrame()) {
        const QByteArray bytes = name.toUtf8();
        frame->select_camera(bytes.constData(), bytes.size());
    }
    // The choice is kept even when there is no engine to take it.
    GlobalConfig::GetInstance().SetCamera(name);
}

void CameraSelectionWidget::showEvent(QShowEvent *event)
{
    refreshDevices();
    QFrame::showEvent(event);
}

} // namespace KX
