/*
 * Maps category numbers to tabs and remembers the selected number, which starts at 1 to match the
 * tab checked first. tab() gives null for an unknown number, and tabChanged tells the page to swap
 * views.
 */
#pragma once

#include "coursecategrory.h"
#include "puclickedwidget.h"

#include <QMap>
#include <QWidget>

// The two tabs of the course list page: upcoming (1) and finished (2) meetings.
class PCourseListTabWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PCourseListTabWidget(QWidget *parent = nullptr);

    QWidget *tab(int id) const { return m_tabs.value(id); }
    int currentTab() const { return m_currentTab; }

signals:
    void tabChanged(WYXHttp::CourseCategrory category);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onClicked(PUClickedWidget::ID id);

private:
    QMap<int, QWidget *> m_tabs;
    int m_currentTab = 1;
};
