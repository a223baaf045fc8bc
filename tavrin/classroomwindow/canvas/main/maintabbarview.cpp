/*
 * Shows tabs in insertion order, finds them by id in a hash and keeps its own fixed width in step
 * with them. A click on a tab makes it current here, whereas a click on a close cross is merely
 * reported through tabClosed(); the tab goes once closeTab() plays the hide animation, whose end
 * leads to removeTab(). Separately, showing the bar or moving the mouse off it starts a timer for
 * the fade, and the mouse coming back makes it opaque again.
 */
#include "maintabbarview.h"

#include "customaroundshadoweffect.h"
#include "maintabanimation.h"
#include "maintabview.h"
#include "puengine.h"
#include "wyxlog.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>

namespace KX {

namespace {
constexpr int kLeftMargin = 6;
constexpr int kTabSpacing = 10;
constexpr int kAddButtonSide = 26;
constexpr int kRightPad = 6;
constexpr int kFadeMs = 150;
} // namespace

MainTabbarView::MainTabbarView(QWidget *canvas)
    : QFrame(canvas), m_tabLayout(new QHBoxLayout), m_addButton(new QPushButton(this)), m_fadeTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("TabbarView"));
    setFixedHeight(35);
    m_tabLayout->setSpacing(kTabSpacing);
    m_tabLayout->setContentsMargins(kLeftMargin, 0, 0, 0);

    m_addButton->setObjectName(QStringLiteral("TabbarAddButton"));
    m_addButton->hide();
    m_addButton->setCursor(Qt::PointingHandCursor);
    m_addButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    m_addButton->setFixedSize(kAddButtonSide, kAddButtonSide);
    auto *shadow = new CustomAroundShadowEffect(m_addButton);
    shadow->setBlurRadius(10.0);
    shadow->setDistance(2.0);
    shadow->setColor(QColor(PUEngine::getThemeColor(QStringLiteral("#3C2B363E"))));
    m_addButton->setGraphicsEffect(shadow);
    m_addButton->installEventFilter(this);
    connect(m_addButton, &QPushButton::clicked, this, &MainTabbarView::added);

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_tabLayout);
    layout->addSpacing(kTabSpacing);
    layout->addWidget(m_addButton, 0, Qt::AlignVCenter);
    layout->addStretch();

    m_fadeTimer->setInterval(FadeDelayMs);
    m_fadeTimer->setSingleShot(true);
    connect(m_fadeTimer, &QTimer::timeout, this, [this] { fadeTo(FadedOpacity); });
    updateWidth();
}

// Bit 0 of flags selects the compact kind, and a cross is added when bits 0 and 1 are both clear:
// flags 0 gives a wide tab with a cross, 1 a compact tab without, 2 a wide tab without.
void MainTabbarView::insertTab(short id, const QString &title, int flags)
{
    if (MainTabView *existing = m_tabs.value(id)) {
        if (!m_closingIds.contains(id)) {
            LOG_INFO(QStringLiteral("MainTabbarView::insertTab already contains id"));
            return;
        }
        // A closing tab does not block its id. Stopped before its end, its animation reports
        // nothing, and the tab makes room for the new one at once.
        existing->animation()->stop();
        removeTab(id);
    }
    const auto kind = (flags & 0x1) ? MainTabCompact : MainTabWide;
    auto *tab = new MainTabView(kind, this);
    tab->setOperable(m_operable);
    tab->setTitle(title);
    if ((flags & 0x3) == 0)
        tab->setClosable(true);
    tab->setCloseButtonVisible(m_operable);
    tab->tabButton()->installEventFilter(this);
    // setCurrentTab() also accepts an id that has no tab yet; such a tab is marked here when it
    // arrives.
    if (id == m_currentId)
        tab->setCurrent(true);

    connect(tab, &MainTabView::closed, this, [this, id] { emit tabClosed(id); });
    connect(tab, &MainTabView::clicked, this, [this, id] {
        setCurrentTab(id);
        emit tabClicked(id);
    });
    connect(tab, &MainTabView::hideAnimationFinished, this, [this, tab] {
        // The id may already show a newer tab: only the finished one goes.
        for (auto it = m_tabs.constBegin(); it != m_tabs.constEnd(); ++it) {
            if (it.value() == tab) {
                // The return right after this matters, because removing the entry changes the hash
                // being walked.
                removeTab(it.key());
                return;
            }
        }
    });

    m_tabs.insert(id, tab);
    m_tabLayout->addWidget(tab);
    tab->animation()->startShow();
    updateWidth();
}

