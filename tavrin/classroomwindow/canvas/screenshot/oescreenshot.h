#pragma once

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QWidget>

// A full-screen layer over a still grab of the screen: the user drags a rectangle and gets that
// part of the grab. Escape or a right click ends it without a picture.
class OEScreenshot : public QWidget
{
    Q_OBJECT
public:
    // The grab is taken now; an empty grab (no screen) gives an empty layer.
    explicit OEScreenshot(QWidget *parent = nullptr);
    // Starts from the given picture instead of the screen.
    explicit OEScreenshot(const QPixmap &grab, QWidget *parent = nullptr);

    QPixmap grab() const { return m_grab; }
    QRect selection() const { return m_selection; }
    // Hands the chosen part of the grab on and closes.
    void finish(const QRect &selection);

signals:
    void gotScreenshot(QPixmap picture);
    void signalClose();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setUp();

    QPixmap m_grab;
    QPoint m_anchor;
    QRect m_selection;
    bool m_dragging = false;
    bool m_closed = false;
};
