#pragma once

#include <QFrame>

class QGraphicsOpacityEffect;
class QLabel;
class QTimer;

namespace KX {

class CustomAroundShadowEffect;

// The teacher's countdown badge to the end of the class, over the classroom window's top right:
// counts down once a second, fades in on its first show, follows the window into and out of full
// screen, lets the mouse through and deletes itself at zero.
class ClassOverNotificationWidget : public QFrame
{
    Q_OBJECT
public:
    ClassOverNotificationWidget(int remainingSeconds, QWidget *parent);

    // Starts the countdown text again from that value.
    void setRemainingSeconds(int seconds);
    int remainingSeconds() const { return m_remaining; }
    QString text() const;
    QTimer *countdownTimer() const { return m_timer; }
    // Null once the fade-in has run.
    QGraphicsOpacityEffect *fadeEffect() const { return m_fadeEffect; }

public slots:
    void onTimeout();
    void onEnetrFullScreen();
    void onLeaveFullScreen();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateText();
    void place(bool fullScreen);

    QTimer *m_timer = nullptr;
    CustomAroundShadowEffect *m_shadowEffect = nullptr;
    QGraphicsOpacityEffect *m_fadeEffect = nullptr;
    QLabel *m_countdownLabel = nullptr;
    int m_remaining = 0;
};

} // namespace KX
