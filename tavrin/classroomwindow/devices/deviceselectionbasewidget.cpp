/*
 * Builds the three lines of a sound device's row and holds the list, volume and test logic that
 * its subclasses share. Showing the row runs the subclass's refreshDevices, which feeds fillList
 * and showVolume; hiding it runs stopTest. A test goes from the button to the virtual startTest,
 * whose override calls the base for the button, starts the engine's test and reports to
 * testStarted. From then on m_levelTimer calls updateLevel until stopTest.
 */
#include "deviceselectionbasewidget.h"

#include "customroundedprogressbar.h"
#include "izoneframe.h"
#include "klocale.h"
#include "puengine.h"
#include "zoneframewrapper.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>

namespace KX {

DeviceSelectionBaseWidget::DeviceSelectionBaseWidget(const QString &iconName, const QString &nameId, QWidget *parent)
    : QFrame(parent)
{
    setFixedHeight(90);
    m_levelTimer = new QTimer(this);
    m_levelTimer->setInterval(200);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *first = new QHBoxLayout;
    first->setContentsMargins(0, 0, 0, 0);
    first->setSpacing(0);
    auto *icon = new QLabel(this);
    icon->setObjectName(iconName);
    icon->setFixedSize(30, 30);
    first->addWidget(icon, 0, Qt::AlignVCenter);
    first->addSpacing(10);
    auto *name = new QLabel(Locale::GetInstance().GetStringFromID(nameId), this);
    name->setObjectName(QStringLiteral("DeviceSelectionWidget_14p_txt"));
    name->setAlignment(Qt::AlignCenter);
    first->addWidget(name, 0, Qt::AlignVCenter);
    first->addStretch();
    m_combox = new QComboBox(this);
    m_combox->setObjectName(QStringLiteral("DeviceSelectionWidget_combox"));
    m_combox->setFixedSize(140, 26);
    first->addWidget(m_combox, 0, Qt::AlignVCenter);
    column->addLayout(first);
    column->addStretch();

    auto *second = new QHBoxLayout;
    second->setContentsMargins(0, 0, 0, 0);
    second->setSpacing(0);
    auto *volume = new QLabel(text("IDS_VOLUME"), this);
    volume->setObjectName(QStringLiteral("DeviceSelectionWidget_12p_txt"));
    second->addWidget(volume);
    second->addSpacing(17);
    m_percentLabel = new QLabel(QStringLiteral("0%"), this);
    m_percentLabel->setObjectName(QStringLiteral("DeviceSelectionWidget_12p_txt"));
    m_percentLabel->setMinimumWidth(39);
    second->addWidget(m_percentLabel);
    second->addStretch();
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("DeviceSelectionWidget_slider"));
    m_slider->setFixedWidth(140);
    // Volumes run from 0 to 255 here; setPercent turns them into the label's percentage.
    m_slider->setRange(0, 255);
    second->addWidget(m_slider);
    column->addLayout(second);
    column->addStretch();

    auto *third = new QHBoxLayout;
    third->setContentsMargins(0, 0, 0, 0);
    third->setSpacing(0);
    m_testButton = new QPushButton(text("IDS_TEST"), this);
    m_testButton->setObjectName(QStringLiteral("DeviceSelectionWidget_detect"));
    m_testButton->setFixedSize(34, 20);
    m_testButton->setCheckable(true);
    m_testButton->setChecked(false);
    m_testButton->setCursor(Qt::PointingHandCursor);
    third->addWidget(m_testButton);
    third->addStretch();
    m_levelBar = new CustomRoundedProgressBar(this);
    m_levelBar->setFixedSize(190, 12);
    m_levelBar->setSegmentWidth(4);
    m_levelBar->setRange(0, 100);
    m_levelBar->setShowEmpty(true);
    m_levelBar->setEmptyColor(QColor(PUEngine::getThemeColor(QStringLiteral("#484848"))));
    m_levelBar->setProgressColor(QColor(PUEngine::getThemeColor(QStringLiteral("#03B5AD"))));
    third->addWidget(m_levelBar);
    column->addLayout(third);

