/*
 * Lays out an icon, a failure text and a reload button in one column and forwards the click as
 * signal_reload; the panel neither reloads nor hides itself, which is left to the receiver.
 */
#include "loadfailpanel.h"

#include "klocale.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace KX {

namespace {
QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }
constexpr QSize kButtonSize(98, 36);
constexpr QSize kIconSize(180, 180);
} // namespace

LoadFailPanel::LoadFailPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("LoadFailPanel"));
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("LoadFailIcon"));
    // No picture is set here, and an empty label without a fixed size would take up almost no
    // room.
    icon->setFixedSize(kIconSize);
    auto *tip = new QLabel(ids("IDS_LOAD_FAILED"), this);
    tip->setObjectName(QStringLiteral("LoadFailTip"));
    auto *button = new QPushButton(ids("IDS_RELOAD"), this);
    button->setObjectName(QStringLiteral("CommonBtn1"));
    button->setFixedSize(kButtonSize);
    button->setCursor(Qt::PointingHandCursor);

    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    // This stretch and the one at the end share the spare height, keeping the group centred; with
    // the spacing at 0, the gaps are exactly 10 and 30.
    column->addStretch();
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    column->addWidget(tip, 0, Qt::AlignHCenter);
    column->addSpacing(30);
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch();

    connect(button, &QPushButton::clicked, this, &LoadFailPanel::signal_reload);
}

} // namespace KX
