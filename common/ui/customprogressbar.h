#pragma once

#include <QColor>
#include <QFrame>

namespace KX {

// A segmented level bar: a row or column of equal blocks, the first ones filled by the value.
class CustomProgressBar : public QFrame
{
    Q_OBJECT
public:
    enum Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    explicit CustomProgressBar(QWidget *parent = nullptr);

    virtual void drawSegment(QPainter *painter, const QRect &rect, const QColor &color);

    void setRange(int min, int max);
    void setMinimum(int min) { m_minimum = min; }
    void setMaximum(int max) { m_maximum = max; }
    void setValue(int value);
    void setSegmentWidth(int width) { m_segmentWidth = width; }
    void setSegmentSpacing(int spacing) { m_segmentSpacing = spacing; }
    void setShowEmpty(bool show) { m_showEmpty = show; }
    void setProgressColor(const QColor &color) { m_progressColor = color; }
    void setEmptyColor(const QColor &color) { m_emptyColor = color; }
    void setDirection(int direction) { m_direction = direction; }
    void setStartOffset(int offset) { m_startOffset = offset; }

    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    int value() const { return m_value; }
    // The number of blocks that fit and how many of them the value fills.
    int segmentCount() const;
    int filledCount() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_minimum = 0;
    int m_maximum = 100;
    int m_value = 0;
    int m_segmentWidth = 6;
    bool m_showEmpty = true;
    QColor m_progressColor;
    QColor m_emptyColor;
    int m_direction = LeftToRight;
    int m_startOffset = 0;
    int m_segmentSpacing = 4;
};

} // namespace KX
