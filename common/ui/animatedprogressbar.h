#pragma once

#include <QProgressBar>

class QPropertyAnimation;

namespace KX {

// A progress bar whose value glides to a new value in 300 ms.
class AnimatedProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    explicit AnimatedProgressBar(QWidget *parent = nullptr);

    void setValueAnimated(int value);
    QPropertyAnimation *animation() const { return m_animation; }

private:
    QPropertyAnimation *m_animation = nullptr;
};

} // namespace KX
