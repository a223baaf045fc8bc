#pragma once

#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QWidget>

#include <memory>

// The selection of the screenshot tool: a rectangle over the frozen desktop with eight handles,
// moved and resized with the mouse. Positions are in the tool's coordinates.
class OEScreen : public QWidget
{
    Q_OBJECT
public:
    // Move types of the hit test.
    enum { TopEdge, BottomEdge, LeftEdge, RightEdge, TopLeft, BottomLeft, BottomRight, TopRight, MoveAll };

    OEScreen(std::shared_ptr<QPixmap> originPainting, QPoint pos, QWidget *parent = nullptr);

    // True between a selection's show and hide.
    static bool state() { return s_shown; }
    // The selection in the pixels of the desktop picture.
    QRect pictureRect() const { return current_rect_; }
    void updatePictureRect();
    int moveType() const { return direction_; }

signals:
    void sizeChange(int w, int h);
    void postionChange(int x, int y);
    void doubleClick();

public slots:
    void onMouseChange(int x, int y);
    void quitScreenshot();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int hitTest(const QPoint &m);

    static bool s_shown;

    const int patch_ = 10;
    int direction_ = MoveAll;
    QPoint origin_point_;
    bool is_pressed_ = false;
    QPoint moving_offset_;
    QPolygon list_marker_;
    std::shared_ptr<QPixmap> origin_painting_;
    QRect current_rect_;
};
