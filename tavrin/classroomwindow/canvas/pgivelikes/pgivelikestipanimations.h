#pragma once

#include <QObject>

class QParallelAnimationGroup;
class QPropertyAnimation;
class QWidget;

// The fade-in and the fold-away of one likes tip; a child of its tip.
class PGiveLikesTipAnimations : public QObject
{
    Q_OBJECT
public:
    enum Kind { Show = 0, Hide = 1 };
    // The full height of a tip; it folds from here to 0.
    static constexpr int kTipHeight = 40;
    static constexpr int kDuration = 200;

    explicit PGiveLikesTipAnimations(QWidget *tip);

    void prepareShow() { m_kind = Show; }
    void prepareHide() { m_kind = Hide; }
    int animationKind() const { return m_kind; }
    // Runs the kind prepared last.
    void start();

    QParallelAnimationGroup *group() const { return m_group; }

signals:
    void showAnimationFinished();
    void hideAnimationFinished();

private:
    void startShowAnimation();
    void startHideAnimation();
    void prepareRun(void (PGiveLikesTipAnimations::*finished)());

    QWidget *m_target;
    QParallelAnimationGroup *m_group;
    QPropertyAnimation *m_height;
    QPropertyAnimation *m_opacity;
    int m_kind = Show;
};
