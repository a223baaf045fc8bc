#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace KX {

// Resizes a widget from a corner or an edge, keeping the aspect ratio of a minimum size and the
// opposite corner fixed.
class ScaleHelper : public QObject
{
    Q_OBJECT
public:
    enum Corner { None = 0, TopLeft = 1, TopRight = 2, BottomRight = 3, BottomLeft = 4,
                  TopOrRightEdge = 5, LeftOrBottomEdge = 6 };

    explicit ScaleHelper(QWidget *widget);

    // Picks the corner under pos (widget coordinates); false when pos is on none.
    bool start(const QPoint &pos);
    // The geometry for the mouse at parentPos, limited by the minimum size and the parent.
    QRect geometryFor(const QPoint &parentPos) const;
    QRect minimumGeometry() const;
    QRect fitInto(const QRect &parentRect) const;
    void clear() { m_corner = None; }
    int corner() const { return m_corner; }

    void setMinimumScaleSize(const QSize &size) { m_minimumSize = size; }
    QSize minimumScaleSize() const { return m_minimumSize; }

private:
    QPoint anchor() const;
    QRect placedAtAnchor(const QSize &size) const;

    QWidget *m_widget = nullptr;
    int m_corner = None;
    QSize m_minimumSize;
};

} // namespace KX
