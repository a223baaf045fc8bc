#pragma once

#include "phtabbaritemwidget.h"

#include <QList>
#include <QWidget>

class QHBoxLayout;

// A centred horizontal bar of text tabs. A bar of one tab never marks it, so it reads as a title.
class PHTabBar : public QWidget
{
    Q_OBJECT
public:
    explicit PHTabBar(const QList<PHTabBarItem> &items = {});

    void addItem(const PHTabBarItem &item);
    void setCurrentId(int id);
    int currentId() const { return m_currentId; }
    QList<PHTabBarItemWidget *> items() const { return m_items; }

signals:
    void sigCurrentChanged(int id);

private slots:
    void onItemClicked(int id);

private:
    void appendItem(const PHTabBarItem &item);
    void updateCursors();

    int m_currentId = -1;
    QHBoxLayout *m_innerLayout = nullptr;
    QList<PHTabBarItemWidget *> m_items;
};
