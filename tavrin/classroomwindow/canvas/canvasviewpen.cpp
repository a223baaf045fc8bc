#include "canvasview.h"

#include "answersheetview.h"
#include "coursewarebasewidget.h"
#include "pendata.h"
#include "penevent.h"

#include <QApplication>
#include <QCoreApplication>

namespace KX {

// The pen threads call these: they read only the two flags the GUI thread keeps and post.

void CanvasView::PostPenData(const PenData *data)
{
    if (!data || !(m_penAllowed || m_answerSheetOpen))
        return;
    const int kind = (data->status & 1) ? 3 : 4;
    QCoreApplication::postEvent(this, new PenEvent(kind, QPointF(data->x1, data->y1), QPointF(data->x2, data->y2),
                                                   data->flag, data->pressure));
}

void CanvasView::PostPenEventKind2()
{
    if (m_penAllowed || m_answerSheetOpen)
        QCoreApplication::postEvent(this, new PenEvent(2, QPointF(), QPointF()));
}

void CanvasView::PostPenEventKind1()
{
    if (m_penAllowed || m_answerSheetOpen)
        QCoreApplication::postEvent(this, new PenEvent(1, QPointF(), QPointF()));
}

bool CanvasView::event(QEvent *event)
{
    if (event->type() != PenEvent::PenEventType)
        return QWidget::event(event);
    const auto *pen = static_cast<PenEvent *>(event);
    // Moves need an active window; it is asked here, on the GUI thread, not on the pen's thread.
    if (pen->isMove() && !QApplication::activeWindow())
        return true;
    // While a sheet is open the pen writes on the sheet, or nowhere.
    if (KX::AnswerSheetView *sheet = GetAnswerSheet())
        sheet->handlePenEvent(*pen);
    else if (CoursewareBaseWidget *view = GetCurrentCourseware())
        view->DispatchPenEvent(*pen);
    return true;
}

} // namespace KX
