/*
 * Declares the base for board layers: a subclass picks scaled or unscaled at construction and
 * overrides the hooks it needs. Until relayout() has succeeded once, a scaled layer maps one to
 * one.
 */
#pragma once

#include "boardobject.h"

#include <QPointF>
#include <QSizeF>

namespace KX {

// An item spanning the whole board; a scaled layer maps board coordinates to the scene.
class BoardLayer : public BoardObject
{
    Q_OBJECT
public:
    BoardLayer(bool scaled, QGraphicsScene *scene);

    bool isScaled() const { return m_scaled; }
    qreal scaleX() const { return m_scaleX; }
    qreal scaleY() const { return m_scaleY; }

    virtual void relayout();
    virtual void onBackground();
    virtual void onForeground();
    virtual void setScrollEnabled(bool on);
    virtual void setViewFlag(bool on);
    virtual bool removeWriting(qint64 uniqueId, bool silent, bool isGroup);

    QRectF rect() const override;
    void paint(QPainter *painter) override;
    using BoardObject::paint;

    QPointF toScene(const QPointF &p) const;
    QRectF toScene(const QRectF &r) const;
    QSizeF toScene(const QSizeF &s) const;
    QPointF fromScene(const QPointF &p) const;
    QRectF fromScene(const QRectF &r) const;
    QSizeF fromScene(const QSizeF &s) const;

private:
    bool m_scaled;
    // Changed together with m_scaleY and the item transform in relayout(), so mappings and drawing
    // agree.
    qreal m_scaleX = 1.0;
    qreal m_scaleY = 1.0;
    // Mutable because the const rect() sets it while it asks the scene for its rectangle.
    mutable bool m_inRect = false;
};

} // namespace KX
