/*
 * Paints a cell by picking colour and font from the model or, failing that, the style option, then
 * shortening the text until it fits.
 */
#include "ptableitemdelegate.h"

#include <QPainter>

PTableItemDelegate::PTableItemDelegate(QObject *parent) : QItemDelegate(parent) {}

QString PTableItemDelegate::fittedText(QPainter *painter, const QRect &rect, int alignment,
                                       const QString &text)
{
    if (painter->boundingRect(rect, alignment, text).width() <= rect.width())
        return text;
    const QString ellipsis = QStringLiteral("...");
    QString prefix = text;
    // Drops one character at a time and measures again with the dots included, so the first fit is
    // the longest. The cost grows with the length cut off.
    while (!prefix.isEmpty()) {
        prefix.chop(1);
        if (painter->boundingRect(rect, alignment, prefix + ellipsis).width() <= rect.width())
            return prefix + ellipsis;
    }
    return ellipsis;
}

void PTableItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    // The margin narrows the space for the text: a 100 px cell with margin 8 leaves 92.
    const QRect textRect = option.rect.adjusted(m_leftMargin, 0, 0, 0);
    QColor colour = index.data(Qt::ForegroundRole).value<QColor>();
    if (!colour.isValid())
        colour = option.palette.color(QPalette::Text);
    const QVariant font = index.data(Qt::FontRole);

    painter->save();
    painter->setPen(colour);
    // The font must be set before fittedText runs, which measures with the painter's current font.
    painter->setFont(font.isValid() ? font.value<QFont>() : option.font);
    const QString text =
        fittedText(painter, textRect, m_alignment, index.data(Qt::DisplayRole).toString());
    painter->drawText(textRect, m_alignment, text);
    painter->restore();
}
