/*
 * Reads stroke settings from JSON and builds a QPen from their current values. Colour, opacity,
 * width and dashes are animated and must be advanced by updateProperties before pen() is asked for
 * a frame; cap, join and miter limit are fixed at construction.
 */
#include "bmstroke.h"

#include "lottierenderer.h"

BMStroke::BMStroke(const QJsonObject &definition)
    : BMBase(Stroke)
{
    parseCommon(definition);
    m_color.construct(definition.value(QLatin1String("c")));
    m_opacity.construct(definition.value(QLatin1String("o")));
    m_width.construct(definition.value(QLatin1String("w")));
    // A missing cap style reads as 1, which like any unlisted number ends up flat; joins below
    // fall back to miter the same way.
    switch (definition.value(QLatin1String("lc")).toInt(1)) {
    case 2:
        m_capStyle = Qt::RoundCap;
        break;
    case 3:
        m_capStyle = Qt::SquareCap;
        break;
    default:
        m_capStyle = Qt::FlatCap;
    }
    switch (definition.value(QLatin1String("lj")).toInt(1)) {
    case 2:
        m_joinStyle = Qt::RoundJoin;
        break;
    case 3:
        m_joinStyle = Qt::BevelJoin;
        break;
    default:
        m_joinStyle = Qt::MiterJoin;
    }
    m_miterLimit = definition.value(QLatin1String("ml")).toDouble(4.0);
    const QJsonArray dashes = definition.value(QLatin1String("d")).toArray();
    for (const QJsonValue &item : dashes) {
        const QJsonObject dash = item.toObject();
        const QString kind = dash.value(QLatin1String("n")).toString();
        // The offset entry is kept apart; other kinds are lengths, whose order in the array is the
        // order of the pattern.
        if (kind == QLatin1String("o")) {
            m_dashOffset.construct(dash.value(QLatin1String("v")));
        } else {
            BMProperty<qreal> length;
            length.construct(dash.value(QLatin1String("v")));
            m_dashes.append(length);
        }
    }
}

QColor BMStroke::color() const
{
    const QVector4D c = m_color.value();
    // Channels are clamped because fromRgbF accepts only 0 to 1. The colour's own alpha is
    // multiplied by the opacity: 0.5 at 50 percent gives 0.25.
    return QColor::fromRgbF(qBound(0.0, qreal(c.x()), 1.0), qBound(0.0, qreal(c.y()), 1.0),
                            qBound(0.0, qreal(c.z()), 1.0),
                            qBound(0.0, qreal(c.w()) * m_opacity.value() / 100.0, 1.0));
}

QPen BMStroke::pen() const
{
    // Width 0 would be a one-pixel cosmetic pen in Qt; here it means no outline.
    if (width() <= 0.0)
        return QPen(Qt::NoPen);
    QPen pen(color(), width(), Qt::SolidLine, m_capStyle, m_joinStyle);
    pen.setMiterLimit(m_miterLimit);
    if (!m_dashes.isEmpty()) {
        QVector<qreal> pattern;
        // QPen measures dashes in pen widths, so a length of 10 on a width of 4 becomes 2.5. The
        // small minimum keeps zero lengths from reaching the pen.
        for (const BMProperty<qreal> &length : m_dashes)
            pattern.append(qMax(0.001, length.value() / width()));
        // QPen needs an even number of entries, so a lone dash length also serves as its gap.
        if (pattern.size() % 2)
            pattern.append(pattern.last());
        pen.setDashPattern(pattern);
        // The offset is in pen widths too, hence the same division.
        pen.setDashOffset(m_dashOffset.value() / width());
    }
    return pen;
}

void BMStroke::updateProperties(qreal frame)
{
    m_color.update(frame);
    m_opacity.update(frame);
    m_width.update(frame);
    for (BMProperty<qreal> &length : m_dashes)
        length.update(frame);
    m_dashOffset.update(frame);
}

void BMStroke::render(LottieRenderer &renderer) const
{
    renderer.render(*this);
}
