/*
 * Passes incoming video planes to an OpenGL child widget and keeps the view centred in a show
 * rectangle. When the picture size differs from the last one, onVideoFrame emits a queued signal
 * that runs adjustGeometry on the GUI thread. The source sizes are atomics because both threads
 * use them. setShowRect just stores the rectangle, so adjustGeometry has to run afterwards for it
 * to take effect.
 */
#include "screenshareview.h"

#include "klocale.h"
#include "videodisplayopenglwidget.h"

#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace KX {

ScreenShareView::ScreenShareView(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ScreenShareView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_display = new VideoDisplayOpenGLWidget(this);
    m_display->setBackgroundColor(Qt::black);
    layout->addWidget(m_display);
    m_tip = new QLabel(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_SHARING_SCREEN")), this);
    m_tip->setObjectName(QStringLiteral("ScreenShareViewTipLabel"));
    m_tip->setFixedSize(88, 28);
    m_tip->setAlignment(Qt::AlignCenter);
    m_tip->move(3, 3);
    m_tip->raise();
    // Frames come on the SDK's thread; the fitting belongs to the GUI thread.
    connect(this, &ScreenShareView::signal_adjustPos, this, &ScreenShareView::adjustGeometry, Qt::QueuedConnection);
}

ScreenShareView::~ScreenShareView() = default;

void ScreenShareView::setShowRect(const QRect &rect) { m_showRect = rect; }

void ScreenShareView::onVideoFrame(const uint8_t *const *planes, const int *strides, int width, int height)
{
    // Both exchanges run before the test, so a changed width cannot short-circuit the store of the
    // new height.
    const bool widthChanged = m_sourceWidth.exchange(width) != width;
    const bool heightChanged = m_sourceHeight.exchange(height) != height;
    if (widthChanged || heightChanged)
        emit signal_adjustPos();
    m_display->setFrame(planes, strides, width, height);
}

// When the picture exceeds the area both ways, the tighter ratio decides: 1920x1080 in 1280x1024
// compares 0.67 with 0.95 and gives 1280x720. Extreme shapes can round down to nothing, as 10000x1
// in 100x100 gives 100x0.
QSize ScreenShareView::fittedSize(int w, int h, const QSize &area)
{
    const int rw = area.width(), rh = area.height();
    if (w <= 0 || h <= 0)
        return QSize();
    // 64-bit: a hostile picture size must not overflow the products.
    qint64 a = w, b = h;
    if (rw < w && rh < h) {
        if (double(rw) / w > double(rh) / h) {
            b = rh;
            a = b * w / h;
        } else {
            a = rw;
            b = a * h / w;
        }
    } else if (rw < w) {
        a = rw;
        b = a * h / w;
    } else if (rh < h) {
        b = rh;
        a = b * w / h;
    }
    return QSize(int(a), int(b));
}

void ScreenShareView::adjustGeometry()
{
    const int w = m_sourceWidth, h = m_sourceHeight;
    if (w == 0 || h == 0)
        return;
    // An unset rectangle is filled from the parent once and then kept, so a later resize of the
    // parent does not change it.
    if (m_showRect.isEmpty() && parentWidget())
        m_showRect = parentWidget()->rect();
    const QSize size = fittedSize(w, h, m_showRect.size());
    // Empty when there is no area to fit into or a side rounded to zero; the old geometry then
    // stays.
    if (size.isEmpty())
        return;
    resize(size);
    move(m_showRect.x() + (m_showRect.width() - size.width()) / 2,
         m_showRect.y() + (m_showRect.height() - size.height()) / 2);
}

void ScreenShareView::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    m_tip->move(3, 3);
    m_tip->raise();
}

} // namespace KX
