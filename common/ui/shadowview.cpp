/*
 * Surrounds a content frame with the shadow that ShadowDlg paints; a layout margin as wide as the
 * shadow keeps the content off it.
 */
#include "shadowview.h"

#include "shadowdlg.h"

#include <QPainter>
#include <QVBoxLayout>

namespace KX {

namespace {
const int kShadowWidth = 5;
}

ShadowView::ShadowView(QWidget *parent) : QFrame(parent)
{
    m_content = new QFrame(this);
    m_content->setObjectName(QStringLiteral("ShadowViewContent"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kShadowWidth, kShadowWidth, kShadowWidth, kShadowWidth);
    layout->setSpacing(0);
    layout->addWidget(m_content);
}

void ShadowView::paintEvent(QPaintEvent *event)
{
    {
        // This painter must end before QFrame::paintEvent, which may open its own on the widget.
        QPainter painter(this);
        ShadowDlg::paintShadow(&painter, size(), kShadowWidth, ShadowDlg::loadShadowImages());
    }
    QFrame::paintEvent(event);
}

} // namespace KX
