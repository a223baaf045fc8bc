/*
 * Draws the table cells, adds an SVG icon in the speak column and remembers which cell the pointer
 * is over. Mouse moves reach editorEvent() through the view; it announces a change of cell and
 * then stores it. The next paint() compares its index with the stored one to pick the hover or the
 * normal icon, and asks the user object for its current state.
 */
#include "answerstatisticstabledelegate.h"

#include "answerstatisticstablemodel.h"
#include "puser.h"
#include "pusermanager.h"

#include <QEvent>
#include <QPainter>
#include <QSvgRenderer>

namespace KX {

AnswerStatisticsTableDelegate::AnswerStatisticsTableDelegate(QSortFilterProxyModel *proxy, QObject *parent)
    : QStyledItemDelegate(parent), proxy_(proxy)
{
}

void AnswerStatisticsTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    // Without a proxy, a source model and a source row there is no uid to look up, so the cell is
    // drawn as a plain one.
    if (index.column() != AnswerStatisticsTableModel::SpeakColumn || !proxy_ || !proxy_->sourceModel()
        || !proxy_->mapToSource(index).isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell's own background and line first; it has no text.
    QStyledItemDelegate::paint(painter, option, index);
    const uint uid = index.data(AnswerStatisticsTableModel::UidRole).toUInt();
    const bool hovered = index == QModelIndex(hovered_);
    const PUserManager::UserPtr user = PUserManager::getInstance()->getUser(uid);
    QString path;
    // A uid without a user object gets the same icon as a user who is not a big head.
    if (user && user->isBigHead())
        path = hovered ? QStringLiteral(":/image_svg/btn_userlist_facetime_hover.svg")
                       : QStringLiteral(":/image_svg/btn_userlist_facetime_normal.svg");
    else
        path = hovered ? QStringLiteral(":/image_svg/btn_userlist_facetime_unauthorized_hover.svg")
                       : QStringLiteral(":/image_svg/btn_userlist_facetime_unauthorized_normal.svg");
    const QSize size(20, 20);
    // In a cell of 88 by 30 at the origin the centre is (43, 14), so the icon starts at (34, 5)
    // and has equal margins.
    const QRect target(option.rect.center() - QPoint(size.width() / 2 - 1, size.height() / 2 - 1), size);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    QSvgRenderer(path).render(painter, target);
    painter->restore();
}

bool AnswerStatisticsTableDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                                const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() == QEvent::MouseMove) {
        const QModelIndex old = hovered_;
        // Moves inside one cell stay silent. The signal goes out before hovered_ changes, so a
        // receiver has to schedule its repaint, as the table view does with update().
        if (index != old)
            emit mouseLeaveIndex(index, old);
        hovered_ = index;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace KX
