#include "supervisionlistdelegate.h"

#include "puengine.h"
#include "supervisionlistmodel.h"
#include "wyxlog.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace KX {

SupervisionListDelegate::SupervisionListDelegate(QAbstractItemModel *model, QWidget *view, QObject *parent)
    : QStyledItemDelegate(parent), m_view(view), m_model(model),
      m_placeholder(QStringLiteral(":/Image/Supervision/host_absent.png"))
{
}

QSize SupervisionListDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(kTileWidth, kTileHeight);
}

void SupervisionListDelegate::setImage(uint uid, uint roomId, const QImage &image)
{
    m_images.insert(qMakePair(roomId, uid), image);
}

QImage SupervisionListDelegate::image(uint uid, uint roomId) const { return m_images.value(qMakePair(roomId, uid)); }

void SupervisionListDelegate::removeRoomImage(uint uid, uint roomId)
{
    if (m_images.remove(qMakePair(roomId, uid)) == 0)
        LOG_INFO(QStringLiteral("SupervisionListDelegate::removeRoomImage: remove id failed"));
}

bool SupervisionListDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                          const QModelIndex &index)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseMove || type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
        || type == QEvent::MouseButtonDblClick) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (option.rect.contains(mouse->pos())) {
            const bool real = index.data(SupervisionListModel::RealCourseRole).toBool();
            if (type == QEvent::MouseMove) {
                if (m_hoverIndex != index)
                    emit mouseLeaveIndex(m_hoverIndex);
                if (m_view)
                    m_view->setCursor(real ? Qt::PointingHandCursor : Qt::ArrowCursor);
                m_hoverIndex = index;
            } else if (type == QEvent::MouseButtonPress && real) {
                emit indexClicked(index);
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

void SupervisionListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    painter->save();
    const QRect tile = option.rect;
    if (!index.data(SupervisionListModel::RealCourseRole).toBool()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(QStringLiteral("#333333")));
        painter->drawRect(tile);
    } else {
        const uint uid = index.data(SupervisionListModel::HostUidRole).toUInt();
        const uint roomId = index.data(SupervisionListModel::RoomIdRole).toUInt();
        const auto found = m_images.constFind(qMakePair(roomId, uid));
        if (found == m_images.constEnd() || found->isNull()) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(QStringLiteral("#4B4B4B")));
            painter->drawRect(tile);
            const QPoint at = tile.center() - QPoint(m_placeholder.width() / 2, m_placeholder.height() / 2);
            painter->drawPixmap(at, m_placeholder);
        } else {
            painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter->drawImage(tile, *found);
        }
        const QString name = index.data(SupervisionListModel::HostNameRole).toString();
        if (!name.isEmpty()) {
            const QRect nameRect(tile.topLeft() + QPoint(4, tile.height() - 22), QSize(88, 28));
            QFont font = QApplication::font();
            font.setPixelSize(14);
            painter->setFont(font);
            const QString shown = QFontMetrics(font).elidedText(name, Qt::ElideRight, 88);
            painter->setPen(QColor(PUEngine::getThemeColor(QStringLiteral("#6B6B6B"))));
            painter->drawText(nameRect.adjusted(0, 1, 1, 0), Qt::AlignLeft, shown);
            painter->setPen(Qt::white);
            painter->drawText(nameRect, Qt::AlignLeft, shown);
        }
        if (m_hoverIndex == index) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(PUEngine::getThemeColor(QStringLiteral("#32FFFFFF"))));
            painter->drawRect(tile);
        }
        if (m_currentIndex.isValid() && m_currentIndex == index) {
            QPen pen(QColor(PUEngine::getThemeColor(QStringLiteral("#03B5AD"))), 3, Qt::SolidLine, Qt::SquareCap,
                     Qt::BevelJoin);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(tile);
        }
    }
    painter->restore();
    // The base draws what the model has beyond the roles above; the tile shows its own states.
    QStyleOptionViewItem plain(option);
    plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    QStyledItemDelegate::paint(painter, plain, index);
    Q_UNUSED(m_model)
}

} // namespace KX
