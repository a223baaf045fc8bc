/*
 * Translates colour texts through the theme once, at construction, and turns them into QColor on
 * each request; a later theme change does not reach the stored texts.
 */
#include "pustatuscolor.h"

#include "puengine.h"

PUStatusColor::PUStatusColor()
{
    for (auto &c : m_colors)
        c = QStringLiteral("transparent");
}

PUStatusColor::PUStatusColor(const QString &color)
{
    const QString themed = PUEngine::getThemeColor(color);
    for (auto &c : m_colors)
        c = themed;
}

PUStatusColor::PUStatusColor(const QString &normal, const QString &hover, const QString &pressed,
                             const QString &disabled)
{
    m_colors[0] = PUEngine::getThemeColor(normal);
    const QString rest[3] = {hover, pressed, disabled};
    for (int i = 0; i < 3; ++i)
        m_colors[i + 1] = rest[i].isEmpty() ? m_colors[0] : PUEngine::getThemeColor(rest[i]);
}

QString PUStatusColor::text(int state) const
{
    // A state outside 0 to 3 reads as normal: text(7) gives m_colors[0].
    return (state < 0 || state > 3) ? m_colors[0] : m_colors[state];
}

QColor PUStatusColor::color(int state) const { return QColor(text(state)); }

// Stores the text as given, with no theme translation; a state outside 0 to 3 changes nothing.
void PUStatusColor::setText(int state, const QString &color)
{
    if (state >= 0 && state <= 3)
        m_colors[state] = color;
}
