#pragma once

#include <QFrame>

class PGiveLikesTipAnimations;
class QGraphicsOpacityEffect;
class QLabel;
class QTimer;

// One likes tip: fades in, stays, folds away and closes itself (deleted on close).
class PGiveLikesTipWidget : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kWidth = 212;
    static constexpr int kHeight = 40;
    static constexpr int kHoldMs = 2000;

    explicit PGiveLikesTipWidget(const QString &text, QWidget *parent = nullptr);

    QGraphicsOpacityEffect *opacityEffect() const { return m_opacity; }
    PGiveLikesTipAnimations *animations() const { return m_animations; }
    // The stay between the fade-in and the fold.
    QTimer *holdTimer() const { return m_holdTimer; }
    QString text() const;

    void playAnimation();
    // Full height in the column; the fold shrinks it through the maximum height.
    QSize sizeHint() const override { return QSize(kWidth, kHeight); }

signals:
    void applyStartShow(PGiveLikesTipWidget *tip);
    void applyStartHide(PGiveLikesTipWidget *tip);
    void animationFinished(PGiveLikesTipWidget *tip);

private slots:
    void onShowAnimationFinished();
    void onHideAnimationFinished();
    void applyHideAnimation();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QGraphicsOpacityEffect *m_opacity;
    PGiveLikesTipAnimations *m_animations;
    QTimer *m_holdTimer;
    QLabel *m_text;
};

Q_DECLARE_METATYPE(PGiveLikesTipWidget *)
