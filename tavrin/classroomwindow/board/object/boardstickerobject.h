#pragma once

#include "boardstandardobject.h"

#include <QColor>
#include <QSizeF>

class QSvgRenderer;

namespace KX {

// A recoloured star, heart or cloud drawing that scales with its box.
class BoardStickerObject : public BoardStandardObject
{
    Q_OBJECT
public:
    explicit BoardStickerObject(BoardLayer *layer);
    BoardStickerObject(int type, const QColor &color, BoardLayer *layer);

    // Takes effect once: a later colour from the room does not recolour the sticker.
    void setSticker(int type, const QColor &color);
    // In scene units; the sticker covers the whole area and keeps its proportions.
    void setDisplaySize(const QSizeF &size);

    int stickerType() const { return m_type; }
    QColor stickerColor() const { return m_color; }
    QSizeF syncSize() const { return m_size; }
    bool hasRenderer() const { return m_renderer; }

    QRectF rect() const override { return QRectF(QPointF(0, 0), m_size.isValid() ? m_size : QSizeF(0, 0)); }
    void paint(QPainter *painter) override;
    using BoardStandardObject::paint;
    bool isSelectable() const override { return isEditable(); }
    BoardBoundingBox *createBoundingBox() override;

public slots:
    void onBoundingBoxResized() {}
    void onBoundingBoxResizing();

private:
    int m_type = 0;
    QSizeF m_size;
    QColor m_color;
    QSvgRenderer *m_renderer = nullptr;
};

} // namespace KX
