#pragma once

#include <QFrame>
#include <QPoint>
#include <QSize>

class QLabel;
class QPushButton;

namespace KX {

class MMToolbarSlider;

// The media control bar: play and pause, position and duration, a progress slider with an
// optional key time mark, optional loop buttons and an optional speed button. Whole seconds.
class MMToolbarView : public QFrame
{
    Q_OBJECT
public:
    explicit MMToolbarView(bool loop_buttons, QWidget *parent = nullptr, bool speed_button = false);

    void setPosition(int secs);
    void setDuration(int secs);
    // 1 playing, 2 paused, 0 ended.
    void setPlayState(int state);
    void setLoop(bool loop);
    void setSpeedText(const QString &speed);
    void setControlsEnabled(bool enabled);
    void setKeyTime(int secs);
    int keyTime() const { return key_time_; }
    QLabel *keyTimeMark() const { return key_time_mark_; }
    // The mark's place in the parent's coordinates; a null point while there is no mark.
    QPoint keyTimeMarkPos() const;
    QSize keyTimeMarkSize() const { return QSize(4, 12); }
    int sliderValue() const;
    MMToolbarSlider *slider() const { return m_slider; }

    // "%02d:%02d:%02d" with hours that are not limited to two digits.
    static QString formatTime(int secs);

signals:
    void playButtonClicked();
    void pauseButtonClicked();
    void sliderPosChanged(int position);
    void loopBtnClicked();
    void notLoopBtnClicked();
    void sigSpeedBtnClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void onSliderMoved(int value);
    void placeKeyTimeMark();

    bool slider_pressed_ = false;
    bool loop_buttons_;
    MMToolbarSlider *m_slider = nullptr;
    QPushButton *play_button_ = nullptr;
    QPushButton *pause_button_ = nullptr;
    QPushButton *loop_button_ = nullptr;
    QPushButton *not_loop_button_ = nullptr;
    QLabel *duration_label_ = nullptr;
    QLabel *position_label_ = nullptr;
    QPushButton *speed_btn_ = nullptr;
    bool speed_button_;
    QLabel *key_time_mark_ = nullptr;
    int key_time_ = -1;
};

} // namespace KX
