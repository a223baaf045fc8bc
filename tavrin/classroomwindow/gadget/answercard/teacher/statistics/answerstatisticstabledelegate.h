/*
 * Declares the delegate, whose hovered cell is shared with the table view: the delegate sets it on
 * mouse moves, and the view clears it when the pointer is over no cell. That cell is an index of
 * the proxy, not of the source model.
 */
#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>

namespace KX {

// Paints the stage-speak icon of the detail table and tracks the cell under the pointer.
class AnswerStatisticsTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    AnswerStatisticsTableDelegate(QSortFilterProxyModel *proxy, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    QModelIndex hoveredIndex() const { return hovered_; }
    void setHoveredIndex(const QModelIndex &index) { hovered_ = index; }

signals:
    void mouseLeaveIndex(QModelIndex index, QModelIndex old);

private:
    QPointer<QSortFilterProxyModel> proxy_;
    // Persistent, so that it turns invalid on a model reset instead of pointing at a stale row.
    QPersistentModelIndex hovered_;
};

} // namespace KX
