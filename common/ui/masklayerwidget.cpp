#include "masklayerwidget.h"

namespace KX {

MaskLayerWidget::MaskLayerWidget(QWidget *parent) : QFrame(parent), m_mask(parent) {}

void MaskLayerWidget::setMaskGeometry(const QRect &rect) { m_mask.setGeometry(rect); }

void MaskLayerWidget::setParentWidget(QWidget *newParent)
{
    m_mask.setParentWidget(newParent);
    setParent(newParent);
}

void MaskLayerWidget::showEvent(QShowEvent *event)
{
    // The panel and its mask share a parent: the mask covers the rest, the panel stays on top.
    m_mask.show(this);
    QFrame::showEvent(event);
}

void MaskLayerWidget::hideEvent(QHideEvent *event)
{
    m_mask.hide();
    QWidget::hideEvent(event);
}

} // namespace KX
