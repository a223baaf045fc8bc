#include "masklayerdlg.h"

namespace KX {

MaskLayerDlg::MaskLayerDlg(QWidget *parent) : ShadowDlg(parent), m_mask(parent) {}

void MaskLayerDlg::setMaskGeometry(const QRect &rect) { m_mask.setGeometry(rect); }

void MaskLayerDlg::setParentWidget(QWidget *newParent)
{
    m_mask.setParentWidget(newParent);
    // Re-parenting resets the window flags; the dialog stays a frameless window.
    setParent(newParent, windowFlags());
}

void MaskLayerDlg::showEvent(QShowEvent *event)
{
    m_mask.show(this);
    ShadowDlg::showEvent(event);
}

void MaskLayerDlg::hideEvent(QHideEvent *event)
{
    m_mask.hide();
    QWidget::hideEvent(event);
}

} // namespace KX
