#pragma once

#include <QPoint>
#include <QPointF>
#include <QWidget>

#include <functional>

class QLabel;
class QTimer;

// The signed-in user's nick name and phone drifting slowly over a replay, one pixel per step,
// turning to one of twelve directions at random now and then. It ignores the mouse and deletes
// itself on close.
class PWaterMark : public QWidget
{
    Q_OBJECT
public:
    // Draws a non-negative random number.
    using Random = std::function<quint32()>;

    // random: the generator to draw from; by default one seeded with the seconds since midnight.
    explicit PWaterMark(QWidget *parent = nullptr, Random random = Random());

    // The rectangle to wander in, in parent coordinates; jumps to a random place in it.
    void setMoveRange(QPoint topLeft, QPoint bottomRight);

private slots:
    void slotUpdatePos();

private:
    // random mod span; 0 when there is no room to place the label (a span of 0 or less).
    int randomOffset(int span);
    void moveToPosition();

    QLabel *m_label;
    QTimer *m_timer;
    QPoint m_topLeft;
    QPoint m_bottomRight;
    int m_steps = 0;
    int m_stepsDone = 0;
    int m_direction = 0;
    QPointF m_position;
    Random m_random;
};
