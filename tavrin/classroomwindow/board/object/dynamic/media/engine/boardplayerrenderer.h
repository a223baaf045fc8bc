#pragma once

#include <QObject>
#include <QSize>
#include <QSizeF>

class QGraphicsObject;

namespace QtAV {
class GraphicsItemRenderer;
}

namespace KX {

// The video surface of a player window: a child item of the window, sized to the largest
// picture of its aspect inside the window.
class BoardPlayerRenderer : public QObject
{
    Q_OBJECT
public:
    explicit BoardPlayerRenderer(QGraphicsObject *parent);

    void setAspectSize(const QSize &size) { m_aspectSize = size; }
    QSize aspectSize() const { return m_aspectSize; }
    void resize(const QSizeF &size);
    void setZValue(double z);
    QtAV::GraphicsItemRenderer *graphicsRenderer() const { return m_renderer; }

private:
    QSize m_aspectSize;
    QtAV::GraphicsItemRenderer *m_renderer = nullptr;
};

} // namespace KX
