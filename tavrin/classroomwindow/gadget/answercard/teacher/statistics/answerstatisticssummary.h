#pragma once

#include "wyxhttptool.h"

#include <QFrame>
#include <QMap>
#include <QTime>

class QLabel;
class QPushButton;

namespace KX {

class AnswerStatisticsChartView;

// The figures of one topic: how many answered, how many right, how long they took, and which
// options were chosen.
class AnswerStatisticsSummary : public QFrame
{
    Q_OBJECT
public:
    AnswerStatisticsSummary(int topicIndex, const WYXHttp::RspCardInfo *info, QWidget *parent = nullptr);

    void updateCardInfo(int topicIndex, const WYXHttp::RspCardInfo *info);

    // Mean time spent on topic t by everyone who has an answer to it, unclamped.
    static QTime averageTime(int topicIndex, const WYXHttp::RspCardInfo &info);
    // Every option letter of topic t with how often it was chosen, in letter order.
    static QMap<QString, int> countOptions(int topicIndex, const WYXHttp::RspCardInfo &info);

    int answered() const { return answered_; }
    int total() const { return total_; }
    int correct() const { return correct_; }
    QTime shownAverageTime() const { return average_time_; }
    AnswerStatisticsChartView *chartView() const { return chart_view_; }
    QPushButton *detailButton() const { return detail_btn_; }

signals:
    void changePage();

private:
    void refreshLabels();
    void buildChart(const QMap<QString, int> &counts);

    int answered_ = 0;
    int total_ = 0;
    int correct_ = 0;
    QTime average_time_ = QTime(0, 0);
    QString correct_letters_;
    QLabel *count_label_ = nullptr;
    QLabel *rate_label_ = nullptr;
    QLabel *average_label_ = nullptr;
    AnswerStatisticsChartView *chart_view_ = nullptr;
    QPushButton *detail_btn_ = nullptr;
};

} // namespace KX
