#pragma once

#include <QFrame>
#include <QPointer>

namespace KX {

// The dark frame ("MaskLayerFrame") that covers a pop-up's parent while the pop-up is shown, so
// that the user cannot reach the parent's controls. One implementation for the masked dialogs
// and the masked in-window panels; each holds one and forwards to it.
class MaskLayer
{
public:
    // Covers parent less its layout's margins; hidden. No frame without a parent.
    explicit MaskLayer(QWidget *parent);
    ~MaskLayer();
    MaskLayer(const MaskLayer &) = delete;
    MaskLayer &operator=(const MaskLayer &) = delete;

    QFrame *frame() const { return m_frame; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    // An empty rectangle is ignored: the mask would stop covering anything.
    void setGeometry(const QRect &rect);
    // Moves the frame to newParent (made there if there was none) and sizes it to cover it.
    void setParentWidget(QWidget *newParent);
    // Shown with the pop-up and stacked above the parent's other children; a pop-up that shares
    // the parent is raised above its mask.
    void show(QWidget *popup);
    void hide();

private:
    bool m_enabled = true;
    QPointer<QFrame> m_frame;
};

} // namespace KX
