#pragma once

#include <QStyledItemDelegate>

namespace KX {

class PraiseRankingSortProxy;

// Paints the medal column; every other cell is the base delegate's.
class PraiseRankingTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    PraiseRankingTableDelegate(PraiseRankingSortProxy *proxy, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The picture of a medal, empty for none.
    static QString medalImage(int medal);

private:
    PraiseRankingSortProxy *m_proxy;
};

} // namespace KX
