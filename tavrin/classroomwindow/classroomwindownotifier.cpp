#include "classroomwindownotifier.h"

#include "classroomwindow.h"

namespace KX {

ClassroomWindowNotifier *ClassroomWindowNotifier::getInstance()
{
    static ClassroomWindowNotifier notifier;
    return &notifier;
}

ClassroomWindow *ClassroomWindowNotifier::currentWindow() const { return m_window.data(); }

void ClassroomWindowNotifier::setCurrentWindow(ClassroomWindow *window)
{
    if (m_window == window)
        return;
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    if (!window)
        return;
    connect(window, &ClassroomWindow::signal_close, this, &ClassroomWindowNotifier::onWindowClosed);
    emit currentClassroomWindowChanged();
}

void ClassroomWindowNotifier::onWindowClosed()
{
    if (sender() != m_window.data())
        return;
    m_window.clear();
    emit classroomWindowClosed();
}

} // namespace KX