    // Connected after all widgets are set up, so that no change above can reach the pure virtual
    // slots while the subclass is not yet built.
    connect(m_combox, &QComboBox::currentTextChanged, this, &DeviceSelectionBaseWidget::onDeviceChanged);
    connect(m_levelTimer, &QTimer::timeout, this, &DeviceSelectionBaseWidget::updateLevel);
    connect(m_slider, &QSlider::valueChanged, this, &DeviceSelectionBaseWidget::onVolumeChanged);
    // setChecked does not emit clicked, so startTest and stopTest can set the button without being
    // called again.
    connect(m_testButton, &QPushButton::clicked, this, [this] {
        if (m_testButton->isChecked())
            startTest();
        else
            stopTest();
    });
}

MultiSdk::IZoneFrame *DeviceSelectionBaseWidget::zoneFrame() { return ZoneFrameWrapper::instance()->GetZoneFrame(); }

QString DeviceSelectionBaseWidget::text(const char *id)
{
    return Locale::GetInstance().GetStringFromID(QLatin1String(id));
}

// Neither callback is called when count is 0 or less, so callers may then pass ones that need an
// engine. The list's change signals fire while it is refilled; callers set m_refreshing around the
// call so that onDeviceChanged ignores them.
bool DeviceSelectionBaseWidget::fillList(int count, const std::function<int(int, char *)> &name,
                                         const QString &saved, const std::function<void(const QByteArray &)> &select)
{
    m_combox->clear();
    if (count <= 0) {
        m_combox->addItem(text("IDS_NO_DEVICE"));
        return false;
    }
    QStringList names;
    for (int i = 0; i < count; ++i) {
        char buffer[128];
        std::memset(buffer, 0, sizeof buffer);
        // A device whose name can't be read is left out, so list positions may differ from engine
        // indexes; everything after this goes by name.
        if (name(i, buffer) != 0)
            continue;
        buffer[sizeof buffer - 1] = '\0';
        names << QString::fromUtf8(buffer);
        m_combox->addItem(names.last());
    }
    if (saved.isEmpty() || !names.contains(saved)) {
        // The device in use is only shown: it is neither passed to select nor saved. A name that
        // is not in the list leaves the current entry as it is.
        char buffer[128];
        std::memset(buffer, 0, sizeof buffer);
        if (name(-1, buffer) == 0) {
            buffer[sizeof buffer - 1] = '\0';
            m_combox->setCurrentText(QString::fromUtf8(buffer));
        }
    } else {
        m_combox->setCurrentText(saved);
        select(saved.toUtf8());
    }
    return true;
}

// -1 is taken as no reading, and the slider stays where it was. A changed value emits valueChanged
// and so runs onVolumeChanged, which also brings the percentage up to date.
void DeviceSelectionBaseWidget::showVolume(int volume)
{
    if (volume == -1)
        return;
    m_slider->setValue(volume);
}

// Rounds down: 128 gives 50.2 and shows 50%, 254 gives 99.6 and shows 99%, and only the slider's
// top value, 255, shows 100%.
void DeviceSelectionBaseWidget::setPercent(int value)
{
    const int percent = static_cast<int>(static_cast<float>(value) / 255.0f * 100.0f);
    m_percentLabel->setText(QStringLiteral("%1%").arg(percent));
}

void DeviceSelectionBaseWidget::startTest()
{
    if (!m_testButton->isChecked())
        m_testButton->setChecked(true);
    m_testButton->setText(text("IDS_STOP"));
}

void DeviceSelectionBaseWidget::testStarted(int result)
{
    if (result == 0)
        m_levelTimer->start();
}

// Also runs on each hide with no test active, so every step must hold for an idle row.
void DeviceSelectionBaseWidget::stopTest()
{
    if (m_levelTimer->isActive())
        m_levelTimer->stop();
    if (m_testButton->isChecked())
        m_testButton->setChecked(false);
    m_testButton->setText(text("IDS_TEST"));
    m_levelBar->setValue(0);
}

void DeviceSelectionBaseWidget::showEvent(QShowEvent *event)
{
    refreshDevices();
    QFrame::showEvent(event);
}

void DeviceSelectionBaseWidget::hideEvent(QHideEvent *event)
{
    // Virtual, so the subclass's override stops the engine's test as well.
    stopTest();
    QFrame::hideEvent(event);
}

} // namespace KX
