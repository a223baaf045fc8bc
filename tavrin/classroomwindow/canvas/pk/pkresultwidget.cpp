/*
 * Fills the panel with a result picture, lays both scores over it and closes itself by a
 * single-shot timer started on the first show.
 */
#include "pkresultwidget.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace KX {

PKResultWidget::PKResultWidget(int result, int redScore, int blueScore, QWidget *canvas)
    : MaskLayerWidget(canvas), picture_(new QLabel(this)), red_(nullptr), blue_(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("PKResultWidget"));
    setFixedSize(460, 265);
    picture_->setFixedSize(460, 265);
    switch (result) {
    case 0: picture_->setObjectName(QStringLiteral("PKResultRedTeamVictory")); break;
    case 1: picture_->setObjectName(QStringLiteral("PKResultBlueTeamVictory")); break;
    case 2: picture_->setObjectName(QStringLiteral("PKResultTied")); break;
    default: break;
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture_);
    red_ = new QLabel(QString::number(redScore), this);
    blue_ = new QLabel(QString::number(blueScore), this);
    red_->setObjectName(QStringLiteral("PKResultScore"));
    blue_->setObjectName(QStringLiteral("PKResultScore"));
    // The scores stand outside the layout, which lets the picture fill the panel; their places are
    // fixed for its 460 by 265 size.
    red_->move(180, 162);
    blue_->move(252, 162);
    red_->raise();
    blue_->raise();
}

void PKResultWidget::showEvent(QShowEvent *event)
{
    MaskLayerWidget::showEvent(event);
    // A second show event finds the timer made and does not restart it, so the time runs from the
    // first show.
    if (!timer_) {
        timer_ = new QTimer(this);
        timer_->setSingleShot(true);
        // The signal goes out before close(), which has the panel deleted through
        // WA_DeleteOnClose.
        connect(timer_, &QTimer::timeout, this, [this] {
            emit resultTimeout();
            close();
        });
        timer_->start(kShowMs);
    }
    raise();
}

} // namespace KX
