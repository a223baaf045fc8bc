/*
 * Decides for each mouse event whether it scales the widget or goes on to MoveableWidget. A left
 * press is offered to the subclass's startScale(), which can use beginScale() to let ScaleHelper
 * pick a corner. While a corner is set, moves apply the helper's geometry and the release ends the
 * scale.
 */
#include "scalablewidget.h"

#include "scalehelper.h"

#include <QMouseEvent>

namespace KX {

ScalableWidget::ScalableWidget(const QSize &minimumScaleSize, QWidget *parent)
    : MoveableWidget(parent), m_scaler(new ScaleHelper(this)), m_minimumScaleSize(minimumScaleSize)
{
    m_scaler->setMinimumScaleSize(minimumScaleSize);
    setMouseTracking(true);
}

void ScalableWidget::setMinimumScaleSize(const QSize &size)
{
    m_minimumScaleSize = size;
    m_scaler->setMinimumScaleSize(size);
}

bool ScalableWidget::isScaling() const { return m_scaler->corner() != ScaleHelper::None; }

// The stored geometry lets endScale() stay silent when nothing changed.
bool ScalableWidget::beginScale(QMouseEvent *event)
{
    m_startGeometry = geometry();
    return m_scaler->start(event->pos());
}

void ScalableWidget::endScale(QMouseEvent *event)
{
    Q_UNUSED(event)
    if (isScaling() && geometry() != m_startGeometry)
        emit geometryChanged();
    // Cleared last, because isScaling() above reads the corner.
    m_scaler->clear();
}

void ScalableWidget::updateCursor(QMouseEvent *event)
{
    // During a drag the cursor keeps the shape it had at the press.
    if (event->buttons() != Qt::NoButton)
        return;
    const QPoint p = event->pos();
    const int w = width();
    const int h = height();
    const bool left = p.x() < 10;
    const bool right = p.x() >= w - 10;
    const bool top = p.y() < 10;
    const bool bottom = p.y() >= h - 10;
    if ((top && right) || (bottom && left))
        setCursor(Qt::SizeBDiagCursor);
    else if ((top && left) || (bottom && right))
        setCursor(Qt::SizeFDiagCursor);
    else if (p.y() < 10 || p.y() > h - 10)
        setCursor(Qt::SizeVerCursor);
    else if (p.x() <= 9 || p.x() > w - 10)
        setCursor(Qt::SizeHorCursor);
    else
        setCursor(Qt::SizeAllCursor);
}

void ScalableWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && startScale(event))
        return;
    MoveableWidget::mousePressEvent(event);
}

void ScalableWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (isScaling()) {
        endScale(event);
        return;
    }
    MoveableWidget::mouseReleaseEvent(event);
}

void ScalableWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!isScaling()) {
        updateCursor(event);
        MoveableWidget::mouseMoveEvent(event);
        return;
    }
    // The helper's anchor comes from geometry(), so the mouse must be in the parent's coordinates
    // too.
    const QRect r = m_scaler->geometryFor(mapToParent(event->pos()));
    // setGeometry() would cut the size to the maximum and spoil the aspect ratio, so a smaller
    // maximum is raised first.
    if (r.width() > maximumWidth())
        setMaximumWidth(r.width());
    if (r.height() > maximumHeight())
        setMaximumHeight(r.height());
    setGeometry(r);
}

} // namespace KX
