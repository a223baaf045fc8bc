/*
 * Keeps one process-wide notifier between the classroom window and the rest of the program. Its
 * constructor connects its own signals to the push channel, and watchWindow then feeds those
 * signals from a given window. A close is reported in one of two ways, depending on a flag that
 * the forced logout signal has to set before the close signal arrives.
 */
#include "classroomwindownotifier.h"

#include "classroomwindow.h"
#include "pwebsocketmanager.h"

#include <QPointer>

namespace KX {

ClassroomWindowNotifier *ClassroomWindowNotifier::getInstance()
{
    static ClassroomWindowNotifier notifier;
    return &notifier;
}

ClassroomWindowNotifier::ClassroomWindowNotifier()
{
    // The push channel reports whether the user is in a classroom.
    PWebSocketManager *push = PWebSocketManager::getInstance();
    connect(this, &ClassroomWindowNotifier::currentClassroomWindowChanged, push, &PWebSocketManager::slotEnterRoom);
    connect(this, &ClassroomWindowNotifier::classroomWindowClosed, push, &PWebSocketManager::slotLeaveRoom);
    connect(this, &ClassroomWindowNotifier::classroomCourseOver, push, &PWebSocketManager::slotLeaveRoom);
}

void ClassroomWindowNotifier::watchWindow(ClassroomWindow *window)
{
    if (!window)
        return;
    QPointer<ClassroomWindow> guarded(window);
    // Guarded, because the window could be gone when the lambda runs; onWindowClosed then gets
    // null. Watching the same window twice would report its close twice.
    connect(window, &ClassroomWindow::signal_close, this, [this, guarded] { onWindowClosed(guarded.data()); });
    connect(window, &ClassroomWindow::signal_forceLogout_close, this, [this] { m_forceLogout = true; });
    connect(window, &ClassroomWindow::signal_endClass, this, &ClassroomWindowNotifier::classroomCourseOver);
    // A replay is not announced, so the push channel is not told that the user has entered a room.
    if (!window->isReplay())
        emit currentClassroomWindowChanged(window);
}

void ClassroomWindowNotifier::onWindowClosed(ClassroomWindow *window)
{
    ClassroomWindow::clearCurrentWindow(window);
    if (m_forceLogout) {
        // The notifier outlives the window, so the flag is reset; otherwise the next ordinary
        // close would also count as a forced logout.
        m_forceLogout = false;
        emit closeForforceLogout();
    } else {
        emit classroomWindowClosed();
    }
}

} // namespace KX
