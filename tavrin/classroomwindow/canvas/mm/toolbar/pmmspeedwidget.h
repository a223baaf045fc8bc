#pragma once

#include "puclickewidget.h"

#include <QMap>
#include <QWidget>

class PUISpeedButton;

// The row of playback speeds shown along the bottom of a player.
class PMMSpeedWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PMMSpeedWidget(QWidget *parent = nullptr);

    PUISpeedButton *button(int id) const { return m_buttons.value(id); }

signals:
    void sigSpeedChanged(QString speed);

public slots:
    void onClicked(PUClickeWidget::ID id);

private:
    QMap<int, PUISpeedButton *> m_buttons;
};
