#pragma once

#include <QProgressBar>

// A progress bar painted as a rounded track with a gradient fill, without text.
class PProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    explicit PProgressBar(QWidget *parent = nullptr);

    // The width of the fill for the current value, from a minimum of 0.
    int fillWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
