/*
 * Runs a small countdown badge that lives from its construction until the count reaches zero. A
 * one-second timer lowers the remaining seconds, rewrites the text and at the end closes the
 * badge, which also deletes it. The widget can hold one graphics effect at a time, so it starts
 * with an opacity effect for the fade-in and swaps it for the shadow afterwards. Its position is
 * worked out from the classroom window's size and parts, again at each change to or from full
 * screen.
 */
#include "classovernotificationwidget.h"

#include "classroomwindow.h"
#include "customaroundshadoweffect.h"
#include "klocale.h"
#include "puengine.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QTime>
#include <QTimer>

namespace KX {

ClassOverNotificationWidget::ClassOverNotificationWidget(int remainingSeconds, QWidget *parent)
    : QFrame(parent), m_remaining(remainingSeconds)
{
    m_timer = new QTimer(this);
    m_shadowEffect = new CustomAroundShadowEffect(this);
    m_shadowEffect->setBlurRadius(10.0);
    m_shadowEffect->setDistance(2.0);
    m_shadowEffect->setColor(QColor(PUEngine::getThemeColor(QStringLiteral("#142B363E"))));
    m_fadeEffect = new QGraphicsOpacityEffect(this);
    // Fully transparent until showEvent() runs the fade, so the badge does not flash up before it.
    m_fadeEffect->setOpacity(0.0);
    setGraphicsEffect(m_fadeEffect);

    setObjectName(QStringLiteral("ClassOverNotificationWidget"));
    setFixedSize(210, 36);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *dot = new QLabel(this);
    dot->setObjectName(QStringLiteral("ClassOverNotificationWidget_dot"));
    dot->setFixedSize(15, 15);
    m_countdownLabel = new QLabel(this);
    m_countdownLabel->setObjectName(QStringLiteral("ClassOverNotificationWidget_countdown"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    layout->addSpacing(20);
    layout->addWidget(dot, 0, Qt::AlignVCenter);
    layout->addWidget(m_countdownLabel, 0, Qt::AlignVCenter);
    layout->addStretch();
    updateText();

    // The count starts here and not at the first show, so time spent hidden is counted too.
    m_timer->start(1000);
    connect(m_timer, &QTimer::timeout, this, &ClassOverNotificationWidget::onTimeout);
    place(false);
    raise();
    if (auto *window = qobject_cast<ClassroomWindow *>(parent)) {
        connect(window, &ClassroomWindow::signal_enterFullScreen, this, &ClassOverNotificationWidget::onEnetrFullScreen);
        connect(window, &ClassroomWindow::signal_restoreNormalWindow, this,
                &ClassOverNotificationWidget::onLeaveFullScreen);
    }
}

void ClassOverNotificationWidget::setRemainingSeconds(int seconds)
{
    // The timer is not restarted, so the first second after this call may be a short one. A value
    // of 0 stays readable until the next tick closes the badge.
    m_remaining = seconds;
    updateText();
}

QString ClassOverNotificationWidget::text() const { return m_countdownLabel->text(); }

void ClassOverNotificationWidget::updateText()
{
    // Whole hours are not shown: the notice only comes in the last minutes.
    const QTime left = QTime(0, 0, 0, 0).addSecs(m_remaining);
    m_countdownLabel->setText(Locale::GetInstance()
                                  .GetStringFromID(QStringLiteral("IDS_CLASS_ALMOST_OVER"))
                                  .arg(left.minute())
                                  .arg(left.second()));
}

void ClassOverNotificationWidget::onTimeout()
{
    --m_remaining;
    // Started with 3, the badge shows 3, 2 and 1 and closes on the third tick, so the countdown
    // itself does not show 0.
    if (m_remaining <= 0) {
        m_timer->stop();
        close();
        return;
    }
    updateText();
}

void ClassOverNotificationWidget::showEvent(QShowEvent *event)
{
    // The pointer is null after the first fade, so a later show appears at once with its shadow.
    if (m_fadeEffect) {
        auto *fade = new QPropertyAnimation(m_fadeEffect, "opacity", this);
        fade->setDuration(300);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        connect(fade, &QPropertyAnimation::finished, this, [this] {
            // Setting the shadow deletes the fade effect.
            setGraphicsEffect(m_shadowEffect);
            m_fadeEffect = nullptr;
        });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    QFrame::showEvent(event);
}

void ClassOverNotificationWidget::place(bool fullScreen)
{
    auto *window = qobject_cast<ClassroomWindow *>(parentWidget());
    if (!window)
        return;
    const QSize bar = window->titleBarSize();
    const QSize peers = window->peerViewListSize();
    // A missing part counts with the empty size's height.
    const int below = bar.height() + peers.height() + 10;
    if (fullScreen) {
        // The right margin is 80 in full screen and 60 otherwise: in a window 1200 wide, the 210
        // wide badge starts at 910 or 930.
        move(window->width() - width() - 80, below);
    } else {
        // In a normal window the computed height is used only when both the title bar and the peer
        // list exist; otherwise the top is fixed at 215.
        const bool both = window->titleBar() && window->peerViewList();
        move(window->width() - width() - 60, both ? below : 215);
    }
    // Siblings raised since the last placement would otherwise cover the badge.
    raise();
}

void ClassOverNotificationWidget::onEnetrFullScreen() { place(true); }

void ClassOverNotificationWidget::onLeaveFullScreen() { place(false); }

} // namespace KX
