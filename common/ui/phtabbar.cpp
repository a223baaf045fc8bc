/*
 * Lays out tabs in a centred row and keeps the id of the current one. Clicks and calls from code
 * both go through setCurrentId, which moves the mark and then emits the change.
 */
#include "phtabbar.h"

#include "wyxlog.h"

#include <QHBoxLayout>

PHTabBar::PHTabBar(const QList<PHTabBarItem> &items)
{
    m_innerLayout = new QHBoxLayout;
    m_innerLayout->setSpacing(27);
    m_innerLayout->setContentsMargins(0, 0, 0, 0);
    m_innerLayout->setSizeConstraint(QLayout::SetFixedSize);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Equal stretches on both sides keep the row of tabs in the middle.
    outer->addStretch();
    outer->addLayout(m_innerLayout, 0);
    outer->addStretch();

    for (const PHTabBarItem &item : items)
        appendItem(item);
    setMaximumHeight(36);
    updateCursors();
}

void PHTabBar::appendItem(const PHTabBarItem &item)
{
    auto *widget = new PHTabBarItemWidget(item, this);
    connect(widget, &PHTabBarItemWidget::sigItemClicked, this, &PHTabBar::onItemClicked);
    m_innerLayout->addWidget(widget);
    m_items.append(widget);
    // A bar that grows from one tab to two starts marking the current one.
    if (m_items.size() > 1) {
        // If tab 1 is alone and current, it is unmarked; adding tab 2 marks tab 1 here. With the
        // initial id of -1, no tab is marked unless it has that id.
        for (PHTabBarItemWidget *each : m_items)
            each->setSelected(each->itemId() == m_currentId);
    }
    updateCursors();
}

void PHTabBar::addItem(const PHTabBarItem &item) { appendItem(item); }

void PHTabBar::updateCursors()
{
    const Qt::CursorShape shape = m_items.size() < 2 ? Qt::ArrowCursor : Qt::PointingHandCursor;
    for (PHTabBarItemWidget *item : m_items)
        item->setCursor(shape);
}

void PHTabBar::setCurrentId(int id)
{
    // Choosing the current tab again does nothing and emits nothing.
    if (id == m_currentId)
        return;
    LOG_INFO(QStringLiteral("m_currentId=%1").arg(m_currentId) + QLatin1Char(',')
             + QStringLiteral("id=%1").arg(id));
    // The id is not checked against the tabs: an unknown one unmarks them all and is still
    // announced. It is stored before the signal, so a slot that reads currentId gets the new
    // value.
    m_currentId = id;
    if (m_items.size() > 1) {
        for (PHTabBarItemWidget *item : m_items)
            item->setSelected(item->itemId() == id);
    }
    emit sigCurrentChanged(id);
}

void PHTabBar::onItemClicked(int id) { setCurrentId(id); }
