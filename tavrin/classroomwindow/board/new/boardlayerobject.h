#pragma once

#include "boardobject.h"

#include <QPointF>
#include <QSizeF>

namespace KX {

class BoardLayer;

// An item that lives in a layer; a deferred one starts hidden and loads when it shows in the view.
class BoardLayerObject : public BoardObject
{
    Q_OBJECT
public:
    BoardLayerObject(bool deferred, BoardLayer *layer);

    BoardLayer *layer() const { return m_layer; }
    bool isDeferred() const { return m_deferred; }
    bool isDimmed() const { return m_dimmed; }
    void setDimmed(bool dimmed);

    virtual void onBackground();
    virtual void onForeground();
    virtual void remove();
    virtual bool isSelectable() const;

    // Without a layer every mapping gives zero.
    QPointF toScene(const QPointF &p) const;
    QSizeF toScene(const QSizeF &s) const;
    QPointF fromScene(const QPointF &p) const;
    QRectF fromScene(const QRectF &r) const;
    QSizeF fromScene(const QSizeF &s) const;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    bool m_dimmed = false;
    bool m_deferred;
    BoardLayer *m_layer;
};

} // namespace KX
