/*
 * Holds two state brushes and the shape settings that paint() reads. A default-made style draws
 * nothing, as both brushes are transparent and the border width is 0. The setters only store, so a
 * change shows at the next paint.
 */
#pragma once

#include "pustatusbrush.h"

class QPainter;

// Background and border of a clickable widget, painted per state into the painter's viewport.
class PUStatusStyle
{
public:
    PUStatusStyle() = default;
    PUStatusStyle(const PUStatusBrush &border, const PUStatusBrush &background);

    PUStatusBrush &border() { return m_border; }
    PUStatusBrush &background() { return m_background; }
    const PUStatusBrush &border() const { return m_border; }
    const PUStatusBrush &background() const { return m_background; }

    void setPenStyle(int style) { m_penStyle = style; }
    int penStyle() const { return m_penStyle; }
    void setRadius(int radius) { m_radius = radius; }
    int radius() const { return m_radius; }
    void setBorderWidth(int width) { m_borderWidth = width; }
    int borderWidth() const { return m_borderWidth; }
    void setFullyRounded(bool on) { m_fullyRounded = on; }
    bool isFullyRounded() const { return m_fullyRounded; }

    void paint(QPainter *painter, int state) const;

private:
    PUStatusBrush m_border;
    PUStatusBrush m_background;
    // Kept as an int and cast to Qt::PenStyle in paint(), so it has to be one of that enum's
    // values.
    int m_penStyle = Qt::SolidLine;
    // Ignored while m_fullyRounded is set; the radius is then half the shorter side.
    int m_radius = 0;
    // Below 1 no border is drawn.
    int m_borderWidth = 0;
    bool m_fullyRounded = false;
};
