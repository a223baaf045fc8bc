/*
 * Moves and resizes a widget by mouse, with m_operation as the state that links press, move and
 * release. It holds the Region being dragged, or NoRegion between drags, and the queries
 * isMoving() and isResizing() read it directly.
 */
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace KX {

// A widget with a title band that moves it and eight border regions that resize it, each with
// its cursor.
class ResizableWidget : public QWidget
{
    Q_OBJECT
public:
    // The order matters: values from Top upwards are borders, which the code tests with >= Top,
    // and each value is also an index into m_regions.
    enum Region { NoRegion = 0, Title = 1, Top = 2, Left = 3, Right = 4, Bottom = 5,
                  TopLeft = 6, TopRight = 7, BottomLeft = 8, BottomRight = 9 };

    ResizableWidget(int borderWidth, int titleHeight, QWidget *parent = nullptr,
                    const QSize &size = QSize(), const QSize &minimumSize = QSize(),
                    const QSize &maximumSize = QSize());

    void setMovable(bool movable) { m_movable = movable; }
    void setResizable(bool resizable) { m_resizable = resizable; }
    bool isMovable() const { return m_movable; }
    bool isResizable() const { return m_resizable; }
    int borderWidth() const { return m_borderWidth; }
    int titleHeight() const { return m_titleHeight; }
    bool isMoving() const { return m_operation == Title; }
    bool isResizing() const { return m_operation >= Top; }
    // The region under pos (widget coordinates).
    int hitTest(const QPoint &pos) const;

signals:
    void moved();
    void resized();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void childEvent(QChildEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateRegions();
    void showCursorFor(int region);

    // Size and position at the press, compared at the release to decide whether resized() or
    // moved() is due.
    QSize m_pressSize;
    QPoint m_pressPos;
    // From the mouse's global position to the widget's top left corner, taken when a title drag
    // starts.
    QPoint m_offset;
    // Indexed by Region; the slot of NoRegion stays an empty rectangle.
    QRect m_regions[10];
    bool m_movable = true;
    bool m_resizable = true;
    int m_borderWidth = 0;
    int m_titleHeight = 0;
    int m_operation = NoRegion;
};

} // namespace KX
