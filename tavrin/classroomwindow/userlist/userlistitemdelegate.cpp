/*
 * Paints each cell from the user record behind it, because the model's display text is only a uid.
 * paint fetches the record through the model, picks the column's look and leaves the drawing to
 * the text, icon and dash helpers. editorEvent tracks the hovered cell in hover_index_, which
 * paint reads to choose the hover icons. setModel must be called first: without a model the cells
 * stay blank and hover is not tracked.
 */
#include "userlistitemdelegate.h"

#include "puengine.h"
#include "pusermanager.h"
#include "userlistitemmodel.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace KX {

namespace {
const int kIcon = 20;

QColor dashColor()
{
    // Looked up once and kept for the whole run, unlike the text colours, which paint asks for
    // each time.
    static const QColor color(PUEngine::getThemeColor(QStringLiteral("#BDBDBD")));
    return color;
}

// Renders at the base icon size, then scales to device pixels. Size 14 on a screen with ratio 2
// becomes a 28x28 pixmap that, with its ratio set, still counts as 14 wide. A missing image gives
// a null pixmap, which the callers skip.
QPixmap renderSvg(const QString &path, int size)
{
    const QImage image = PUEngine::getSvgImage(path, QSize(kIcon, kIcon), 1);
    if (image.isNull())
        return QPixmap();
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap pixmap = QPixmap::fromImage(image).scaled(QSize(size, size) * ratio, Qt::IgnoreAspectRatio,
                                                      Qt::SmoothTransformation);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}
} // namespace

UserListItemDelegate::UserListItemDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void UserListItemDelegate::setModel(UserListItemModel *model) { model_ = model; }

// MicColumn, off and hovered, gives btn_userlist_mic_unauthorized_hover.svg. The move-out icon
// ignores the on flag, and likes use "_none" for the off state in a different folder.
QString UserListItemDelegate::iconPath(int column, bool on, bool hover)
{
    QString name;
    switch (column) {
    case UserListItemModel::StageColumn: name = QStringLiteral("onstage"); break;
    case UserListItemModel::AuthColumn: name = QStringLiteral("authorization"); break;
    case UserListItemModel::MicColumn: name = QStringLiteral("mic"); break;
    case UserListItemModel::SpeakColumn: name = QStringLiteral("facetime"); break;
    case UserListItemModel::ChatColumn: name = QStringLiteral("prohibited"); break;
    case UserListItemModel::MoveOutColumn:
        return hover ? QStringLiteral(":/image_svg/btn_userlist_remove_hover.svg")
                     : QStringLiteral(":/image_svg/btn_userlist_remove_normal.svg");
    case UserListItemModel::LikesColumn:
        return QStringLiteral(":/image_svg_invariable/btn_userlist_likes%1_%2.svg")
            .arg(on ? QString() : QStringLiteral("_none"), hover ? QStringLiteral("hover") : QStringLiteral("normal"));
    default: return QString();
    }
    return QStringLiteral(":/image_svg/btn_userlist_%1%2_%3.svg")
        .arg(name, on ? QString() : QStringLiteral("_unauthorized"),
             hover ? QStringLiteral("hover") : QStringLiteral("normal"));
}

void UserListItemDelegate::drawText(QPainter *painter, const QStyleOptionViewItem &option, const QRect &rect,
                                    const QString &text, const QFont &font, const QColor &color) const
{
    QStyleOptionViewItem opt(option);
    opt.font = font;
    opt.palette.setColor(QPalette::Text, color);
    opt.palette.setColor(QPalette::HighlightedText, color);
    opt.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    painter->save();
    painter->setFont(font);
    painter->setPen(color);
    // Measured with the font the painter was just given, so the cut is exact; text too wide for
    // the rect ends in an ellipsis instead of running into the next column.
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width());
    painter->drawText(rect, int(Qt::AlignLeft | Qt::AlignVCenter), shown);
    painter->restore();
}

void UserListItemDelegate::drawIcon(QPainter *painter, const QRect &cell, const QString &path) const
{
    const QPixmap pixmap = renderSvg(path, kIcon);
    if (pixmap.isNull())
        return;
    // Centres the icon: in a 60x40 cell it starts 20 from the left and 10 from the top.
    const QRect target(cell.left() + (cell.width() - kIcon) / 2, cell.top() + (cell.height() - kIcon) / 2, kIcon, kIcon);
    painter->drawPixmap(target, pixmap);
}

