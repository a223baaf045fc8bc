/*
 * Creates the canvas as a child and, on each resize, sets the local view size, fits the canvas
 * into the frame and then signals its new geometry. The surround colour follows the current
 * course's board mode, read at construction and again on entering or leaving full screen, so a
 * course must be current before the frame is made.
 */
#include "canvasbgview.h"

#include "canvasview.h"
#include "viewsize.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "puengine.h"

#include <QPalette>
#include <QResizeEvent>

namespace KX {
namespace {

// The one place that makes the canvas hosted here.
QWidget *createCanvas(ClassMode mode, QWidget *parent) { return new CanvasView(mode, parent); }

const QColor &darkBoardColor()
{
    // The theme is asked once, on first use; later calls return the same colour.
    static const QColor color(PUEngine::getThemeColor(QStringLiteral("#333333")));
    return color;
}

const QColor &lightBoardColor()
{
    static const QColor color(PUEngine::getThemeColor(QStringLiteral("#EEEEEE")));
    return color;
}

} // namespace

CanvasBGView::CanvasBGView(ClassMode mode, QWidget *parent) : QFrame(parent)
{
    m_canvas = createCanvas(mode, this);
    setObjectName(QStringLiteral("CavasBGView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Without this the palette colour set by applyBoardColor would not be painted as the
    // background.
    setAutoFillBackground(true);
    applyBoardColor();
}

QColor CanvasBGView::boardColor(int boardMode) { return boardMode ? darkBoardColor() : lightBoardColor(); }

// Integer arithmetic, so sizes round down. At 16:9, a 1000x800 frame gives 1000x562 at (0, 119);
// in 1000x400 the height 562 does not fit, so it becomes 711x400 at (144, 0).
QRect CanvasBGView::fittedCanvasRect(const QSize &frame)
{
    const int W = frame.width();
    const int H = frame.height();
    int w = W;
    int h = W * kLogicalHeight / kLogicalWidth;
    if (H < h) {
        h = H;
        w = H * kLogicalWidth / kLogicalHeight;
    }
    return QRect((W - w) / 2, (H - h) / 2, w, h);
}

void CanvasBGView::applyBoardColor()
{
    const int boardMode = PCourseManager::getInstance()->getCurrentCourse()->getConfigInfo().theme.board_mode;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, boardColor(boardMode));
    setPalette(pal);
}

void CanvasBGView::enterFullScreen() { applyBoardColor(); }

void CanvasBGView::leaveFullScreen() { applyBoardColor(); }

void CanvasBGView::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    const QRect rect = fittedCanvasRect(event->size());
    SetLocalViewSize(rect.width(), rect.height());
    m_canvas->resize(rect.size());
    m_canvas->move(rect.topLeft());
    emit signal_canvasPosChanged(m_canvas->geometry());
}

} // namespace KX
