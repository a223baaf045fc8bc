/*
 * Paints one tile per index and keeps the pictures it paints. Pictures come in through setImage
 * under their room and host, and paint looks them up by the room and host the model reports for
 * the index, so a picture may arrive before its row is shown. coversTile reads the same maps, so
 * its answer has to follow the branches of paint. Mouse events go out as signals, while the hover
 * and current indexes are stored here and compared during painting.
 */
#include "supervisionlistdelegate.h"

#include "puengine.h"
#include "supervisionlistmodel.h"
#include "wyxlog.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace KX {
namespace {
// The host's name sits in this rectangle at the tile's lower left.
constexpr int kNameWidth = 88;
constexpr int kNameHeight = 28;
} // namespace

SupervisionListDelegate::SupervisionListDelegate(QAbstractItemModel *model, QWidget *view, QObject *parent)
    : QStyledItemDelegate(parent), m_view(view), m_model(model),
      m_placeholder(QStringLiteral(":/Image/Supervision/host_absent.png"))
{
}

QSize SupervisionListDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(kTileWidth, kTileHeight);
}

// Formats other than ARGB32 give false even if they hold no transparency: the answer serves to
// choose the RGB32 form, which is made from ARGB32 alone.
bool SupervisionListDelegate::isOpaque(const QImage &image)
{
    if (image.format() != QImage::Format_ARGB32)
        return false;
    for (int y = 0; y < image.height(); ++y) {
        const auto *pixel = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        // The row's pixels are ANDed together, so the top byte stays ff only if no pixel lowers
        // it: alphas ff, fe, ff leave fe and the picture is rejected. One test per row replaces
        // one per pixel, and the scan stops at the first row that fails.
        quint32 all = 0xff000000u;
        for (int x = 0; x < image.width(); ++x)
            all &= pixel[x];
        if ((all & 0xff000000u) != 0xff000000u)
            return false;
    }
    return true;
}

void SupervisionListDelegate::setImage(uint uid, uint roomId, const QImage &image)
{
    setImage(uid, roomId, image, isOpaque(image));
}

void SupervisionListDelegate::setImage(uint uid, uint roomId, const QImage &image, bool opaque)
{
    // The key is room first, then host, the reverse of the parameter order; lookups in coversTile,
    // removeRoomImage and paint must build it the same way.
    const auto key = qMakePair(roomId, uid);
    m_images.insert(key, image);
    // An ARGB32 picture is drawn through a per-pixel conversion; an opaque one is drawn as its
    // RGB32 form (the alpha bytes ignored), which is copied straight. The form shares the kept
    // picture's pixels.
    if (opaque && image.format() == QImage::Format_ARGB32) {
        // The form is built on the map's own entry and does not own its pixels: it stays valid
        // while that entry keeps them. Any change to an entry of m_images must therefore replace
        // or remove the form under the same key.
        const QImage &kept = m_images[key];
        m_paintForms.insert(key, QImage(kept.constBits(), kept.width(), kept.height(), kept.bytesPerLine(),
                                        QImage::Format_RGB32));
    } else {
        // A form left from the previous picture would point at pixels the insert above may have
        // released.
        m_paintForms.remove(key);
    }
}

QImage SupervisionListDelegate::image(uint uid, uint roomId) const { return m_images.value(qMakePair(roomId, uid)); }

bool SupervisionListDelegate::coversTile(const QModelIndex &index) const
{
    if (!index.isValid())
        return false;
    // Blanks and placeholders are filled with a solid colour; a picture is opaque or not.
    if (!index.data(SupervisionListModel::RealCourseRole).toBool())
        return true;
    const auto key = qMakePair(index.data(SupervisionListModel::RoomIdRole).toUInt(),
                               index.data(SupervisionListModel::HostUidRole).toUInt());
    // A missing or null picture means the placeholder on its solid fill, which covers the tile. A
    // picture without a form counts as not covering, whatever its format; the view then fills the
    // background under it first.
    const auto found = m_images.constFind(key);
    return found == m_images.constEnd() || found->isNull() || m_paintForms.contains(key);
}

