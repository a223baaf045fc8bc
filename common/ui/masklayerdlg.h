#pragma once

#include "masklayer.h"
#include "shadowdlg.h"

namespace KX {

// Base of the masked pop-ups: while the dialog is shown, a dark frame ("MaskLayerFrame")
// covers its parent window and keeps the user from the parent's controls.
class MaskLayerDlg : public ShadowDlg
{
    Q_OBJECT
public:
    explicit MaskLayerDlg(QWidget *parent = nullptr);

    // Moves the mask over the given rectangle of the parent; an empty one is ignored.
    void setMaskGeometry(const QRect &rect);
    void setMaskEnabled(bool enabled) { m_mask.setEnabled(enabled); }
    bool isMaskEnabled() const { return m_mask.isEnabled(); }
    // Moves the mask and the dialog to newParent; the mask then covers newParent.
    void setParentWidget(QWidget *newParent);
    QFrame *maskFrame() const { return m_mask.frame(); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    MaskLayer m_mask;
};

} // namespace KX
