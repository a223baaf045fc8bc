/*
 * Declares the stacked page that holds the summary and the detail table of a single topic. Its
 * owner passes new card info to updateCardInfo, which spreads it to both views.
 */
#pragma once

#include "answeranimationstacked.h"
#include "wyxhttptool.h"

class QPushButton;

namespace KX {

class AnswerStatisticsSummary;
class AnswerStatisticsTableView;

// One topic of the statistics: the summary first, the detail table one click further.
class AnswerStatisticsContentWidget : public AnswerAnimationStacked
{
    Q_OBJECT
public:
    AnswerStatisticsContentWidget(int topicIndex, const WYXHttp::RspCardInfo *info, QWidget *parent = nullptr);

    void updateCardInfo(const WYXHttp::RspCardInfo *info);

    int topicIndex() const { return topic_index_; }
    AnswerStatisticsSummary *summary() const { return summary_; }
    AnswerStatisticsTableView *detailTable() const { return detail_table_; }
    QPushButton *backButton() const { return back_btn_; }

private:
    // Counted from 0 and set once by the constructor. Each update uses it to pick this topic's
    // entries.
    int topic_index_ = 0;
    AnswerStatisticsSummary *summary_ = nullptr;
    AnswerStatisticsTableView *detail_table_ = nullptr;
    QPushButton *back_btn_ = nullptr;
};

} // namespace KX
