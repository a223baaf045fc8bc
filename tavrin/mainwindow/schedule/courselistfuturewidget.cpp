/*
 * Lists the upcoming courses and joins a room by invitation code. Both requests answer through the
 * same two manager signals, and the stored ids tell the list answer from the join answer. A list
 * answer goes to the base, which rebuilds the tree or shows the failure tip; a join answer is
 * published on the signal middleware. When a course ends, the tree is rebuilt without a new
 * request.
 */
#include "courselistfuturewidget.h"

#include "coursetreewidget.h"
#include "mainwindow.h"
#include "pcoursemanager.h"
#include "psignalmiddleware.h"
#include "tippanel.h"

namespace KX {

CourseListFutureWidget::CourseListFutureWidget(QWidget *parent) : CourseListBaseWidget(parent)
{
    PCourseManager *courses = PCourseManager::getInstance();
    // The base declares a slot of the same name: name this class's own.
    connect(courses, &PCourseManager::sigCourseRequestOk, this, &CourseListFutureWidget::slotCourseRequestOk);
    // The base's slot is private and not virtual, so it stays connected as well. Both run on each
    // error, and each acts only on its own request ids.
    connect(courses, &PCourseManager::sigCourseRequestError, this, &CourseListFutureWidget::slotCourseRequestError);
    // The manager has already taken the finished course out of its list.
    connect(courses, &PCourseManager::sigCourseOver, this, &CourseListBaseWidget::onRefreshDone);
}

void CourseListFutureWidget::requestCourseList()
{
    // A new refresh overwrites the id, so a late answer to the previous request no longer matches
    // and is dropped.
    m_listRequest = PCourseManager::getInstance()->requestCourseList(1, 0);
}

void CourseListFutureWidget::requestByCode(QString code)
{
    if (code.isEmpty())
        return;
    m_joinRequest = PCourseManager::getInstance()->requestRoomConnect(QString(), code);
}

void CourseListFutureWidget::createTree() { installTree(new CourseTreeWidget(nullptr)); }

void CourseListFutureWidget::showEmptyTip()
{
    // showList sets the normal state first, so this passes there; called directly on a failed
    // list, it keeps the failure tip.
    if (m_state != COURSE_LIST_FAILED)
        tipPanel()->setState(2);
}

void CourseListFutureWidget::slotCourseRequestOk(const QUuid &id, QVariant value)
{
    Q_UNUSED(value)
    if (id.isNull())
        return;
    if (id == m_listRequest) {
        onRefreshDone();
    } else if (id == m_joinRequest) {
        // An empty text reports success, where the error slot sends the message. It goes out
        // before the room is entered.
        emit PSignalMiddleware::getInstance()->sigPublicSignal(PSignalMiddleware::SIG_ENTER_LIVE_COURSE_RESULT,
                                                               QString());
        if (MainWindow *window = MainWindow::instance())
            window->EnterRoom(PCourseManager::getInstance()->getCurrentCourse(), WYXHttp::ENTER_ROOM_INVITATION_CODE);
    }
}

void CourseListFutureWidget::slotCourseRequestError(const QUuid &id, int code, QString msg)
{
    if (id.isNull())
        return;
    if (id == m_listRequest)
        onListRequestError(code, msg);
    else if (id == m_joinRequest)
        emit PSignalMiddleware::getInstance()->sigPublicSignal(PSignalMiddleware::SIG_ENTER_LIVE_COURSE_RESULT, msg);
}

} // namespace KX
