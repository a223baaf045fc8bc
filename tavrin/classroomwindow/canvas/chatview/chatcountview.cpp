#include "chatcountview.h"

#include "puengine.h"

#include <QPainter>

namespace KX {
namespace {

const QColor &fillColor()
{
    static const QColor color(PUEngine::getThemeColor(QStringLiteral("#E6FF4F4F")));
    return color;
}

const QColor &textColor()
{
    static const QColor color(PUEngine::getThemeColor(QStringLiteral("#FFFFFF")));
    return color;
}

} // namespace

ChatCountView::ChatCountView(QWidget *parent) : QWidget(parent)
{
    setFixedSize(26, 26);
    setAttribute(Qt::WA_TranslucentBackground);
}

void ChatCountView::increaseCount()
{
    ++m_count;
    update();
}

void ChatCountView::clearCount()
{
    m_count = 0;
    update();
}

QString ChatCountView::countText() const
{
    if (m_count <= 0)
        return QString();
    return QString::number(qMin(m_count, 99));
}

void ChatCountView::paintEvent(QPaintEvent *)
{
    const QString text = countText();
    if (text.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect badge(0, 0, 26, 26);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColor());
    painter.drawEllipse(badge);
    painter.setPen(textColor());
    painter.setFont(font());
    painter.drawText(badge, Qt::AlignCenter, text);
}

} // namespace KX
