/*
 * Turns the raw card info into the figures and the bar chart of one topic. updateCardInfo is the
 * single way in: it resets the figures, counts the users, calls averageTime and countOptions, then
 * refreshes the labels and rebuilds the chart. The constructor ends with the same call, so the
 * first display and later updates take one path. The two calculations read nothing but their
 * arguments, while the labels and the colours of the bars depend on members that have to be set
 * first.
 */
#include "answerstatisticssummary.h"

#include "answerstatisticschartview.h"
#include "answertime.h"
#include "klocale.h"
#include "puengine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>

using namespace QtCharts;

namespace KX {

namespace {
QString text(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }
QColor theme(const char *color) { return QColor(PUEngine::getThemeColor(QLatin1String(color))); }

// Created without a parent; the widget takes it over when the finished layout is installed on it.
// The captions made in column() are adopted in the same way.
QLabel *divider()
{
    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("AnswerStatisticsSummary_cutting"));
    label->setFixedSize(1, 50);
    return label;
}

QVBoxLayout *column(QLabel *value, const char *caption)
{
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();
    value->setAlignment(Qt::AlignCenter);
    layout->addWidget(value, 0, Qt::AlignHCenter);
    auto *label = new QLabel(text(caption));
    label->setObjectName(QStringLiteral("AnswerStatisticsSummary_msg"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label, 0, Qt::AlignHCenter);
    return layout;
}
} // namespace

AnswerStatisticsSummary::AnswerStatisticsSummary(int topicIndex, const WYXHttp::RspCardInfo *info, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("AnswerStatisticsSummary"));
    count_label_ = new QLabel(this);
    count_label_->setObjectName(QStringLiteral("AnswerStatisticsSummary_answerCount"));
    rate_label_ = new QLabel(this);
    rate_label_->setObjectName(QStringLiteral("AnswerStatisticsSummary_correctRate"));
    average_label_ = new QLabel(this);
    average_label_->setObjectName(QStringLiteral("AnswerStatisticsSummary_answerCount"));

    auto *figures = new QHBoxLayout;
    figures->setSpacing(0);
    figures->setContentsMargins(45, 0, 45, 10);
    figures->addLayout(column(count_label_, "IDS_ANSWER_COUNT"));
    figures->addSpacing(33);
    figures->addWidget(divider(), 0, Qt::AlignBottom);
    figures->addSpacing(23);
    figures->addLayout(column(rate_label_, "IDS_CORRECT_RATE"));
    figures->addSpacing(23);
    figures->addWidget(divider(), 0, Qt::AlignBottom);
    figures->addSpacing(33);
    figures->addLayout(column(average_label_, "IDS_AVERAGE_TIME"));

    chart_view_ = new AnswerStatisticsChartView(this);
    chart_view_->setFixedSize(360, 190);
    chart_view_->setContentsMargins(0, 0, 0, 0);
    chart_view_->setRenderHint(QPainter::Antialiasing);
    chart_view_->setBackgroundBrush(theme("#EEF1F5"));
    chart_view_->setRubberBand(QChartView::RectangleRubberBand);

    detail_btn_ = new QPushButton(text("IDS_ANSWER_DETAIL"), this);
    detail_btn_->setObjectName(QStringLiteral("CourseInfoBox_btm_cwBtn"));
    detail_btn_->setFlat(true);
    detail_btn_->setCursor(Qt::PointingHandCursor);
    connect(detail_btn_, &QPushButton::clicked, this, &AnswerStatisticsSummary::changePage);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(figures);
    layout->addSpacing(40);
    layout->addWidget(chart_view_, 0, Qt::AlignHCenter);
    layout->addWidget(detail_btn_, 0, Qt::AlignHCenter);

    // Has to come last, since it writes to the labels and the chart view created above.
    updateCardInfo(topicIndex, info);
}

// Averages the time spent on topic t over the users who have an entry for it. Spans of 4000 and
// 7000 ms give 11000 / 2 = 5500 ms.
QTime AnswerStatisticsSummary::averageTime(int t, const WYXHttp::RspCardInfo &info)
{
    qint64 sum = 0;
    qint64 n = 0;
    for (const WYXHttp::CardUserAnswer &user : info.user_answer_list) {
        // A user who has not come as far as topic t is left out of both the sum and the divisor,
        // so the average is not pulled down.
        if (t < 0 || user.answer_list.size() <= t)
            continue;
        // The answer times are points in time, not durations. The first topic is measured from the
        // start of the card, each later one from the user's previous answer.
        const qint64 before = t == 0 ? info.start_time : user.answer_list.at(t - 1).answer_time;
        sum = answerSumMs(sum, answerSpanMs(user.answer_list.at(t).answer_time, before));
        ++n;
    }
    // Also keeps the division below from dividing by zero when nobody has an entry.
    if (n == 0 || sum == 0)
        return QTime(0, 0);
    return answerTimeFromMs(sum / n);
}

