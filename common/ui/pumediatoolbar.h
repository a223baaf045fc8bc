#pragma once

#include <QWidget>

class PUIconButton;
class PUSlider;
class QLabel;

// A dark strip with play/pause, the current time, a seek slider and the total time. It shows
// what its owner sets (whole seconds) and reports play/pause and seeks; it plays nothing.
class PUMediaToolbar : public QWidget
{
    Q_OBJECT
public:
    explicit PUMediaToolbar(QWidget *parent = nullptr);

    void reset();
    // The slider follows unless the user holds it; the time label follows in any case.
    void setPosition(int seconds);
    void setDuration(int seconds);
    // 1 playing; anything else not playing.
    void setPlayState(int state);
    int playState() const { return m_playState; }

    PUSlider *slider() const { return m_slider; }
    QLabel *positionLabel() const { return m_positionLabel; }
    QLabel *durationLabel() const { return m_durationLabel; }
    PUIconButton *playButton() const { return m_playButton; }

signals:
    void sigStateBtnClicked();
    void sigSeekPotion(int pos);

private:
    QLabel *newTimeLabel();

    PUSlider *m_slider = nullptr;
    QLabel *m_durationLabel = nullptr;
    QLabel *m_positionLabel = nullptr;
    PUIconButton *m_playButton = nullptr;
    int m_playState = 0;
};
