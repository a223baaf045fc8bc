#pragma once

#include <QObject>

class QPropertyAnimation;
class QSequentialAnimationGroup;

namespace KX {

class MainTabView;

// Grows a tab from 30 px to its width, or shrinks it back to 30 px, by animating its minimum
// width. The tab's buttons are hidden while it moves.
class MainTabAnimation : public QObject
{
    Q_OBJECT
public:
    static constexpr int DurationMs = 250;
    static constexpr int CollapsedWidth = 30;

    explicit MainTabAnimation(MainTabView *tab);

    void startShow();
    void startHide();
    void stop();
    bool isRunning() const;

signals:
    void showAniFinished();
    void hideAniFinished();

private:
    void prepare();
    void useIn(QSequentialAnimationGroup *group);
    void finish(bool shown);

    MainTabView *m_tab;
    QSequentialAnimationGroup *m_showGroup;
    QSequentialAnimationGroup *m_hideGroup;
    QPropertyAnimation *m_widthAnimation;
};

} // namespace KX
