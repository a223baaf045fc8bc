#pragma once

#include "customprogressbar.h"

namespace KX {

// The segmented level bar with rounded blocks, the first one a pixel in from the edge.
class CustomRoundedProgressBar : public CustomProgressBar
{
    Q_OBJECT
public:
    explicit CustomRoundedProgressBar(QWidget *parent = nullptr);

    void drawSegment(QPainter *painter, const QRect &rect, const QColor &color) override;

    void setRadius(qreal radius) { m_radius = radius; }
    qreal radius() const { return m_radius; }

private:
    qreal m_radius = 3.0;
};

} // namespace KX
