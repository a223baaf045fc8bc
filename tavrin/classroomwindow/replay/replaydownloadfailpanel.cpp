/*
 * Builds a centred column of a picture, two lines of text and a reload button. A click on the
 * button leaves the panel as signal_reload; the download itself is up to whoever listens. After
 * construction only the second line of text changes, through setFileMissing.
 */
#include "replaydownloadfailpanel.h"

#include "klocale.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace KX {

ReplayDownloadFailPanel::ReplayDownloadFailPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ReplayDownloadFailPanel"));
    const Locale &locale = Locale::GetInstance();

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("ReplayDownloadFailPanelIcon"));
    icon->setFixedSize(96, 96);

    auto *tip1 = new QLabel(locale.GetStringFromID(QStringLiteral("IDS_LOADING_FAILED")), this);
    tip1->setObjectName(QStringLiteral("ReplayDownloadFailPanelTip1"));
    auto *tip2 = m_tip2 = new QLabel(locale.GetStringFromID(QStringLiteral("IDS_CHECK_NETWORK_TIP")), this);
    tip2->setObjectName(QStringLiteral("ReplayDownloadFailPanelTip2"));

    auto *reload = new QPushButton(locale.GetStringFromID(QStringLiteral("IDS_RELOAD")), this);
    reload->setObjectName(QStringLiteral("CommonBtn1"));
    reload->setFixedSize(98, 36);
    // Signal to signal: the panel keeps no retry state and does not hide itself on a click.
    connect(reload, &QPushButton::clicked, this, &ReplayDownloadFailPanel::signal_reload);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(32);
    layout->addWidget(tip1, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    layout->addWidget(tip2, 0, Qt::AlignHCenter);
    layout->addSpacing(52);
    layout->addWidget(reload, 0, Qt::AlignHCenter);
    layout->addStretch();
}

void ReplayDownloadFailPanel::setFileMissing(bool missing)
{
    // The choice stays until the next call, so a panel that is shown again needs the call each
    // time; false brings back the text the constructor set.
    m_tip2->setText(Locale::GetInstance().GetStringFromID(
        missing ? QStringLiteral("IDS_REPLAY_FILE_MISSING") : QStringLiteral("IDS_CHECK_NETWORK_TIP")));
}

} // namespace KX
