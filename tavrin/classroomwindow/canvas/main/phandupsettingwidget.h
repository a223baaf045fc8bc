#pragma once

#include "puclickedwidget.h"

#include <QTimer>
#include <QWidget>

class PUIconTextHButton;

// The small pop-up beside a teacher's hand-up button with one check item: put a student on
// stage as soon as the hand is raised. The flag lives on the current course.
class PHandupSettingWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int HideDelayMs = 250;

    explicit PHandupSettingWidget(QWidget *parent = nullptr);

    // The owner restarts it when the pointer leaves its hand-up button.
    QTimer hideTimer;
    PUIconTextHButton *checkItem() const { return m_checkItem; }
    QWidget *panel() const { return m_panel; }

public slots:
    void onClicked(PUClickedWidget::ID id);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void initTimer();

    QWidget *m_panel;
    PUIconTextHButton *m_checkItem;
};
