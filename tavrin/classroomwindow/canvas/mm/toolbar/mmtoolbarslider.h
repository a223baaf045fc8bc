#pragma once

#include <QSlider>

namespace KX {

// A progress slider that jumps to the clicked point and ignores the keyboard.
class MMToolbarSlider : public QSlider
{
    Q_OBJECT
public:
    explicit MMToolbarSlider(QWidget *parent = nullptr);

signals:
    void signal_mousePress(int pos);
    void signal_mouseRelease(int pos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace KX
