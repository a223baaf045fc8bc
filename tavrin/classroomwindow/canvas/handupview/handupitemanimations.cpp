/*
 * Runs a row's fade-in, or its fade-out together with a fold to zero height, through one animation
 * group. prepareShow() or prepareHide() loads the group and sets m_kind; play() runs it later,
 * when the sequence gives the row its turn. When the group ends, m_kind decides which finished
 * signal goes out.
 */
#include "handupitemanimations.h"

#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QWidget>

namespace KX {

namespace {
constexpr int kRowHeight = 32;
}

HandupItemAnimations::HandupItemAnimations(QWidget *row, QGraphicsOpacityEffect *opacity)
    : QObject(row), m_row(row), m_group(new QParallelAnimationGroup(this)),
      m_height(new QPropertyAnimation(row, "maximumHeight", this)), m_opacity(new QPropertyAnimation(opacity, "opacity", this))
{
    m_height->setDuration(DurationMs);
    m_opacity->setDuration(DurationMs);
    connect(m_group, &QAbstractAnimation::finished, this, &HandupItemAnimations::onFinished);
}

// takeAnimation() leaves an animation without a parent, so each one is handed back to this object,
// which then deletes it at the end.
void HandupItemAnimations::takeAll()
{
    // The group deletes what it clears; the two animations are kept for the next play.
    while (m_group->animationCount() > 0)
        m_group->takeAnimation(0)->setParent(this);
}

void HandupItemAnimations::prepareShow()
{
    // A group stopped before its end emits no finished signal, so a replaced animation reports
    // nothing.
    m_group->stop();
    takeAll();
    // The row takes its height at once and only fades in.
    m_row->setMinimumHeight(0);
    m_row->setMaximumHeight(kRowHeight);
    m_opacity->setStartValue(0.0);
    m_opacity->setEndValue(1.0);
    m_group->addAnimation(m_opacity);
    m_kind = Show;
}

void HandupItemAnimations::prepareHide()
{
    m_group->stop();
    takeAll();
    m_row->setMinimumHeight(0);
    m_height->setStartValue(kRowHeight);
    m_height->setEndValue(0);
    m_opacity->setStartValue(1.0);
    m_opacity->setEndValue(0.0);
    m_group->addAnimation(m_height);
    m_group->addAnimation(m_opacity);
    m_kind = Hide;
}

void HandupItemAnimations::play()
{
    // start() does nothing on a running group; stopping first makes it play again from the
    // beginning.
    m_group->stop();
    m_group->start();
}

bool HandupItemAnimations::isRunning() const { return m_group->state() == QAbstractAnimation::Running; }

void HandupItemAnimations::onFinished()
{
    if (m_kind == Hide)
        emit hideAnimationFinished();
    else
        emit showAnimationFinished();
}

} // namespace KX
