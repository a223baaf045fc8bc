/*
 * Draws the medal pictures of the ranking table and leaves the other columns to the base delegate.
 * The view hands over proxy indexes, so paint() maps each one to the source model, reads the medal
 * number there and turns it into a picture path with medalImage().
 */
#include "praiserankingtabledelegate.h"

#include "praiserankingsortproxy.h"
#include "praiserankingtablemodel.h"

#include <QPainter>
#include <QPixmap>

namespace KX {

namespace {
constexpr int kMedalSide = 40;
}

PraiseRankingTableDelegate::PraiseRankingTableDelegate(PraiseRankingSortProxy *proxy, QObject *parent)
    : QStyledItemDelegate(parent), m_proxy(proxy)
{
}

QString PraiseRankingTableDelegate::medalImage(int medal)
{
    switch (medal) {
    case 0: return QStringLiteral(":/Image/PraiseRanking/icon_first.png");
    case 1: return QStringLiteral(":/Image/PraiseRanking/icon_second.png");
    case 2: return QStringLiteral(":/Image/PraiseRanking/icon_third.png");
    default: return QString();
    }
}

void PraiseRankingTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    if (index.column() != PraiseRankingTableModel::MedalColumn || !m_proxy) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QModelIndex source = m_proxy->mapToSource(index);
    if (!source.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // A row without a medal carries -1, for which medalImage() gives an empty string; the cell
    // then stays blank, without even the base painting.
    const QString path = medalImage(source.data(PraiseRankingTableModel::MedalRole).toInt());
    if (path.isEmpty())
        return;
    const QPixmap medal(path);
    // In a cell 80 wide and 60 high the centred square leaves 20 at each side and 10 above and
    // below.
    QRect target(0, 0, kMedalSide, kMedalSide);
    target.moveCenter(option.rect.center());
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(target, medal);
    painter->restore();
}

} // namespace KX
