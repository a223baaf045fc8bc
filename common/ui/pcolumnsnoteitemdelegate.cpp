/*
 * Draws one item of a column from what the index returns for each role, so colours and the picked
 * path are decided in the model. The background goes first, then the elided text, then the arrow
 * for a node with children.
 */
#include "pcolumnsnoteitemdelegate.h"

#include "pcolumnmodel.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

PColumnsNoteItemDelegate::PColumnsNoteItemDelegate(QObject *parent)
    : QAbstractItemDelegate(parent)
{
}

void PColumnsNoteItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    // For an item rect of 120 by 30 at the origin, the background is 108 wide from x 6, the text
    // 86 wide from x 10, and the arrow sits at x 95, y 8.
    const QRect itemRect = option.rect.adjusted(6, 0, -6, 0);
    const QRect textRect = itemRect.adjusted(4, 0, -18, 0);
    const QRect arrowRect(itemRect.right() - 18, itemRect.top() + (itemRect.height() - 14) / 2,
                          14, 14);

    // The view paints its items with a shared painter, so pen, brush and font are put back at the
    // end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(index.data(Qt::BackgroundRole).value<QColor>());
    painter->drawRoundedRect(itemRect, 4, 4, Qt::AbsoluteSize);

    painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
    const QFont font = index.data(Qt::FontRole).value<QFont>();
    // The font must be set before fontMetrics is read, or the text would be elided for another
    // size.
    painter->setFont(font);
    const QString text = painter->fontMetrics().elidedText(
        index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textRect.width());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);

    if (index.data(PColumnModel::HasChildrenRole).toInt() == 1) {
        const bool lit = index.data(PColumnModel::CheckedRole).toUInt() == 1
                         || index.data(PColumnModel::CheckedDescendantRole).toInt() == 1;
        const QPixmap arrow(lit ? QStringLiteral(":/Image/Common/arrow/btn_arrowright_pre@2x.png")
                                : QStringLiteral(":/Image/Common/arrow/icon_arrow_right@2x.png"));
        if (!arrow.isNull())
            painter->drawPixmap(arrowRect, arrow);
    }
    painter->restore();
}

QSize PColumnsNoteItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // This fixed size is what views get; the model's SizeHintRole is not consulted.
    return QSize(80, 30);
}
