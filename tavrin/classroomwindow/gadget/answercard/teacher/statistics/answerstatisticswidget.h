#pragma once

#include "answercardbasewidget.h"
#include "wyxhttptool.h"

class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace KX {

class AnswerAnimationStacked;
class AnswerNavWidget;
class AnswerStatisticsContentWidget;

// The teacher's and the assistant's view of a running or ended card, one page per topic, with
// the time since the card started. Ending and restarting are only asked for here; the
// controller turns them into requests and reports back.
class AnswerStatisticsWidget : public AnswerCardBaseWidget
{
    Q_OBJECT
public:
    AnswerStatisticsWidget(const WYXHttp::RspCardInfo &info, QWidget *parent = nullptr);

    void updateStatus(const WYXHttp::RspCardInfo &info);
    void showEnded();
    void onEndFailed();
    void onCloseFailed();
    void setOperable(bool operable);
    void stopTiming();

    WYXHttp::RspCardInfo cardInfo() const { return card_info_; }
    AnswerNavWidget *navigation() const { return nav_; }
    AnswerAnimationStacked *pages() const { return pages_; }
    AnswerStatisticsContentWidget *topicPage(int index) const;
    QPushButton *endButton() const { return end_btn_; }
    QPushButton *restartButton() const { return restart_btn_; }
    QLabel *timingLabel() const { return timing_label_; }
    QTimer *clockTimer() const { return timer_; }

signals:
    void endAnswer();
    void restart();

public slots:
    void onEndAnswerClicked();
    void onRestartClicked();
    void changeCurrentWidget(int index);
    void updateTiming();

private:
    void applyCardInfo(const WYXHttp::RspCardInfo &info);

    AnswerNavWidget *nav_ = nullptr;
    AnswerAnimationStacked *pages_ = nullptr;
    QPushButton *end_btn_ = nullptr;
    QPushButton *restart_btn_ = nullptr;
    WYXHttp::RspCardInfo card_info_;
    QLabel *timing_label_ = nullptr;
    QTimer *timer_ = nullptr;
    qint64 clock_ = 0;
    QVBoxLayout *content_layout_ = nullptr;
};

} // namespace KX
