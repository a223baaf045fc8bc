#pragma once

#include <QObject>

namespace KX {

class ClassroomWindow;

// Tells the rest of the program when the one classroom window opens, closes or ends its class.
class ClassroomWindowNotifier : public QObject
{
    Q_OBJECT
public:
    static ClassroomWindowNotifier *getInstance();

    // Follows the window until it emits its close signal; announces a live window at once.
    void watchWindow(ClassroomWindow *window);

signals:
    void currentClassroomWindowChanged(const KX::ClassroomWindow *wnd);
    void classroomWindowClosed();
    // The classroom closed because the account signed in on another device.
    void closeForforceLogout();
    void classroomCourseOver();

private:
    ClassroomWindowNotifier();
    void onWindowClosed(ClassroomWindow *window);

    bool m_forceLogout = false;
};

} // namespace KX
