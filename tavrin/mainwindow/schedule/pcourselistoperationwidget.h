#pragma once

#include "puclickedwidget.h"

#include <QMap>
#include <QWidget>

// The course list page's entrances: join, replay, quick meeting and supervision.
class PCourseListOperationWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PCourseListOperationWidget(QWidget *parent = nullptr);

    QWidget *button(int id) const { return m_buttons.value(id); }

signals:
    void sigClicked(PUClickedWidget::ID id);

private:
    QMap<int, QWidget *> m_buttons;
};
