#include "classroomwindow.h"

#include "classroomwindownotifier.h"

#include <QCloseEvent>

namespace KX {

ClassroomWindow::ClassroomWindow(QWidget *parent) : QWidget(parent) {}

ClassroomWindow::~ClassroomWindow() = default;

ClassroomWindow *ClassroomWindow::currentWindow()
{
    return ClassroomWindowNotifier::getInstance()->currentWindow();
}

bool ClassroomWindow::hasCurrentWindow() { return currentWindow() != nullptr; }

void ClassroomWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit signal_close();
}

} // namespace KX
