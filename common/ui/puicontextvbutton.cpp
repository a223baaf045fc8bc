/*
 * Paints an icon above a line of text, both placed in proportion to the widget's size. The base
 * class draws the background from the style set in the constructor, then the icon is drawn for the
 * current state; the text keeps one colour in every state.
 */
#include "puicontextvbutton.h"

#include <QPainter>

PUIconTextVButton::PUIconTextVButton(QWidget *parent, Qt::WindowFlags f) : PUClickedWidget(parent, f)
{
    m_textFont.setPixelSize(12);
    const PUStatusColor background(QStringLiteral("transparent"), QStringLiteral("#EEEEEE"),
                                   QStringLiteral("#DDDDDD"), QStringLiteral("transparent"));
    PUStatusStyle style(PUStatusBrush(), PUStatusBrush(background, background));
    style.setRadius(6);
    style.setBorderWidth(0);
    setStatusStyle(style);
}

void PUIconTextVButton::setIconPath(const QString &path)
{
    m_icon.setPath(path);
    update();
}

void PUIconTextVButton::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    update();
}

void PUIconTextVButton::setTextFont(const QFont &font)
{
    if (m_textFont == font)
        return;
    m_textFont = font;
    update();
}

QRect PUIconTextVButton::iconRect() const
{
    const int w = width(), h = height();
    // Proportions refer to a 94 by 94 button: there the icon is 40 by 40 at (27, 17). Multiplying
    // before dividing keeps the integer result from dropping to 0.
    const int top = h * 17 / 94;
    const int iw = w * 40 / 94, ih = h * 40 / 94;
    return QRect((w - iw) / 2, top, iw, ih);
}

QRect PUIconTextVButton::textRect() const
{
    const QRect icon = iconRect();
    const int top = icon.top();
    // Begins a little below the icon: at 94 by 94, 40 * 1.08 + 17 gives 60, with a height of 20.
    const int t = static_cast<int>(icon.height() * 1.08 + top);
    return QRect(0, t, width(), height() - 2 * top - icon.height());
}

void PUIconTextVButton::paintEvent(QPaintEvent *event)
{
    PUClickedWidget::paintEvent(event);
    QPainter painter(this);
    m_icon.paint(&painter, iconRect(), state());
    painter.setFont(m_textFont);
    painter.setPen(QColor(QStringLiteral("#333333")));
    painter.drawText(textRect(), Qt::AlignHCenter | Qt::AlignBottom, m_text);
}
