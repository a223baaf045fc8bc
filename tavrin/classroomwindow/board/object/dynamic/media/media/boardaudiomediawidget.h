/*
 * Declares the card that shows and controls an audio medium on the board. Position and duration go
 * straight into the base class's shared time line, which calls back updateTimeLabel() to refresh
 * the text. Looping has no display here, so setLoop() does nothing.
 */
#pragma once

#include "boardmediawidget.h"
#include "lottieview.h"

class QFrame;
class QPushButton;

namespace KX {


// The audio card: name, time, a slider while it plays and a play / pause button.
class BoardAudioMediaWidget : public BoardMediaWidget
{
    Q_OBJECT
public:
    explicit BoardAudioMediaWidget(QGraphicsItem *parent = nullptr);

    void setPlayPosition(int seconds) override { applyPlayPosition(seconds); }
    void setDuration(int seconds) override { applyDuration(seconds); }
    void setLoop(bool) override {}
    void setPlaying(bool playing) override;
    void setName(const QString &name) override;
    void setFinished(bool finished) override;

    QLabel *nameLabel() const { return m_nameLabel; }
    QPushButton *playButton() const { return m_playButton; }
    QPushButton *pauseButton() const { return m_pauseButton; }
    LottieView *animation() const { return m_animation; }

protected:
    void updateTimeLabel() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onTimeSliderMoved() { timeSliderMoved(); }
    void onTimeSliderReleased() { timeSliderReleased(); }

private:
    void dropAnimation();

    QFrame *m_frame = nullptr;
    QLabel *m_nameLabel = nullptr;
    QPushButton *m_playButton = nullptr;
    QPushButton *m_pauseButton = nullptr;
    // A guarded pointer, so animation() returns null once the view has been deleted, where a plain
    // pointer would dangle.
    QPointer<LottieView> m_animation;
};

} // namespace KX
