/*
 * Runs the dialog around a card: one page per topic, navigation buttons, an elapsed-time label and
 * a single slot for the end or the restart button. Card data enters through the constructor or
 * updateStatus() and is copied to card_info_, which the pages are refreshed from. Button clicks
 * only emit signals and lock the button; onEndFailed() and onCloseFailed() unlock it again. A
 * one-second timer advances a copy of the server's clock between updates.
 */
#include "answerstatisticswidget.h"

#include "answeranimationstacked.h"
#include "answernavwidget.h"
#include "answerstatisticscontentwidget.h"
#include "answertime.h"
#include "klocale.h"
#include "toastwidget.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace KX {

namespace {
QString text(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

QPushButton *commonButton(const char *id, QWidget *parent)
{
    auto *button = new QPushButton(text(id), parent);
    button->setObjectName(QStringLiteral("CommonBtn1"));
    button->setFixedSize(98, 36);
    return button;
}
} // namespace

AnswerStatisticsWidget::AnswerStatisticsWidget(const WYXHttp::RspCardInfo &info, QWidget *parent)
    : AnswerCardBaseWidget(parent)
{
    nav_ = new AnswerNavWidget(contentWidget());
    pages_ = new AnswerAnimationStacked(contentWidget());
    end_btn_ = commonButton("IDS_END_ANSWER", contentWidget());
    restart_btn_ = commonButton("IDS_RESTART_ANSWER", contentWidget());
    // Kept out of the layout until showEnded() puts it in the end button's place.
    restart_btn_->hide();
    setDialogFixedSize(516, 550);
    setAttribute(Qt::WA_DeleteOnClose);
    setTitle(text("IDS_ANSWER_CARD"));
    setCloseButtonVisible(false);
    nav_->setRemovable(false);
    nav_->setFixedHeight(42);

    content_layout_ = new QVBoxLayout(contentWidget());
    content_layout_->setContentsMargins(0, 0, 0, 0);
    content_layout_->addWidget(nav_);
    content_layout_->addWidget(pages_);
    content_layout_->addStretch(1);
    content_layout_->addWidget(end_btn_, 0, Qt::AlignHCenter);
    content_layout_->addSpacing(30);

    // A child of the dialog and not of the layout, placed by fixed coordinates that fit the fixed
    // size of 516 by 550. It stays hidden until the first tick has text for it.
    timing_label_ = new QLabel(this);
    timing_label_->setObjectName(QStringLiteral("AnswerStatisticsSummary_timing"));
    timing_label_->move(320, 497);
    timing_label_->hide();
    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(end_btn_, &QPushButton::clicked, this, &AnswerStatisticsWidget::onEndAnswerClicked);
    connect(restart_btn_, &QPushButton::clicked, this, &AnswerStatisticsWidget::onRestartClicked);
    connect(nav_, &AnswerNavWidget::navTo, this, &AnswerStatisticsWidget::changeCurrentWidget);
    connect(timer_, &QTimer::timeout, this, &AnswerStatisticsWidget::updateTiming);

    for (int i = 0; i < info.card_option.size(); ++i) {
        pages_->addWidget(new AnswerStatisticsContentWidget(i, &info, pages_));
        nav_->addNavBtn(i);
    }
    pages_->slideToIndex(0);
    nav_->setNavChecked(0);

    // Needs timer_ to exist, since a running card starts it here.
    applyCardInfo(info);
    if (info.card_status == 2)
        showEnded();
}

AnswerStatisticsContentWidget *AnswerStatisticsWidget::topicPage(int index) const
{
    return qobject_cast<AnswerStatisticsContentWidget *>(pages_->widget(index));
}

void AnswerStatisticsWidget::applyCardInfo(const WYXHttp::RspCardInfo &info)
{
    card_info_ = info;
    // Elapsed time is based on the server's clock, so a wrong clock on this computer does not
    // matter, and each update corrects the drift of the local ticks.
    clock_ = info.server_time;
    if (info.card_status == 1)
        timer_->start();
}

void AnswerStatisticsWidget::updateStatus(const WYXHttp::RspCardInfo &info)
{
    applyCardInfo(info);
    // Only the visible page is refreshed; the others catch up in changeCurrentWidget(). The page
    // gets the address of the member, which outlives the caller's info.
    if (AnswerStatisticsContentWidget *page = topicPage(pages_->currentIndex()))
        page->updateCardInfo(&card_info_);
}

void AnswerStatisticsWidget::updateTiming()
{
    // With a server time of 65000 and a start at 60000, the first tick gives 66000 - 60000 and
    // shows 00:00:06. A start later than the clock shows 00:00:00.
    clock_ = answerSumMs(clock_, 1000);
    const qint64 elapsed = answerSpanMs(clock_, card_info_.start_time);
    timing_label_->setText(answerTimeFromMs(elapsed).toString(QStringLiteral("hh:mm:ss")));
    timing_label_->adjustSize();
    timing_label_->show();
    timing_label_->raise();
}

void AnswerStatisticsWidget::onEndAnswerClicked()
{
    emit endAnswer();
    // Disabled until onEndFailed(), so that a second click cannot ask again while the first
    // request is open.
    end_btn_->setEnabled(false);
    timer_->stop();
}

void AnswerStatisticsWidget::onRestartClicked()
{
    emit restart();
    restart_btn_->setEnabled(false);
}

void AnswerStatisticsWidget::showEnded()
{
    setCloseButtonVisible(true);
    // replaceWidget() hands the old layout item to the caller, who must delete it; the button
    // itself survives. On a second call the end button is no longer in the layout, and null comes
    // back.
    if (QLayoutItem *old = content_layout_->replaceWidget(end_btn_, restart_btn_, Qt::FindChildrenRecursively))
        delete old;
    restart_btn_->show();
    end_btn_->hide();
}

void AnswerStatisticsWidget::onEndFailed()
{
    ToastWidget::showToast(this, text("IDS_NET_ERROR"), 3000);
    end_btn_->setEnabled(true);
}

void AnswerStatisticsWidget::onCloseFailed()
{
    ToastWidget::showToast(this, text("IDS_NET_ERROR"), 3000);
    restart_btn_->setEnabled(true);
}

// Works one way: false hides the close, end and restart buttons, while true brings nothing back.
void AnswerStatisticsWidget::setOperable(bool operable)
{
    if (operable)
        return;
    setCloseButtonVisible(false);
    end_btn_->hide();
    restart_btn_->hide();
}

void AnswerStatisticsWidget::stopTiming()
{
    timer_->stop();
}

void AnswerStatisticsWidget::changeCurrentWidget(int index)
{
    AnswerStatisticsContentWidget *old = topicPage(pages_->currentIndex());
    // The sub-page is read before the slide and carried over, so the new topic opens at the same
    // sub-page as the old one.
    const int sub = old ? old->currentIndex() : 0;
    pages_->slideToIndex(index);
    if (AnswerStatisticsContentWidget *page = topicPage(pages_->currentIndex())) {
        page->updateCardInfo(&card_info_);
        page->jumpToIndex(sub);
    }
}

} // namespace KX
