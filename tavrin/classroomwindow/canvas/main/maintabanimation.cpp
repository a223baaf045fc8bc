/*
 * Moves a tab's minimum width between 30 px and its full width while the maximum stays put, so the
 * surrounding layout sees the tab grow or shrink. A start call sets the limits in prepare(), hands
 * the one width animation to the matching group in useIn() and runs that group. When the group
 * reaches its end, finish() freezes the width, brings the buttons back and emits the signal for
 * that direction.
 */
#include "maintabanimation.h"

#include "customaroundshadoweffect.h"
#include "maintabview.h"
#include "puengine.h"

#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSequentialAnimationGroup>

namespace KX {

MainTabAnimation::MainTabAnimation(MainTabView *tab)
    : QObject(tab),
      m_tab(tab),
      m_showGroup(new QSequentialAnimationGroup(this)),
      m_hideGroup(new QSequentialAnimationGroup(this)),
      m_widthAnimation(new QPropertyAnimation(tab, "minimumWidth", this))
{
    m_widthAnimation->setDuration(DurationMs);
    m_widthAnimation->setEasingCurve(QEasingCurve::OutQuad);
    connect(m_showGroup, &QAbstractAnimation::finished, this, [this] { finish(true); });
    connect(m_hideGroup, &QAbstractAnimation::finished, this, [this] { finish(false); });
}

bool MainTabAnimation::isRunning() const
{
    return m_showGroup->state() == QAbstractAnimation::Running || m_hideGroup->state() == QAbstractAnimation::Running;
}

void MainTabAnimation::prepare()
{
    auto *shadow = new CustomAroundShadowEffect(m_tab);
    shadow->setBlurRadius(10.0);
    shadow->setDistance(2.0);
    shadow->setColor(QColor(PUEngine::getThemeColor(QStringLiteral("#3C2B363E"))));
    m_tab->setGraphicsEffect(shadow);
    // The size at this moment becomes the upper limit, and with it the end value of a show and the
    // start value of a hide, so the tab must have its full width when either begins.
    const QSize size = m_tab->size();
    m_tab->setMaximumSize(size);
    m_tab->setMinimumSize(0, size.height());
    m_tab->tabButton()->hide();
    if (m_tab->closeButton())
        m_tab->closeButton()->hide();
}

// One width animation serves both directions; it belongs to the group about to run.
void MainTabAnimation::useIn(QSequentialAnimationGroup *group)
{
    QSequentialAnimationGroup *other = group == m_showGroup ? m_hideGroup : m_showGroup;
    other->stop();
    if (other->indexOfAnimation(m_widthAnimation) >= 0)
        other->takeAnimation(other->indexOfAnimation(m_widthAnimation));
    if (group->indexOfAnimation(m_widthAnimation) < 0)
        group->addAnimation(m_widthAnimation);
}

void MainTabAnimation::startShow()
{
    prepare();
    useIn(m_showGroup);
    m_widthAnimation->setStartValue(CollapsedWidth);
    m_widthAnimation->setEndValue(m_tab->maximumWidth());
    m_showGroup->start();
}

void MainTabAnimation::startHide()
{
    prepare();
    useIn(m_hideGroup);
    m_widthAnimation->setStartValue(m_tab->maximumWidth());
    m_widthAnimation->setEndValue(CollapsedWidth);
    m_hideGroup->start();
}

void MainTabAnimation::stop()
{
    // A group stopped before its end does not emit finished(), so finish() is not run: the buttons
    // stay hidden and no signal goes out.
    m_showGroup->stop();
    m_hideGroup->stop();
}

void MainTabAnimation::finish(bool shown)
{
    // The minimum now holds the animation's end value, for example 142 for a wide tab just shown
    // or 30 after a hide.
    m_tab->setFixedWidth(m_tab->minimumWidth());
    m_tab->tabButton()->show();
    if (m_tab->closeButton())
        m_tab->closeButton()->setVisible(m_tab->isOperable());
    if (shown) {
        emit showAniFinished();
    } else {
        m_tab->hide();
        emit hideAniFinished();
    }
}

} // namespace KX
