#include "masklayerdlg.h"

#include "masklayerwidget.h"

#include <QFrame>

namespace KX {

MaskLayerDlg::MaskLayerDlg(QWidget *parent) : ShadowDlg(parent), m_mask(createMaskFrame(parent)) {}

MaskLayerDlg::~MaskLayerDlg() { delete m_mask; }

void MaskLayerDlg::setMaskGeometry(const QRect &rect)
{
    if (m_mask && !rect.isEmpty())
        m_mask->setGeometry(rect);
}

void MaskLayerDlg::setParentWidget(QWidget *newParent)
{
    if (!m_mask && newParent)
        m_mask = createMaskFrame(newParent);
    if (m_mask) {
        m_mask->setParent(newParent);
        if (newParent)
            m_mask->resize(newParent->size());
    }
    // Re-parenting resets the window flags; the dialog stays a frameless window.
    setParent(newParent, windowFlags());
}

void MaskLayerDlg::showEvent(QShowEvent *event)
{
    if (m_maskEnabled && m_mask) {
        m_mask->show();
        m_mask->raise();
    }
    ShadowDlg::showEvent(event);
}

void MaskLayerDlg::hideEvent(QHideEvent *event)
{
    if (m_maskEnabled && m_mask)
        m_mask->hide();
    QWidget::hideEvent(event);
}

} // namespace KX
