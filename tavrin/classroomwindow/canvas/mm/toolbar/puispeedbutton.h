#pragma once

#include "puclickewidget.h"

class QLabel;

// One choice of the speed chooser: the speed with "X" above a selection bar.
class PUISpeedButton : public PUClickeWidget
{
    Q_OBJECT
public:
    explicit PUISpeedButton(QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setSpeedText(const QString &text);
    QString speedText() const { return m_speedText; }

private:
    QLabel *m_labelSpeed = nullptr;
    QLabel *m_labelSelected = nullptr;
    QString m_speedText;
    bool m_selected = false;
};
