/*
 * Declares one row of the raised-hand list, which carries its user's info together with its hide
 * timer and its animations. The row asks for its turn through applyStartShow and applyStartHide,
 * which HandupView passes on to HandupItemAnimationsSequence. The sequence calls play() on
 * animations() and waits for animationFinished before it goes on to the next row.
 */
#pragma once

#include "izoneframe.h"

#include <QFrame>
#include <QTimer>

class QGraphicsOpacityEffect;
class QLabel;
class QPushButton;

namespace KX {

class HandupItemAnimations;

// One raised hand in the teacher's list: fades in, stays five seconds, folds away.
class HandupItem : public QFrame
{
    Q_OBJECT
public:
    static constexpr int Width = 173;
    // kRowHeight in handupitemanimations.cpp repeats this value, so both must change together.
    static constexpr int Height = 32;
    static constexpr int ButtonWidth = 50;
    static constexpr int StayMs = 5000;

    explicit HandupItem(const MultiSdk::UserInfo &user);

    uint uid() const { return m_user.uid; }
    const MultiSdk::UserInfo &user() const { return m_user; }
    HandupItemAnimations *animations() const { return m_animations; }
    // The timer is a member, so the pointer is good only while the row lives.
    QTimer *hideTimer() { return &m_hideTimer; }
    QPushButton *actionButton() const { return m_button; }
    void updateActionButton();

signals:
    void applyStartShow(HandupItem *self);
    void applyStartHide(HandupItem *self);
    void animationFinished(HandupItem *self);

public slots:
    void OnClickSpeak();
    void OnUserMicStateChange(bool set);
    void OnUserStageStateChange(bool set);
    void onShowAnimationFinished();
    void onHideAnimationFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setBackground(const char *colour);

    MultiSdk::UserInfo m_user;
    QLabel *m_name;
    QLabel *m_icon;
    QPushButton *m_button;
    QGraphicsOpacityEffect *m_opacity;
    QTimer m_hideTimer;
    HandupItemAnimations *m_animations;
    bool m_shownOnce = false;
};

} // namespace KX
