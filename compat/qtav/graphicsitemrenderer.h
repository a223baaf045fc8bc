#pragma once

#include "qpainterrenderer.h"

#include <QGraphicsObject>

namespace QtAV {

// A graphics item that shows the player's frames, fitted into its size with the aspect kept.
class GraphicsItemRenderer : public QGraphicsObject, public QPainterRenderer
{
    Q_OBJECT
public:
    explicit GraphicsItemRenderer(QGraphicsItem *parent = nullptr);
    ~GraphicsItemRenderer() override;

    void resizeRenderer(const QSize &size);
    void resizeRenderer(int width, int height) { resizeRenderer(QSize(width, height)); }
    QSize rendererSize() const { return m_size; }

    QGraphicsItem *graphicsItem() override { return this; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    bool receiveFrame(const VideoFrame &frame) override;

private:
    QSize m_size;
};

} // namespace QtAV
