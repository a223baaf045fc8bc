/*
 * Keeps the uncut text and cuts it anew on each setter call, so a larger width or smaller font
 * brings hidden words back.
 */
#include "elidedtextlabel.h"

#include <QFontMetrics>

namespace KX {

ElidedTextLabel::ElidedTextLabel(QWidget *parent) : QLabel(parent) {}

void ElidedTextLabel::setFullText(const QString &text)
{
    m_fullText = text;
    refresh();
}

void ElidedTextLabel::setMaxWidth(int width)
{
    m_maxWidth = width;
    refresh();
}

void ElidedTextLabel::setFontPixelSize(int size)
{
    m_fontPixelSize = size;
    refresh();
}

void ElidedTextLabel::refresh()
{
    QFont f = font();
    f.setPixelSize(m_fontPixelSize);
    setFont(f);
    // A width of 0 or less counts as not set and falls back to 484 pixels.
    const int width = m_maxWidth > 0 ? m_maxWidth : 484;
    setText(QFontMetrics(f).elidedText(m_fullText, Qt::ElideRight, width));
}

} // namespace KX
