#pragma once

#include <QFrame>

class PGiveLikesTipAnimations;
class PUClickeWidget;
class QGraphicsOpacityEffect;
class QLabel;
class QSoundEffect;
class QTimer;

// One likes toast: the like icon, the praised user's name and "获得点赞". It fades in, stays,
// folds away and closes itself (deleted on close).
class PGiveLikesTipWidget : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kWidth = 212;
    static constexpr int kHeight = 40;
    static constexpr int kHoldMs = 2000;

    PGiveLikesTipWidget(QWidget *parent, int uid);

    int uid() const { return m_uid; }
    // Shows the name and plays the like sound once.
    void setName(const QString &name);
    QString name() const;

    QGraphicsOpacityEffect *opacityEffect() const { return m_opacityEffect; }
    PGiveLikesTipAnimations *animations() const { return m_animations; }
    // The stay between the fade-in and the fold.
    QTimer *hideTimer() const { return m_hideTimer; }
    // Null until a name was set.
    QSoundEffect *sound() const { return m_sound; }

    void applyShowAnimation();
    // Runs the animation prepared last; the queue calls it when the toast's turn comes.
    void playAnimation();
    // Full height in the column; the fold shrinks it through the maximum height.
    QSize sizeHint() const override { return QSize(kWidth, kHeight); }

signals:
    void applyStartShow(PGiveLikesTipWidget *self);
    void applyStartHide(PGiveLikesTipWidget *self);
    void animationFinished(PGiveLikesTipWidget *self);

public slots:
    void applyHideAnimation();

private slots:
    void onShowAnimationFinished();
    void onHideAnimationFinished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    int m_uid;
    PUClickeWidget *m_likeIcon;
    QLabel *m_labelName;
    QLabel *m_labelLikesTip;
    QGraphicsOpacityEffect *m_opacityEffect;
    QTimer *m_hideTimer;
    PGiveLikesTipAnimations *m_animations;
    QSoundEffect *m_sound = nullptr;
};

Q_DECLARE_METATYPE(PGiveLikesTipWidget *)
