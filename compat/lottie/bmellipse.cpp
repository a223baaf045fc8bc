/*
 * Turns an animated centre and size into an ellipse outline. Construction and each update end in
 * the same rebuild, so the outline follows the values last evaluated.
 */
#include "bmellipse.h"

#include "lottierenderer.h"

BMEllipse::BMEllipse(const QJsonObject &definition)
    : BMShape(Ellipse)
{
    parseCommon(definition);
    parseDirection(definition);
    m_position.construct(definition.value(QLatin1String("p")));
    m_size.construct(definition.value(QLatin1String("s")));
    buildPath();
}

void BMEllipse::buildPath()
{
    const QSizeF s = size();
    const QRectF rect(position() - QPointF(s.width() / 2.0, s.height() / 2.0), s);
    QPainterPath path;
    // From the top, clockwise on screen.
    path.moveTo(rect.center().x(), rect.top());
    // Qt counts angles counter-clockwise from three o'clock, so 90 is the top and a negative sweep
    // runs clockwise.
    path.arcTo(rect, 90.0, -360.0);
    path.closeSubpath();
    setOutline(path);
}

void BMEllipse::updateProperties(qreal frame)
{
    m_position.update(frame);
    m_size.update(frame);
    buildPath();
}

void BMEllipse::render(LottieRenderer &renderer) const
{
    renderer.render(*this);
}
