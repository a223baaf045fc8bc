#pragma once

#include <QGraphicsProxyWidget>
#include <QPointer>
#include <QSlider>
#include <QLabel>


namespace KX {

// The control surface of a board medium, embedded in the scene. It shows what its object tells
// it and reports clicks; it holds no playback logic.
class BoardMediaWidget : public QGraphicsProxyWidget
{
    Q_OBJECT
public:
    explicit BoardMediaWidget(QGraphicsItem *parent = nullptr);

    virtual void setPlayPosition(int seconds) = 0;
    virtual void setDuration(int seconds) = 0;
    virtual void setLoop(bool loop) = 0;
    virtual void setPlaying(bool playing) = 0;
    virtual void setName(const QString &name) = 0;
    virtual void setFinished(bool finished) = 0;

    int position() const { return m_position; }
    int duration() const { return m_duration; }
    QSlider *slider() const { return m_slider; }
    QLabel *timeLabel() const { return m_timeLabel; }

    // "mm:ss" of whole seconds.
    static QString clockText(int seconds);

signals:
    void playButtonClicked();
    void pauseButtonClicked();
    void progressSliderDragged(int value);

protected:
    // The time line shared by the audio card and the player window.
    virtual void updateTimeLabel() = 0;
    void applyPlayPosition(int seconds);
    void applyDuration(int seconds);
    void resetPosition();
    void timeSliderMoved();
    void timeSliderReleased();
    // A press on the slider jumps there; true when the event is to be swallowed.
    bool filterSliderEvent(QEvent *event);

    int m_position = 0;
    int m_duration = 0;
    QPointer<QLabel> m_timeLabel;
    QPointer<QSlider> m_slider;

private:
    void updateSlider();
};

} // namespace KX
