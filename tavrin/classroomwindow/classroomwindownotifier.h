#pragma once

#include <QObject>
#include <QPointer>

namespace KX {

class ClassroomWindow;

// Holds the one open classroom window and tells the program when it opens and closes.
class ClassroomWindowNotifier : public QObject
{
    Q_OBJECT
public:
    static ClassroomWindowNotifier *getInstance();

    ClassroomWindow *currentWindow() const;
    // Makes the window the open one until it emits its close signal.
    void setCurrentWindow(ClassroomWindow *window);

signals:
    void currentClassroomWindowChanged();
    void classroomWindowClosed();
    void classroomCourseOver();
    // The classroom closed because the account signed in on another device.
    void closeForforceLogout();

private:
    ClassroomWindowNotifier() = default;
    void onWindowClosed();

    QPointer<ClassroomWindow> m_window;
};

} // namespace KX
