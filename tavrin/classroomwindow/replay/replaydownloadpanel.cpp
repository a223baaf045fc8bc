/*
 * Lays out a picture, a tip, a bar and a percentage in one centred column and lets the caller push
 * new values into them. The panel does not follow a download itself: setProgress and setTipText
 * are its only inputs after construction.
 */
#include "replaydownloadpanel.h"

#include "klocale.h"

#include <QImageReader>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace KX {

namespace {
const QString kPicture = QStringLiteral(":/Image/Common/pic_start.png");

// The style sheet draws the picture as the label's border image, so the label takes its size.
QSize pictureSize()
{
    // Asks the reader for the size only, so the picture need not be decoded here.
    const QSize size = QImageReader(kPicture).size();
    if (!size.isValid() || size.isEmpty())
        return QSize(296, 113);
    // The height of 113 is the real limit, as 1000 is wide enough for ordinary shapes: a 592 by
    // 226 picture becomes 296 by 113.
    return size.scaled(QSize(1000, 113), Qt::KeepAspectRatio);
}
} // namespace

ReplayDownloadPanel::ReplayDownloadPanel(QWidget *parent)
    : QFrame(parent), progress_bar_(new QProgressBar(this)), tip_label_(new QLabel(this)),
      progress_label_(new QLabel(this))
{
    setObjectName(QStringLiteral("ReplayDwonloadPanel"));

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("ReplayDwonloadPanelIcon"));
    icon->setFixedSize(pictureSize());

    tip_label_->setObjectName(QStringLiteral("ReplayDwonloadPanelLoadingTip"));
    tip_label_->setText(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_REPLAY_LOADING")));

    progress_bar_->setObjectName(QStringLiteral("ReplayDwonloadPanelProgressBar"));
    progress_bar_->setFixedSize(600, 8);
    progress_bar_->setTextVisible(false);
    progress_bar_->setRange(0, 100);
    progress_bar_->setValue(0);

    progress_label_->setObjectName(QStringLiteral("ReplayDwonloadPanelProgressLabel"));
    progress_label_->setText(QStringLiteral("0%"));

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(50);
    layout->addWidget(tip_label_, 0, Qt::AlignHCenter);
    layout->addSpacing(30);
    layout->addWidget(progress_bar_, 0, Qt::AlignHCenter);
    layout->addSpacing(30);
    layout->addWidget(progress_label_, 0, Qt::AlignHCenter);
    layout->addStretch();
}

void ReplayDownloadPanel::setProgress(int percent)
{
    // The bar ignores values outside its range of 0 to 100, while the label prints any number, so
    // the two agree only for a percent within it.
    progress_bar_->setValue(percent);
    // Only %1 is replaced and the last sign stays, so 45 gives 45%.
    progress_label_->setText(QStringLiteral("%1%").arg(percent));
}

void ReplayDownloadPanel::setTipText(const QString &text) { tip_label_->setText(text); }

} // namespace KX
