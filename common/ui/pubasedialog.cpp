/*
 * Paints an attached widget according to its state. The owner attaches it with setWidget and
 * reports hover and press changes; state turns these flags into a number, which selects the image
 * in backgroundBrush, and paint draws the shape between two hooks. Subclasses can override the
 * state, brush, border and hooks.
 */
#include "pubasedialog.h"

#include "puengine.h"

#include <QPainter>

PUBaseDialog::PUBaseDialog()
    : m_backgroundColor(PUEngine::getThemeColor(QStringLiteral("#FFFFFF")))
{
    m_border.radius = 15;
    m_border.color = QColor(PUEngine::getThemeColor(QStringLiteral("#000000")));
}

PUBaseDialog::~PUBaseDialog() = default;

int PUBaseDialog::state()
{
    // The order sets the priority: a disabled widget gives 3 even while pressed and hovered, and a
    // pressed one gives 2 even while hovered.
    if (m_widget && !m_widget->isEnabled())
        return 3;
    if (m_pressed)
        return 2;
    if (m_hovered)
        return 1;
    return 0;
}

void PUBaseDialog::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    // Stored before state() is called below, so the image check sees the new state.
    m_hovered = hovered;
    // States without their own image look the same: no repaint for them.
    if (m_widget && !m_images.value(state()).isEmpty())
        m_widget->update();
    if (m_widget && m_handCursor)
        m_widget->setCursor(hovered ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void PUBaseDialog::setStatusImages(const QString &normal, const QString &hover,
                                   const QString &pressed, const QString &disabled)
{
    m_images = PUStatusImageObject(normal, hover, pressed, disabled);
}

void PUBaseDialog::setImage(const QString &path) { setStatusImages(path, QString(), QString(), QString()); }

void PUBaseDialog::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    // Images win over the colour in backgroundBrush, so they must be emptied for the colour to
    // show.
    m_images = PUStatusImageObject();
}

QBrush PUBaseDialog::backgroundBrush(const QRect &rect)
{
    const QImage image = m_images.image(state(), rect.size(), 0);
    if (image.isNull())
        return QBrush(m_backgroundColor);
    return QBrush(image);
}

void PUBaseDialog::paint()
{
    if (!m_widget)
        return;
    // Qt allows painting on a widget only during its paint event, so paint must be called from
    // there.
    QPainter painter(m_widget);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                           | QPainter::SmoothPixmapTransform);
    // Runs before the brush and pen are set, so changes the hook makes to those two do not last;
    // what afterPaint draws lies on top of the shape.
    beforePaint(&painter);
    const QRect rect(0, 0, m_widget->width(), m_widget->height());
    painter.setBrush(backgroundBrush(rect));
    const PUBorder b = border();
    QPen pen(b.color);
    pen.setStyle(static_cast<Qt::PenStyle>(b.style));
    pen.setWidth(b.width);
    painter.setPen(pen);
    if (b.radius < 1)
        painter.drawRect(rect);
    else
        painter.drawRoundedRect(rect, b.radius, b.radius);
    afterPaint(&painter);
}
