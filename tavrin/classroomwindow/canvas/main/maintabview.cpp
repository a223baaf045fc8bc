/*
 * Builds a tab of fixed size around a flat name button, with an optional cross beside it. Clicks
 * on either button are passed on as the tab's own signals and change nothing here. The tab owns
 * the animation that shows or hides it and forwards the end of a hide, so its owner can wait for
 * that on the tab itself.
 */
#include "maintabview.h"

#include "maintabanimation.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVariant>

namespace KX {

MainTabView::MainTabView(MainTabKind kind, QWidget *parent)
    : QFrame(parent), m_kind(kind), m_layout(new QHBoxLayout(this)), m_tabButton(new QPushButton(this))
{
    setObjectName(QStringLiteral("TabView"));
    setFixedSize(kindSize(kind));
    m_tabButton->setObjectName(QStringLiteral("TabTabButton"));
    m_tabButton->setFlat(true);
    m_tabButton->setCursor(Qt::PointingHandCursor);
    m_tabButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    if (kind == MainTabWide) {
        m_tabButton->setFixedSize(120, 26);
        m_layout->addSpacing(13);
        m_layout->addWidget(m_tabButton, 0, Qt::AlignVCenter);
        m_layout->addSpacing(10);
    } else {
        m_tabButton->setFixedSize(kindSize(kind));
        m_tabButton->setProperty("compact", true); // the style sheet centres its short text
        m_layout->addWidget(m_tabButton, 0, Qt::AlignHCenter);
    }
    m_animation = new MainTabAnimation(this);
    connect(m_tabButton, &QPushButton::clicked, this, &MainTabView::clicked);
    connect(m_animation, &MainTabAnimation::hideAniFinished, this, &MainTabView::hideAnimationFinished);
}

// The tab bar adds up these same sizes for its own width, so a change here affects both.
QSize MainTabView::kindSize(MainTabKind kind)
{
    return kind == MainTabCompact ? QSize(60, 26) : QSize(142, 26);
}

// The tool tip keeps the full title. The text is measured at 12 px and loses its middle when it
// exceeds the button's width less 15 px: 105 px on a wide tab, 45 px on a compact one.
void MainTabView::setTitle(const QString &title)
{
    m_tabButton->setToolTip(title);
    QFont font = m_tabButton->font();
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const int room = m_tabButton->width() - 15;
    if (metrics.horizontalAdvance(title) > room)
        m_tabButton->setText(metrics.elidedText(title, Qt::ElideMiddle, room));
    else
        m_tabButton->setText(title);
}

// Adds the cross once; passing false later does not take it away.
void MainTabView::setClosable(bool closable)
{
    if (!closable || m_closeButton)
        return;
    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("TabCloseButton"));
    m_closeButton->setFixedSize(14, 14);
    m_closeButton->setCursor(Qt::PointingHandCursor);
    m_closeButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    // A wide tab's layout holds a space, the name button and a space, so index 3 - 1 = 2 puts the
    // cross between the name and the right-hand space.
    m_layout->insertWidget(m_layout->count() - 1, m_closeButton, 0, Qt::AlignVCenter);
    connect(m_closeButton, &QPushButton::clicked, this, &MainTabView::closed);
}

void MainTabView::setCloseButtonVisible(bool visible)
{
    if (m_closeButton)
        m_closeButton->setVisible(visible);
}

void MainTabView::setCurrent(bool current)
{
    // The current tab is shown as a disabled button, which also keeps it from being clicked.
    m_tabButton->setEnabled(!current);
}

} // namespace KX
