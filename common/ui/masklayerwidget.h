#pragma once

#include "masklayer.h"

#include <QFrame>

namespace KX {

// Base of in-window panels that darken the rest of their parent while they are shown.
class MaskLayerWidget : public QFrame
{
    Q_OBJECT
public:
    explicit MaskLayerWidget(QWidget *parent = nullptr);

    // Moves the mask over the given rectangle of the parent; an empty one is ignored.
    void setMaskGeometry(const QRect &rect);
    void setMaskEnabled(bool enabled) { m_mask.setEnabled(enabled); }
    bool isMaskEnabled() const { return m_mask.isEnabled(); }
    // Moves the mask and the panel to newParent; the mask then covers newParent.
    void setParentWidget(QWidget *newParent);
    QFrame *maskFrame() const { return m_mask.frame(); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    MaskLayer m_mask;
};

} // namespace KX
