#pragma once

#include <QModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

namespace KX {

class UserListItemModel;

// Paints the in-room user cells: texts, the role icon, state icons and dashes, the likes count.
class UserListItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit UserListItemDelegate(QObject *parent = nullptr);

    void setModel(UserListItemModel *model);
    QModelIndex hoverIndex() const { return hover_index_; }
    void setHoverIndex(const QModelIndex &index) { hover_index_ = index; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // The file a state cell paints, by column, state and hover; empty for columns without icon.
    static QString iconPath(int column, bool on, bool hover);

signals:
    void mouseLeaveIndex(QModelIndex index, QModelIndex old);

private:
    void drawText(QPainter *painter, const QStyleOptionViewItem &option, const QRect &rect, const QString &text,
                  const QFont &font, const QColor &color) const;
    void drawIcon(QPainter *painter, const QRect &cell, const QString &path) const;
    void drawDash(QPainter *painter, const QRect &cell) const;

    QPointer<UserListItemModel> model_;
    QPersistentModelIndex hover_index_;
};

} // namespace KX
