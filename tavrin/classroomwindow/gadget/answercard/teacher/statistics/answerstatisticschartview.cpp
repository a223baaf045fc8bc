/*
 * Overrides the mouse handlers with empty ones, so presses never reach QChartView and its rubber
 * band zoom cannot start.
 */
#include "answerstatisticschartview.h"

namespace KX {

AnswerStatisticsChartView::AnswerStatisticsChartView(QWidget *parent) : QtCharts::QChartView(parent) {}

void AnswerStatisticsChartView::mousePressEvent(QMouseEvent *) {}
void AnswerStatisticsChartView::mouseReleaseEvent(QMouseEvent *) {}
void AnswerStatisticsChartView::mouseMoveEvent(QMouseEvent *) {}

} // namespace KX
