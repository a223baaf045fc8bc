#pragma once

#include <QColor>
#include <QGraphicsEffect>

namespace KX {

// Paints a blurred, tinted shadow around the widget it is set on.
class CustomAroundShadowEffect : public QGraphicsEffect
{
    Q_OBJECT
    Q_PROPERTY(double _distance READ distance WRITE setDistance)
    Q_PROPERTY(double _blurRadius READ blurRadius WRITE setBlurRadius)
public:
    explicit CustomAroundShadowEffect(QObject *parent = nullptr);

    double distance() const { return m_distance; }
    void setDistance(double distance);
    double blurRadius() const { return m_blurRadius; }
    void setBlurRadius(double radius);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    int offsetX() const { return m_offsetX; }
    int offsetY() const { return m_offsetY; }
    void setOffset(int x, int y);

    QRectF boundingRectFor(const QRectF &rect) const override;
    // Callers change several members and then announce the new extent once.
    using QGraphicsEffect::updateBoundingRect;

protected:
    void draw(QPainter *painter) override;

private:
    double m_distance = 4.0;
    double m_blurRadius = 10.0;
    QColor m_color = QColor(0, 0, 0, 80);
    int m_offsetX = 0;
    int m_offsetY = 0;
};

} // namespace KX
