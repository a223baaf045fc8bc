/*
 * Runs a tip's fade-in, or its fade-out together with a fold in height, as one animation group.
 * start() picks the run that was prepared last; prepareRun resets the group and the height limits,
 * and the group's end is passed on as the signal belonging to that run.
 */
#include "pgivelikestipanimations.h"

#include "wyxlog.h"

#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QWidget>

PGiveLikesTipAnimations::PGiveLikesTipAnimations(QWidget *tip)
    : QObject(tip),
      m_target(tip),
      m_group(new QParallelAnimationGroup(this)),
      m_height(new QPropertyAnimation(tip, "maximumHeight", this)),
      m_opacity(new QPropertyAnimation(tip ? tip->graphicsEffect() : nullptr, "opacity", this))
{
    m_height->setDuration(kDuration);
    m_opacity->setDuration(kDuration);
    m_group->addAnimation(m_height);
    m_group->addAnimation(m_opacity);
}

void PGiveLikesTipAnimations::start()
{
    if (m_kind == Hide)
        startHideAnimation();
    else
        startShowAnimation();
}

void PGiveLikesTipAnimations::prepareRun(void (PGiveLikesTipAnimations::*finished)())
{
    if (m_group->state() == QAbstractAnimation::Running)
        m_group->stop();
    // Drops the previous run's link, or a hide would also report the end of a show.
    disconnect(m_group, &QAbstractAnimation::finished, this, nullptr);
    connect(m_group, &QAbstractAnimation::finished, this, finished);
    m_target->setMaximumHeight(kTipHeight);
    // A fixed-size tip has a minimum equal to its full height, which would stop it from shrinking.
    m_target->setMinimumHeight(0);
}

void PGiveLikesTipAnimations::startShowAnimation()
{
    WYX_AUTO_TIMER();
    prepareRun(&PGiveLikesTipAnimations::showAnimationFinished);
    m_opacity->setStartValue(0.0);
    m_opacity->setEndValue(1.0);
    // A tip comes in at full height: only the fade runs.
    m_group->removeAnimation(m_height);
    m_group->start();
}

void PGiveLikesTipAnimations::startHideAnimation()
{
    WYX_AUTO_TIMER();
    prepareRun(&PGiveLikesTipAnimations::hideAnimationFinished);
    m_height->setStartValue(kTipHeight);
    m_height->setEndValue(0);
    m_opacity->setStartValue(1.0);
    m_opacity->setEndValue(0.0);
    // A show run takes the height animation out of the group. Halfway through a hide, at 100 ms,
    // height is 20 and opacity 0.5.
    if (m_group->indexOfAnimation(m_height) < 0)
        m_group->addAnimation(m_height);
    m_group->start();
}
