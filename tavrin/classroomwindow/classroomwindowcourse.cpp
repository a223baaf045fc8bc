#include "classroomwindow.h"

#include "pcourse.h"

namespace KX {

void ClassroomWindow::setCourse(const QSharedPointer<PCourse> &course, bool replay)
{
    m_course = course;
    m_replay = replay;
}

bool ClassroomWindow::isReplayWindowOpen()
{
    ClassroomWindow *window = currentWindow();
    return window && window->isReplay();
}

} // namespace KX
