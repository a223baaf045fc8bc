#pragma once

#include "moveablewidget.h"

#include <QRect>
#include <QSize>

namespace KX {

class ScaleHelper;

// A moveable widget resized from its corners and edges; it keeps the aspect ratio of its minimum
// scale size and never grows out of its parent. Subclasses decide where a scale may start.
class ScalableWidget : public MoveableWidget
{
    Q_OBJECT
public:
    explicit ScalableWidget(const QSize &minimumScaleSize, QWidget *parent = nullptr);

    virtual void updateCursor(QMouseEvent *event);
    virtual bool isScaling() const;
    virtual bool startScale(QMouseEvent *event) = 0;
    virtual void endScale(QMouseEvent *event);

    void setMinimumScaleSize(const QSize &size);
    QSize minimumScaleSize() const { return m_minimumScaleSize; }
    ScaleHelper *scaler() const { return m_scaler; }

signals:
    void geometryChanged();

protected:
    // For subclasses' startScale: remembers the geometry and picks the corner under the mouse.
    bool beginScale(QMouseEvent *event);
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ScaleHelper *m_scaler = nullptr;
    QSize m_minimumScaleSize;
    QRect m_startGeometry;
};

} // namespace KX