// Counts how often each letter was chosen, a multiple choice adding one to each of its letters.
// With options ABCD and the answers AB and B, the result is A 1, B 2, C 0, D 0.
QMap<QString, int> AnswerStatisticsSummary::countOptions(int t, const WYXHttp::RspCardInfo &info)
{
    QMap<QString, int> counts;
    if (t < 0)
        return counts;
    // Every option starts at zero, so one that nobody chose still gets its place in the chart.
    // QMap keeps the letters sorted, which sets the order of the bars.
    for (const QChar c : info.card_option.value(t))
        counts.insert(QString(c), 0);
    for (const WYXHttp::CardUserAnswer &user : info.user_answer_list) {
        if (user.answer_status == 0 || user.answer_list.size() <= t)
            continue;
        for (const QChar c : user.answer_list.at(t).answer_result)
            ++counts[QString(c)];
    }
    return counts;
}

void AnswerStatisticsSummary::updateCardInfo(int t, const WYXHttp::RspCardInfo *info)
{
    // Reset first, so that a null info or a negative topic shows 0/0, 0% and 00:00 with an empty
    // chart instead of old figures.
    answered_ = 0;
    correct_ = 0;
    total_ = 0;
    average_time_ = QTime(0, 0);
    correct_letters_.clear();
    QMap<QString, int> counts;
    if (info && t >= 0) {
        const QString right = info->card_result.value(t);
        for (const WYXHttp::CardUserAnswer &user : info->user_answer_list) {
            if (user.answer_list.size() > t && user.answer_status == 1) {
                ++answered_;
                // The whole string is compared, so with AB as the right answer, A alone counts as
                // answered but not as correct.
                if (user.answer_list.at(t).answer_result == right)
                    ++correct_;
            }
        }
        // Takes in everyone on the list, answered or not, as the second number of the count label.
        total_ = info->user_answer_list.size();
        average_time_ = averageTime(t, *info);
        // With no answers the clamp is skipped, so the average keeps the value averageTime gave.
        if (answered_ > 0)
            average_time_ = clampAnswerTime(average_time_);
        // buildChart reads these letters to choose the colours, so they are stored before it runs.
        correct_letters_ = right;
        counts = countOptions(t, *info);
    }
    refreshLabels();
    buildChart(counts);
}

void AnswerStatisticsSummary::refreshLabels()
{
    count_label_->setText(QStringLiteral("%1/%2").arg(answered_).arg(total_));
    // Whole percent, cut rather than rounded: 2 of 3 is 66 %.
    const qint64 rate = answered_ == 0 ? 0 : qint64(correct_) * 100 / answered_;
    rate_label_->setText(QStringLiteral("%1%").arg(rate));
    average_label_->setText(average_time_.toString(QStringLiteral("mm:ss")));
}

void AnswerStatisticsSummary::buildChart(const QMap<QString, int> &counts)
{
    QChart *chart = chart_view_->chart();
    // Also deletes the axes of the old series when the new default axes come.
    chart->removeAllSeries();
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundBrush(theme("#EEF1F5"));
    chart->setMargins(QMargins(10, 0, 10, 0));

    auto *series = new QStackedBarSeries;
    series->setBarWidth(0.15);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    auto *wrong = new QBarSet(QString());
    auto *right = new QBarSet(QString());
    for (QBarSet *set : {wrong, right}) {
        set->setBorderColor(Qt::transparent);
        set->setLabelColor(theme("#333333"));
    }
    wrong->setColor(theme("#A1C9EE"));
    right->setColor(theme("#21C995"));

    QStringList categories;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        categories << it.key();
        // Each option puts its count into one set and 0 into the other, so the stacked bar shows a
        // single colour. If B is right and was chosen twice, the right set gets 2 and the wrong
        // set 0.
        const bool isRight = correct_letters_.contains(it.key(), Qt::CaseSensitive);
        *right << (isRight ? it.value() : 0);
        *wrong << (isRight ? 0 : it.value());
        most = std::max(most, it.value());
    }
    // The series takes ownership of the sets, and the chart that of the series, so the next
    // removeAllSeries() frees them all.
    series->append(wrong);
    series->append(right);
    chart->addSeries(series);
    // The default axes are derived from the series in the chart, so this has to follow
    // addSeries(). The loops below then adjust them.
    chart->createDefaultAxes();

    for (QAbstractAxis *axis : chart->axes(Qt::Horizontal)) {
        if (auto *x = qobject_cast<QBarCategoryAxis *>(axis)) {
            // Replaces the default categories with the option letters, in the same order as the
            // values in the sets.
            x->clear();
            x->setGridLineVisible(false);
            x->setLabelsColor(theme("#333333"));
            x->append(categories);
        }
    }
    for (QAbstractAxis *axis : chart->axes(Qt::Vertical)) {
        if (auto *y = qobject_cast<QValueAxis *>(axis)) {
            y->setTickCount(2);
            // Leaves half of the highest bar's height free above it for the labels at the outside
            // end: a maximum of 4 gives a range of 0 to 6.
            y->setRange(0, most + most * 0.5);
            y->setGridLineVisible(false);
            y->setVisible(false);
        }
    }
}

} // namespace KX
