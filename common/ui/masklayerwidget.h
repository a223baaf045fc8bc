#pragma once

#include <QFrame>
#include <QPointer>

namespace KX {

// Base of in-window panels that darken the rest of their parent while they are shown.
class MaskLayerWidget : public QFrame
{
    Q_OBJECT
public:
    explicit MaskLayerWidget(QWidget *parent = nullptr);
    ~MaskLayerWidget() override;

    void setMaskGeometry(const QRect &rect);
    void setMaskEnabled(bool enabled) { m_maskEnabled = enabled; }
    bool isMaskEnabled() const { return m_maskEnabled; }
    void setParentWidget(QWidget *newParent);
    QFrame *maskFrame() const { return m_mask; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool m_maskEnabled = true;
    QPointer<QFrame> m_mask;
};

// The mask frame of a pop-up over parent: covers the parent less its layout's margins, hidden.
QFrame *createMaskFrame(QWidget *parent);

} // namespace KX
