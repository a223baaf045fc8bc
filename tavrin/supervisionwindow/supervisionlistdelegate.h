#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QPair>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QStyledItemDelegate>

namespace KX {

// Paints the tiles: the latest picture of the host (or the placeholder), the host's name, the
// hover veil and the border of the course the user is in; blanks are dark and do not react.
class SupervisionListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kTileWidth = 256;
    static constexpr int kTileHeight = 144;

    SupervisionListDelegate(QAbstractItemModel *model, QWidget *view, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    void setImage(uint uid, uint roomId, const QImage &image);
    // As above, told whether the picture is ARGB32 to be painted as opaque (every pixel opaque, see
    // isOpaque, or a video picture, which has no transparency).
    void setImage(uint uid, uint roomId, const QImage &image, bool opaque);
    static bool isOpaque(const QImage &image);
    QImage image(uint uid, uint roomId) const;
    // Whether paint() covers the whole tile of the index with opaque pixels.
    bool coversTile(const QModelIndex &index) const;
    void removeRoomImage(uint uid, uint roomId);

    QModelIndex hoverIndex() const { return m_hoverIndex; }
    void setHoverIndex(const QModelIndex &index) { m_hoverIndex = index; }
    QModelIndex currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(const QModelIndex &index) { m_currentIndex = index; }

signals:
    void mouseLeaveIndex(QModelIndex index);
    void indexClicked(QModelIndex index);

private:
    // The name as drawn, elided to the name rectangle, with its shadow a pixel below: made once
    // per name, font, shadow colour and pixel ratio, as tiles repaint with every picture.
    const QImage &nameLabel(const QString &name, const QFont &font, const QColor &shadow, qreal ratio) const;
    // Whether the model has anything for the base class to draw.
    static bool hasBaseContent(const QModelIndex &index);

    // Keyed by (roomId, uid): ordered by room, then host.
    QMap<QPair<uint, uint>, QImage> m_images;
    QWidget *m_view;
    QAbstractItemModel *m_model;
    QModelIndex m_hoverIndex;
    QModelIndex m_currentIndex;
    QPixmap m_placeholder;
    mutable QHash<QString, QImage> m_nameLabels;
    mutable QFont m_labelFont;
    mutable QRgb m_labelShadow = 0;
    mutable qreal m_labelRatio = 0;
    // RGB32 forms of the opaque ARGB32 pictures, sharing their pixels, for painting.
    QMap<QPair<uint, uint>, QImage> m_paintForms;
};

} // namespace KX
