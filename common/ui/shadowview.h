#pragma once

#include <QFrame>

namespace KX {

// A frame inside a window with the same painted 5-px shadow as the shadow dialog.
class ShadowView : public QFrame
{
    Q_OBJECT
public:
    explicit ShadowView(QWidget *parent = nullptr);

    QFrame *contentFrame() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFrame *m_content = nullptr;
};

} // namespace KX
