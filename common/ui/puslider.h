#pragma once

#include <QSlider>

// A horizontal slider that seeks where the left button is let go and reports it with one
// signal; keys do not move it.
class PUSlider : public QSlider
{
    Q_OBJECT
public:
    explicit PUSlider(QWidget *parent = nullptr);

    bool isPressed() const { return m_pressed; }
    // The value for a release at x, inside the range; the current value when the slider has no
    // width to measure against.
    int valueAt(int x) const;

signals:
    void sigSeekPotion(int pos);
    void sigMousePress(int pos);
    void sigMouseRelease(int pos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_pressed = false;
};
