#pragma once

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
    QImage image(uint uid, uint roomId) const;
    void removeRoomImage(uint uid, uint roomId);

    QModelIndex hoverIndex() const { return m_hoverIndex; }
    void setHoverIndex(const QModelIndex &index) { m_hoverIndex = index; }
    QModelIndex currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(const QModelIndex &index) { m_currentIndex = index; }

signals:
    void mouseLeaveIndex(QModelIndex index);
    void indexClicked(QModelIndex index);

private:
    // Keyed by (roomId, uid): ordered by room, then host.
    QMap<QPair<uint, uint>, QImage> m_images;
    QWidget *m_view;
    QAbstractItemModel *m_model;
    QModelIndex m_hoverIndex;
    QModelIndex m_currentIndex;
    QPixmap m_placeholder;
};

} // namespace KX
