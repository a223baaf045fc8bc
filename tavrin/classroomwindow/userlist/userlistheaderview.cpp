/*
 * Adds a filter icon to section 0 of a horizontal header and turns a left click there into
 * filterClicked. Mouse moves keep hovered_section_ current and ask for repaints; painting then
 * picks the icon from that field and from two custom header roles of the model.
 */
#include "userlistheaderview.h"

#include "puengine.h"
#include "systemdpiscale.h"
#include "userlistitemmodel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace KX {

UserListHeaderView::UserListHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    // Without tracking, Qt sends move events only while a button is held, and hover would not
    // follow the mouse.
    setMouseTracking(true);
}

// A filtered list with the mouse over section 0 gives filter_has_hover.png; an unfiltered one
// without hover gives filter_no_nor.png.
QString UserListHeaderView::filterIconPath() const
{
    if (!model() || !model()->headerData(0, Qt::Horizontal, UserListItemModel::OperableRole).toBool())
        return QString();
    const bool has = model()->headerData(0, Qt::Horizontal, UserListItemModel::GroupFilteredRole).toBool();
    return QStringLiteral(":/Image/UserList/filter_%1_%2.png")
        .arg(has ? QStringLiteral("has") : QStringLiteral("no"),
             hovered_section_ == 0 ? QStringLiteral("hover") : QStringLiteral("nor"));
}

bool UserListHeaderView::event(QEvent *e)
{
    if ((e->type() == QEvent::Leave || e->type() == QEvent::HoverLeave) && hovered_section_ >= 0) {
        const int old = hovered_section_;
        // Cleared before the repaint is requested, so the section is drawn without hover.
        hovered_section_ = -1;
        updateSection(old);
    }
    return QHeaderView::event(e);
}

void UserListHeaderView::mouseMoveEvent(QMouseEvent *e)
{
    // This is -1 outside the sections; the section left behind is still repainted below.
    const int section = logicalIndexAt(e->pos());
    if (section != hovered_section_) {
        const int old = hovered_section_;
        hovered_section_ = section;
        if (old >= 0)
            updateSection(old);
    }
    if (hovered_section_ >= 0)
        updateSection(hovered_section_);
    QHeaderView::mouseMoveEvent(e);
}

void UserListHeaderView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && logicalIndexAt(e->pos()) == 0)
        emit filterClicked(0);
    QHeaderView::mouseReleaseEvent(e);
}

void UserListHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // Keeps painter changes made by the base class away from the icon drawing.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (logicalIndex != 0)
        return;
    const QString path = filterIconPath();
    if (path.isEmpty())
        return;
    const QPixmap pixmap = PUEngine::getPixmap(path, QSize(14, 14));
    const QString text = model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString();
    const QRect textRect = painter->boundingRect(rect, int(Qt::AlignVCenter | Qt::AlignLeft), text);
    // Places the icon near the end of the title. A text width of 90 at scale 1.5 gives 60, less 6,
    // so 54 from the left edge.
    const int x = int(rect.left() + textRect.width() / SystemDpiScale() - 6);
    const QRect target(x, rect.top(), int(pixmap.width() / pixmap.devicePixelRatio()), rect.height());
    style()->drawItemPixmap(painter, target, int(Qt::AlignVCenter | Qt::AlignLeft), pixmap);
}

} // namespace KX
