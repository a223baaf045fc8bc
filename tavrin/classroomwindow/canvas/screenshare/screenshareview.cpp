#include "screenshareview.h"

#include "izoneframe.h"
#include "videodisplaygdiwidget.h"

#include <QMetaObject>
#include <QResizeEvent>

namespace KX {

ScreenShareView::ScreenShareView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ScreenShareView"));
    m_display = new VideoDisplayGDIWidget(this);
    m_display->setObjectName(QStringLiteral("ScreenShareDisplay"));
    m_display->setBackgroundColor(Qt::black);
}

ScreenShareView::~ScreenShareView() = default;

void ScreenShareView::setShowRect(const QRect &rect) { m_showRect = rect; }

void ScreenShareView::onVideoFrame(const MultiSdk::VideoFrame &frame, const uint8_t *const *planes, int width,
                                   int height)
{
    const int strides[3] = {frame.stride_y, frame.stride_u, frame.stride_v};
    m_display->setFrame(planes, strides, width, height);
    const bool resized = m_frameWidth.exchange(width) != width;
    if (m_frameHeight.exchange(height) != height || resized) {
        // Queued to the GUI thread; Qt drops it when the view is gone by then.
        QMetaObject::invokeMethod(this, "adjustGeometry", Qt::QueuedConnection);
    }
}

void ScreenShareView::adjustGeometry()
{
    if (m_showRect.isEmpty()) {
        setGeometry(QRect());
        return;
    }
    const int w = m_frameWidth, h = m_frameHeight;
    if (w <= 0 || h <= 0) {
        setGeometry(m_showRect);
        return;
    }
    QSize fitted(w, h);
    fitted.scale(m_showRect.size(), Qt::KeepAspectRatio);
    QRect placed(QPoint(), fitted);
    placed.moveCenter(m_showRect.center());
    setGeometry(placed);
}

void ScreenShareView::resizeEvent(QResizeEvent *event)
{
    m_display->setGeometry(rect());
    QWidget::resizeEvent(event);
}

} // namespace KX