void MainTabbarView::closeTab(short id)
{
    MainTabView *tab = m_tabs.value(id);
    if (!tab)
        return;
    tab->animation()->startHide();
    m_closingIds.append(id);
}

void MainTabbarView::removeTab(short id)
{
    while (MainTabView *tab = m_tabs.take(id)) {
        m_tabLayout->removeWidget(tab);
        tab->hide();
        // Deletion is deferred because this can run inside a signal of the tab itself,
        // hideAnimationFinished.
        tab->deleteLater();
    }
    updateWidth();
}

void MainTabbarView::clearTabs()
{
    m_currentId = 0;
    const QList<MainTabView *> tabs = m_tabs.values();
    m_tabs.clear();
    for (MainTabView *tab : tabs) {
        m_tabLayout->removeWidget(tab);
        // Tabs are destroyed at once here, so the call must not come from inside a signal sent by
        // one of them.
        delete tab;
    }
    updateWidth();
}

// The width is summed from the full size of each kind, not from the widths on screen, so the bar
// keeps room for a tab that is still growing or closing. Two wide tabs and a compact one give 6 +
// 152 + 152 + 70 + 26 + 6 = 412 px. The add button needs one to nine tabs.
void MainTabbarView::updateWidth()
{
    int width = kLeftMargin;
    for (const MainTabView *tab : qAsConst(m_tabs))
        width += MainTabView::kindSize(tab->kind()).width() + kTabSpacing;
    width += kAddButtonSide + kRightPad;
    setFixedWidth(width);
    m_addButton->setVisible(m_operable && !m_tabs.isEmpty() && m_tabs.size() < MaxTabs);
}

void MainTabbarView::setCurrentTab(short id)
{
    if (id == m_currentId)
        return;
    if (MainTabView *old = m_tabs.value(m_currentId))
        old->setCurrent(false);
    m_currentId = id;
    if (MainTabView *tab = m_tabs.value(id))
        tab->setCurrent(true);
}

void MainTabbarView::setOperable(bool operable)
{
    m_operable = operable;
    m_addButton->setVisible(operable && m_tabs.size() < MaxTabs);
    for (MainTabView *tab : qAsConst(m_tabs)) {
        tab->setOperable(operable);
        tab->setCloseButtonVisible(operable);
    }
    setAttribute(Qt::WA_TransparentForMouseEvents, !operable);
}

void MainTabbarView::requestCloseTab(short id)
{
    // Emitting the tab's own signal takes the same path as a click on its cross, up to
    // tabClosed().
    if (MainTabView *tab = m_tabs.value(id))
        emit tab->closed();
}

void MainTabbarView::holdOpaque()
{
    m_held = true;
    m_fadeTimer->stop();
}

void MainTabbarView::releaseOpaque()
{
    m_held = false;
    if (!graphicsEffect() && !m_fadeTimer->isActive())
        m_fadeTimer->start();
}

double MainTabbarView::targetOpacity() const { return m_targetOpacity; }

void MainTabbarView::fadeTo(double opacity)
{
    m_targetOpacity = opacity;
    if (qFuzzyCompare(opacity, 1.0)) {
        // Removing the effect deletes it together with its child, the animation, so a running fade
        // ends here.
        setGraphicsEffect(nullptr);
        return;
    }
    auto *effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(1.0);
    setGraphicsEffect(effect);
    auto *animation = new QPropertyAnimation(effect, "opacity", effect);
    animation->setDuration(kFadeMs);
    animation->setEndValue(opacity);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void MainTabbarView::startFadeTimer()
{
    if (!m_held && !m_fadeTimer->isActive())
        m_fadeTimer->start();
}

// Watches the tab buttons and the add button. A press on one is reported through clicked() and
// still reaches the button, because the base class does not consume it.
bool MainTabbarView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        emit clicked();
    return QFrame::eventFilter(watched, event);
}

void MainTabbarView::enterEvent(QEvent *event)
{
    fadeTo(1.0);
    m_fadeTimer->stop();
    QFrame::enterEvent(event);
}

void MainTabbarView::leaveEvent(QEvent *event)
{
    startFadeTimer();
    QFrame::leaveEvent(event);
}

void MainTabbarView::showEvent(QShowEvent *event)
{
    startFadeTimer();
    QFrame::showEvent(event);
}

} // namespace KX
