#pragma once

#include "clickablelabel.h"

#include <QColor>

namespace KX {

// A filled mark with rounded corners (an ellipse when a radius is below 1) under its text.
class RoundCornerMark : public ClickableLabel
{
    Q_OBJECT
public:
    RoundCornerMark(int xRadius, int yRadius, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_xRadius;
    int m_yRadius;
    QColor m_color;
};

} // namespace KX
