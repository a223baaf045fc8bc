#pragma once

#include "puborder.h"
#include "pustatusimageobject.h"

#include <QBrush>
#include <QColor>
#include <QPointer>
#include <QWidget>

class QPainter;

// Mix-in that paints a widget from its state: a rounded rectangle filled with the state's
// image or the background colour, with an optional border.
class PUBaseDialog
{
public:
    PUBaseDialog();
    virtual ~PUBaseDialog();

    // 0 normal, 1 hover, 2 pressed, 3 disabled.
    virtual int state();
    virtual void beforePaint(QPainter *painter) { Q_UNUSED(painter) }
    virtual void afterPaint(QPainter *painter) { Q_UNUSED(painter) }
    virtual QBrush backgroundBrush(const QRect &rect);
    virtual PUBorder border() { return m_border; }

    void setWidget(QWidget *widget) { m_widget = widget; }
    void setHovered(bool hovered);
    bool isHovered() const { return m_hovered; }
    void setPressed(bool pressed) { m_pressed = pressed; }
    bool isPressed() const { return m_pressed; }
    void setHandCursor(bool on) { m_handCursor = on; }
    void setStatusImages(const QString &normal, const QString &hover, const QString &pressed,
                         const QString &disabled);
    // One image for every state.
    void setImage(const QString &path);
    // The colour replaces any images.
    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBorder(const PUBorder &border) { m_border = border; }
    void setRadius(int radius) { m_border.radius = radius; }

    void paint();

private:
    bool m_pressed = false;
    bool m_hovered = false;
    bool m_handCursor = false;
    QPointer<QWidget> m_widget;
    PUStatusImageObject m_images;
    PUBorder m_border;
    QColor m_backgroundColor;
};
