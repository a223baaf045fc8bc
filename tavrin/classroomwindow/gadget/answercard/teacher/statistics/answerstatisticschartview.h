#pragma once

#include <QtCharts/QChartView>

namespace KX {

// The option chart only shows: it takes no zooming or dragging.
class AnswerStatisticsChartView : public QtCharts::QChartView
{
    Q_OBJECT
public:
    explicit AnswerStatisticsChartView(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};

} // namespace KX
