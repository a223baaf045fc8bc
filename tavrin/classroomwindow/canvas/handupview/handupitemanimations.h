/*
 * Keeps two property animations for one row and the group that runs them, with preparing and
 * playing as separate steps, so a prepared row can wait for its turn.
 */
#pragma once

#include <QObject>

class QGraphicsOpacityEffect;
class QParallelAnimationGroup;
class QPropertyAnimation;
class QWidget;

namespace KX {

// The fade-in and the fold-away of one hand-up row.
class HandupItemAnimations : public QObject
{
    Q_OBJECT
public:
    static constexpr int DurationMs = 200;

    HandupItemAnimations(QWidget *row, QGraphicsOpacityEffect *opacity);

    void prepareShow();
    void prepareHide();
    bool isHide() const { return m_kind == Hide; }
    // Stays true after the fade-in has ended, until prepareHide() is called.
    bool isShowPrepared() const { return m_kind == Show; }
    void play();
    bool isRunning() const;

signals:
    void showAnimationFinished();
    void hideAnimationFinished();

private:
    enum Kind { Show = 0, Hide = 1 };
    void onFinished();
    void takeAll();

    QWidget *m_row;
    QParallelAnimationGroup *m_group;
    QPropertyAnimation *m_height;
    QPropertyAnimation *m_opacity;
    // Starts as Show, so isShowPrepared() is true even before the first prepare call.
    Kind m_kind = Show;
};

} // namespace KX
