/*
 * Stacks two views of one topic, the summary at index 0 and the detail table with its back button
 * at index 1, and slides between them. Both get the same card info on every update, so the hidden
 * one is current when it slides in.
 */
#include "answerstatisticscontentwidget.h"

#include "answerstatisticssummary.h"
#include "answerstatisticstableview.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace KX {

AnswerStatisticsContentWidget::AnswerStatisticsContentWidget(int topicIndex, const WYXHttp::RspCardInfo *info,
                                                             QWidget *parent)
    : AnswerAnimationStacked(parent), topic_index_(topicIndex)
{
    summary_ = new AnswerStatisticsSummary(topicIndex, info, this);
    addWidget(summary_);

    auto *detail = new QWidget(this);
    auto *layout = new QVBoxLayout(detail);
    layout->setContentsMargins(26, 0, 0, 0);
    layout->setSpacing(0);
    back_btn_ = new QPushButton(detail);
    back_btn_->setObjectName(QStringLiteral("AnswerStatisticsContentWidget_btn"));
    back_btn_->setFixedSize(20, 20);
    back_btn_->setCursor(Qt::PointingHandCursor);
    layout->addWidget(back_btn_, 0, Qt::AlignLeft);
    layout->addSpacing(15);
    detail_table_ = new AnswerStatisticsTableView(topicIndex, info, detail);
    layout->addWidget(detail_table_, 0, Qt::AlignLeft);
    addWidget(detail);

    // Relies on the order of the addWidget calls: the button sits on page 0, so the step leads to
    // page 1, and the back button returns to the fixed index 0.
    connect(summary_, &AnswerStatisticsSummary::changePage, this, [this] { slideToIndex(currentIndex() + 1); });
    connect(back_btn_, &QPushButton::clicked, this, [this] { slideToIndex(0); });
}

void AnswerStatisticsContentWidget::updateCardInfo(const WYXHttp::RspCardInfo *info)
{
    summary_->updateCardInfo(topic_index_, info);
    detail_table_->updateCardInfo(topic_index_, info);
}

} // namespace KX
