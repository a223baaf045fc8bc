#pragma once

#include <QFrame>

class PMMSpeedWidget;
class QLabel;
class QMovie;
class QTimer;

namespace KX {

class MMToolbarView;
class MovieLabel;

// A transparent frame over a player: the play state looks, the control bar that hides by itself,
// a click on the picture as play or pause, the speed chooser and a key time mark. It never
// touches a player: it reports wishes and is told state, position and duration.
class MMMaskLayer : public QFrame
{
    Q_OBJECT
public:
    // Typed: a state from outside may be any number, which the looks treat as unknown.
    enum PlayStatus : int { Playing = 0, Paused = 1, Loading = 2, Ended = 3 };
    Q_ENUM(PlayStatus)

    MMMaskLayer(bool loop_buttons, QWidget *parent = nullptr, bool speed_button = false);

    void SetState(PlayStatus status);
    PlayStatus State() const { return status_; }
    void SetPosition(int secs);
    void SetDuration(int secs);
    void SetEndTip(const QString &text);
    void SetControlsEnabled(bool enabled);
    bool ControlsEnabled() const { return controls_enabled_; }
    void SetLoop(bool loop);
    void SetKeyTime(int secs);
    void InitKeyTimeLabel();
    // The slider's value: the current position in seconds as the bar shows it.
    int SliderValue() const;

    MMToolbarView *toolbar() const { return toolbar_; }
    PMMSpeedWidget *speedWidget() const { return speed_widget_; }
    QTimer *hideTimer() const { return hide_timer_; }

signals:
    void signal_play();
    void signal_pause();
    void signal_posChanged(int pos);
    void signal_loopClicked();
    void signal_notLoopClicked();
    void sigStageChanged(KX::MMMaskLayer::PlayStatus status);
    void sigSpeedChanged(float speed);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showSpeedWidget();
    void placeSpeedWidget();

    PlayStatus status_ = Playing;
    bool controls_enabled_ = true;
    MMToolbarView *toolbar_ = nullptr;
    QLabel *pause_icon_ = nullptr;
    QLabel *end_toast_ = nullptr;
    QLabel *loading_back_ = nullptr;
    MovieLabel *loading_movie_ = nullptr;
    QTimer *hide_timer_ = nullptr;
    QLabel *key_time_label_ = nullptr;
    PMMSpeedWidget *speed_widget_ = nullptr;
    QMovie *movie_ = nullptr;
};

} // namespace KX
