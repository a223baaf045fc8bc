#pragma once

#include <QAbstractItemDelegate>

// Paints a column browser item from the model's roles alone: a rounded background, the text
// and, for a node with children, an arrow that lights up on the picked path.
class PColumnsNoteItemDelegate : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    explicit PColumnsNoteItemDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