void SupervisionListDelegate::removeRoomImage(uint uid, uint roomId)
{
    // The form goes before the picture whose pixels it borrows.
    m_paintForms.remove(qMakePair(roomId, uid));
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
                // The signal carries the tile being left, so it must go out before m_hoverIndex is
                // overwritten. On the first move that index is invalid, and receivers have to
                // expect this.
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

// The cache is keyed by name alone; font, shadow and ratio hold for all entries, so a change in
// one of them empties it. The returned reference points into the hash and is good until the next
// call, so it has to be drawn at once.
const QImage &SupervisionListDelegate::nameLabel(const QString &name, const QFont &font, const QColor &shadow,
                                                qreal ratio) const
{
    if (font != m_labelFont || shadow.rgba() != m_labelShadow || ratio != m_labelRatio) {
        m_nameLabels.clear();
        m_labelFont = font;
        m_labelShadow = shadow.rgba();
        m_labelRatio = ratio;
    }
    auto found = m_nameLabels.constFind(name);
    if (found != m_nameLabels.constEnd())
        return found.value();
    if (m_nameLabels.size() >= 1024)
        m_nameLabels.clear();
    const QFontMetrics metrics(font);
    const QString shown = metrics.elidedText(name, Qt::ElideRight, kNameWidth);
    // The image is sized in device pixels and painted in logical ones: at a ratio of 1.5 the 88 x
    // 28 rectangle becomes 132 x 42 pixels, and the text stays sharp.
    QImage label((QSizeF(kNameWidth, kNameHeight) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    label.setDevicePixelRatio(ratio);
    label.fill(Qt::transparent);
    QPainter painter(&label);
    painter.setFont(font);
    painter.setPen(shadow);
    // drawText takes the baseline, so the ascent puts the top of the text at row 0. The shadow is
    // drawn first, for the white text to lie over it.
    painter.drawText(QPoint(0, 1 + metrics.ascent()), shown);
    painter.setPen(Qt::white);
    painter.drawText(QPoint(0, metrics.ascent()), shown);
    painter.end();
    return m_nameLabels.insert(name, label).value();
}

bool SupervisionListDelegate::hasBaseContent(const QModelIndex &index)
{
    for (const int role : {int(Qt::DisplayRole), int(Qt::DecorationRole), int(Qt::CheckStateRole),
                           int(Qt::BackgroundRole)})
        if (index.data(role).isValid())
            return true;
    return false;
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
            // Matters for pictures that are not tile-sized, which drawImage stretches to the
            // rectangle.
            painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
            const auto form = m_paintForms.constFind(found.key());
            painter->drawImage(tile, form != m_paintForms.constEnd() ? *form : *found);
        }
        const QString name = index.data(SupervisionListModel::HostNameRole).toString();
        if (!name.isEmpty()) {
            QFont font = QApplication::font();
            font.setPixelSize(14);
            const QColor shadow(PUEngine::getThemeColor(QStringLiteral("#6B6B6B")));
            const QPoint at = tile.topLeft() + QPoint(4, tile.height() - 22);
            painter->drawImage(at, nameLabel(name, font, shadow, painter->device()->devicePixelRatioF()));
        }
        if (m_hoverIndex == index) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(PUEngine::getThemeColor(QStringLiteral("#32FFFFFF"))));
            painter->drawRect(tile);
        }
        if (m_currentIndex.isValid() && m_currentIndex == index) {
            // A pen 3 wide is centred on the rectangle's edge, so the border reaches past the
            // tile; the view enlarges the updated area when the border has to be redrawn.
            QPen pen(QColor(PUEngine::getThemeColor(QStringLiteral("#03B5AD"))), 3, Qt::SolidLine, Qt::SquareCap,
                     Qt::BevelJoin);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(tile);
        }
    }
    // Restored before the base class paints, so that it gets the painter as the view handed it
    // over.
    painter->restore();
    // The base draws what the model has beyond the roles above; the tile shows its own states.
    // Without any such data it would draw nothing, at a cost like the rest of the tile's.
    if (!hasBaseContent(index))
        return;
    QStyleOptionViewItem plain(option);
    plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    QStyledItemDelegate::paint(painter, plain, index);
    Q_UNUSED(m_model)
}

} // namespace KX
