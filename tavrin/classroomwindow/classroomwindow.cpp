#include "classroomwindow.h"

#include "classroomwindownotifier.h"

#include <QCloseEvent>

namespace KX {

ClassroomWindow::ClassroomWindow(QWidget *parent) : MovableFramelessDlg(parent) {}

ClassroomWindow::~ClassroomWindow() = default;

ClassroomWindow *ClassroomWindow::currentWindow()
{
    return ClassroomWindowNotifier::getInstance()->currentWindow();
}

bool ClassroomWindow::hasCurrentWindow() { return currentWindow() != nullptr; }

void ClassroomWindow::doFullScreen()
{
    setMovable(false);
    MovableFramelessDlg::doFullScreen();
    emit signal_enterFullScreen();
}

void ClassroomWindow::doNormal()
{
    MovableFramelessDlg::doNormal();
    setMovable(true);
    emit signal_restoreNormalWindow();
}

void ClassroomWindow::closeEvent(QCloseEvent *event)
{
    MovableFramelessDlg::closeEvent(event);
    if (event->isAccepted())
        emit signal_close();
}

} // namespace KX
