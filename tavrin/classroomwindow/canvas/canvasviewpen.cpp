#include "canvasview.h"

#include "coursewarebasewidget.h"
#include "pendata.h"
#include "penevent.h"

#include <QApplication>
#include <QCoreApplication>

namespace KX {

void CanvasView::PostPenData(const PenData *data)
{
    if (!data || !pen_accepted_)
        return;
    const int kind = (data->status & 1) ? 3 : 4;
    QCoreApplication::postEvent(this, new PenEvent(kind, QPointF(data->x1, data->y1), QPointF(data->x2, data->y2),
                                                   data->flag, data->pressure));
}

void CanvasView::PostPenEventKind2()
{
    if (pen_accepted_)
        QCoreApplication::postEvent(this, new PenEvent(2, QPointF(), QPointF()));
}

void CanvasView::PostPenEventKind1()
{
    if (pen_accepted_)
        QCoreApplication::postEvent(this, new PenEvent(1, QPointF(), QPointF()));
}

bool CanvasView::event(QEvent *event)
{
    if (event->type() != PenEvent::PenEventType)
        return QWidget::event(event);
    // The active window is asked here, on the GUI thread, rather than on the pen's thread.
    if (QApplication::activeWindow()) {
        if (CoursewareBaseWidget *view = GetCurrentCourseware())
            view->DispatchPenEvent(*static_cast<PenEvent *>(event));
    }
    return true;
}

} // namespace KX