void UserListItemDelegate::drawDash(QPainter *painter, const QRect &cell) const
{
    painter->save();
    painter->setPen(QPen(dashColor(), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const QPoint from(cell.left() + (cell.width() - 16) / 2, cell.top() + (cell.height() - 2) / 2);
    painter->drawLine(from, from + QPoint(16, 0));
    painter->restore();
}

void UserListItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    MultiSdk::UserInfo row;
    // The record is a copy found by uid, so the rest of the method does not depend on the model's
    // list.
    if (!model_ || !model_->rowRecord(index, &row))
        return;
    const QRect cell = option.rect;
    // A model reset invalidates persistent indexes, and the user model resets on each data change,
    // so the hover look is gone until the mouse moves over a clickable cell again.
    const bool hover = hover_index_.isValid() && QModelIndex(hover_index_) == index;
    const QFont rowFont = index.data(Qt::FontRole).value<QFont>();
    const bool assistant = row.identity == MultiSdk::identity_assistant;
    const bool onStage = (row.state_bits & MultiSdk::stage) != 0;
    const QColor textColor(PUEngine::getThemeColor(QStringLiteral("#2E3D4B")));
    const QRect narrowed = cell.adjusted(12, 0, 0, 0);
    const int column = index.column();
    switch (column) {
    case UserListItemModel::GroupColumn:
        drawText(painter, option, narrowed, assistant ? QStringLiteral("--") : QString::fromStdString(row.group_name),
                 option.font, textColor);
        break;
    case UserListItemModel::NickColumn: {
        const QString nick = QString::fromStdString(row.nick_name);
        drawText(painter, option, narrowed, nick, rowFont, textColor);
        if (assistant) {
            // The icon follows the name: text starts at 12, so a name 50 wide ends at 62 and the
            // icon is drawn at 68, a gap of 6.
            const int textWidth = QFontMetrics(rowFont).boundingRect(narrowed, int(Qt::AlignLeft | Qt::AlignVCenter), nick).width();
            const QPixmap icon = renderSvg(QStringLiteral(":/image_svg/icon_admin_normal.svg"), 14);
            if (!icon.isNull())
                painter->drawPixmap(QRect(cell.left() + textWidth + 18, cell.top() + (cell.height() - 14) / 2, 14, 14), icon);
        }
        break;
    }
    case UserListItemModel::StageColumn:
        drawIcon(painter, cell, iconPath(column, onStage, hover));
        break;
    case UserListItemModel::AuthColumn:
    case UserListItemModel::MicColumn: {
        // Authorization and microphone apply only on stage. The model's isItemClickable uses the
        // same test, so a dash here is also a cell that does not react; keep the two in step.
        if (!onStage) {
            drawDash(painter, cell);
            break;
        }
        const uint bit = column == UserListItemModel::AuthColumn ? MultiSdk::auth : MultiSdk::mic;
        drawIcon(painter, cell, iconPath(column, (row.state_bits & bit) != 0, hover));
        break;
    }
    case UserListItemModel::SpeakColumn:
        drawIcon(painter, cell, iconPath(column, (row.state_bits & MultiSdk::big_head) != 0, hover));
        break;
    case UserListItemModel::LikesColumn: {
        if (assistant) {
            drawDash(painter, cell);
            break;
        }
        // The likes count is not part of the row record, so it is read from the user manager at
        // each paint. An unknown user counts as 0.
        const auto user = PUserManager::getInstance()->getUser(row.uid);
        const int count = user ? user->getPraiseCount() : 0;
        const QColor countColor(PUEngine::getThemeColor(count < 1 ? QStringLiteral("#999999") : QStringLiteral("#FFA900")));
        // One like is enough to change both the number's colour and the icon.
        const QPixmap icon = renderSvg(iconPath(column, count >= 1, hover), kIcon);
        if (!icon.isNull())
            painter->drawPixmap(QRect(cell.x() + 30, cell.y() + (cell.height() - kIcon) / 2, kIcon, kIcon), icon);
        // The icon covers 30 to 50 from the cell's left edge, so the number at 54 leaves a gap of
        // 4.
        drawText(painter, option, QRect(QPoint(cell.left() + 54, cell.top()), cell.bottomRight()), QString::number(count),
                 option.font, countColor);
        break;
    }
    case UserListItemModel::ChatColumn:
        // Assistants get a dash here, for likes and for move-out, matching the columns
        // isItemClickable refuses for them.
        if (assistant)
            drawDash(painter, cell);
        else
            drawIcon(painter, cell, iconPath(column, (row.state_bits & MultiSdk::chat) != 0, hover));
        break;
    case UserListItemModel::MoveOutColumn:
        if (assistant)
            drawDash(painter, cell);
        else
            drawIcon(painter, cell, iconPath(column, true, hover));
        break;
    default: QStyledItemDelegate::paint(painter, option, index); break;
    }
}

QSize UserListItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    MultiSdk::UserInfo row;
    if (index.column() == UserListItemModel::NickColumn && model_ && model_->rowRecord(index, &row)) {
        const QString nick = QString::fromStdString(row.nick_name);
        const QFont rowFont = index.data(Qt::FontRole).value<QFont>();
        // Room for the 12 of padding, the gap of 6 and the role icon of 14, with some to spare. A
        // four-letter name 30 wide gives 30 + 4 + 44 = 78.
        size.setWidth(QFontMetrics(rowFont).boundingRect(nick).width() + nick.size() + 44);
    }
    return size;
}

bool UserListItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    // Hover moves only onto clickable cells. Passing over any other cell leaves the old index in
    // place, and setHoverIndex is the way to clear it from outside.
    if (event->type() == QEvent::MouseMove && model_ && model_->isItemClickable(index)
        && QModelIndex(hover_index_) != index) {
        // Copied before the overwrite, since the signal needs both cells. It may be invalid, on
        // the first hover or after a reset.
        const QModelIndex old = hover_index_;
        hover_index_ = index;
        // Emitted after the update, so a receiver that repaints both cells gets the new hover
        // state.
        emit mouseLeaveIndex(index, old);
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace KX
