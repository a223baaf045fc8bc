#include "masklayerwidget.h"

#include <QLayout>

namespace KX {

QFrame *createMaskFrame(QWidget *parent)
{
    if (!parent)
        return nullptr;
    auto *mask = new QFrame(parent);
    mask->setObjectName(QStringLiteral("MaskLayerFrame"));
    QRect area = parent->rect();
    if (QLayout *layout = parent->layout())
        area = area.marginsRemoved(layout->contentsMargins());
    mask->setGeometry(area);
    mask->hide();
    return mask;
}

MaskLayerWidget::MaskLayerWidget(QWidget *parent) : QFrame(parent), m_mask(createMaskFrame(parent))
{
}

MaskLayerWidget::~MaskLayerWidget() { delete m_mask; }

void MaskLayerWidget::setMaskGeometry(const QRect &rect)
{
    if (m_mask)
        m_mask->setGeometry(rect);
}

void MaskLayerWidget::setParentWidget(QWidget *newParent)
{
    if (!m_mask && newParent)
        m_mask = createMaskFrame(newParent);
    if (m_mask) {
        m_mask->setParent(newParent);
        if (newParent)
            m_mask->resize(newParent->size());
    }
    setParent(newParent);
}

void MaskLayerWidget::showEvent(QShowEvent *event)
{
    if (m_maskEnabled && m_mask) {
        m_mask->show();
        // The panel and its mask share a parent: the mask covers the rest, the panel stays on top.
        m_mask->raise();
        raise();
    }
    QFrame::showEvent(event);
}

void MaskLayerWidget::hideEvent(QHideEvent *event)
{
    if (m_maskEnabled && m_mask)
        m_mask->hide();
    QWidget::hideEvent(event);
}

} // namespace KX
