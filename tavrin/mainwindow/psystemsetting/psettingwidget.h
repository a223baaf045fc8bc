#pragma once

#include <QWidget>

class PSystemSettingWidget;
class PUClickeWidget;
class QStackedWidget;

// The settings dialog's body: a navigation column with one entry beside the page stack.
class PSettingWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PSettingWidget(QWidget *parent = nullptr);

    PSystemSettingWidget *systemSettingWidget() const { return m_systemSetting; }
    PUClickeWidget *navEntry() const { return m_navEntry; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    PUClickeWidget *m_navEntry = nullptr;
    QStackedWidget *m_stack = nullptr;
    PSystemSettingWidget *m_systemSetting = nullptr;
};
