/*
 * Hooks each page to the current classroom window's full-screen signals and lets callers show or
 * hide the close button in the title bar.
 */
#include "answercardbasewidget.h"

#include "classroomwindow.h"
#include "pudialogtitlebar.h"
#include "putitlebuttonwidget.h"

namespace KX {

AnswerCardBaseWidget::AnswerCardBaseWidget(QWidget *parent) : PUContentDialog(parent)
{
    // A page made without a classroom window simply gets no connections.
    if (ClassroomWindow *window = ClassroomWindow::currentWindow()) {
        connect(window, &ClassroomWindow::signal_enterFullScreen, this, &QWidget::show);
        connect(window, &ClassroomWindow::signal_leaveFullScreen, this, &QWidget::show);
    }
}

void AnswerCardBaseWidget::setCloseButtonVisible(bool visible)
{
    if (PUTitleButtonWidget *buttons = titleBar()->buttons())
        buttons->setCloseBtnVisible(visible);
}

} // namespace KX
