/*
 * Creates, sizes and stacks the frame that covers a pop-up's parent. The frame is a child of that
 * parent, so the parent may delete it before the MaskLayer goes; the QPointer then reads null, and
 * the methods test it before use.
 */
#include "masklayer.h"

#include <QFrame>
#include <QLayout>

namespace KX {
namespace {
QFrame *createMaskFrame(QWidget *parent)
{
    if (!parent)
        return nullptr;
    auto *mask = new QFrame(parent);
    mask->setObjectName(QStringLiteral("MaskLayerFrame"));
    QRect area = parent->rect();
    // A 400x300 parent whose layout has 10-pixel margins gets a mask at (10, 10), 380x280.
    if (QLayout *layout = parent->layout())
        area = area.marginsRemoved(layout->contentsMargins());
    mask->setGeometry(area);
    mask->hide();
    return mask;
}
} // namespace

MaskLayer::MaskLayer(QWidget *parent) : m_frame(createMaskFrame(parent)) {}

MaskLayer::~MaskLayer() { delete m_frame; }

void MaskLayer::setGeometry(const QRect &rect)
{
    if (m_frame && !rect.isEmpty())
        m_frame->setGeometry(rect);
}

void MaskLayer::setParentWidget(QWidget *newParent)
{
    if (!m_frame && newParent)
        m_frame = createMaskFrame(newParent);
    if (!m_frame)
        return;
    // setParent() hides the frame, so it stays out of sight until the next show().
    m_frame->setParent(newParent);
    if (newParent)
        m_frame->resize(newParent->size());
}

void MaskLayer::show(QWidget *popup)
{
    if (!m_enabled || !m_frame)
        return;
    m_frame->show();
    m_frame->raise();
    if (popup && !popup->isWindow() && popup->parentWidget() == m_frame->parentWidget())
        popup->raise();
}

void MaskLayer::hide()
{
    if (m_enabled && m_frame)
        m_frame->hide();
}

} // namespace KX
