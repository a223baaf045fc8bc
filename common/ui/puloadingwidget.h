#pragma once

#include <QColor>
#include <QWidget>

// A busy indicator: three rounded bars in the accent colour that move up and down out of step
// while the widget is shown.
class PULoadingWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PULoadingWidget(QWidget *parent = nullptr);

    // Bar k (0 to 2): 0 at the top, 100 or more at the bottom.
    int position(int bar) const { return m_positions[bar]; }
    int direction(int bar) const { return m_directions[bar]; }
    int timerId() const { return m_timerId; }
    // The rectangle bar k is drawn in.
    QRect barRect(int bar) const;
    qreal barRadius() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void step();

    int m_overshoot = 50;
    int m_positions[3];
    int m_directions[3] = {1, 1, 1};
    QColor m_color;
    int m_timerId = 0;
};
