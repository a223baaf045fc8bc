/*
 * Lists the finished courses in a paged tree and opens a replay by code. The list answer arrives
 * through sigCourseRequestOk, the replay's record info through sigCourseWithInfoOk, and errors of
 * both through one signal; the stored ids sort them. The outcome of a replay request is published
 * on the signal middleware, with an empty text for success.
 */
#include "courselisthistorywidget.h"

#include "coursepagedtreewidget.h"
#include "klocale.h"
#include "mainwindow.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "psignalmiddleware.h"
#include "tippanel.h"

namespace KX {

CourseListHistoryWidget::CourseListHistoryWidget(QWidget *parent) : CourseListBaseWidget(parent)
{
    PCourseManager *courses = PCourseManager::getInstance();
    // The base declares slots of the same names: name this class's own.
    connect(courses, &PCourseManager::sigCourseRequestOk, this, &CourseListHistoryWidget::slotCourseRequestOk);
    connect(courses, &PCourseManager::sigCourseRequestError, this, &CourseListHistoryWidget::slotCourseRequestError);
    // The base listens to this signal too, for its quick meeting. Its slot is not overridden, so
    // both run and the request id decides which one acts.
    connect(courses, &PCourseManager::sigCourseWithInfoOk, this, &CourseListHistoryWidget::slotCourseWithInfoOk);
}

void CourseListHistoryWidget::requestCourseList()
{
    m_listRequest = PCourseManager::getInstance()->requestCourseList(2, 0);
}

void CourseListHistoryWidget::requestByCode(QString code)
{
    if (code.isEmpty())
        return;
    // Only the latest code counts: a second request replaces the id, and the answer to the first
    // is then ignored.
    m_replayRequest = PCourseManager::getInstance()->requestRecordInfo(code);
}

void CourseListHistoryWidget::createTree() { installTree(new CoursePagedTreeWidget(nullptr)); }

void CourseListHistoryWidget::showEmptyTip()
{
    // A failed list keeps its failure tip; showList resets the state before calling this.
    if (m_state != COURSE_LIST_FAILED)
        tipPanel()->setState(3);
}

void CourseListHistoryWidget::slotCourseRequestOk(const QUuid &id, QVariant value)
{
    Q_UNUSED(value)
    if (!id.isNull() && id == m_listRequest)
        onRefreshDone();
}

void CourseListHistoryWidget::slotCourseRequestError(const QUuid &id, int code, QString msg)
{
    if (id.isNull())
        return;
    if (id == m_listRequest)
        onListRequestError(code, msg);
    else if (id == m_replayRequest)
        emit PSignalMiddleware::getInstance()->sigPublicSignal(PSignalMiddleware::SIG_OPEN_REPLAY_RESULT, msg);
}

void CourseListHistoryWidget::slotCourseWithInfoOk(const QUuid &id, QSharedPointer<PCourse> course)
{
    if (id.isNull() || id != m_replayRequest || !course)
        return;
    // Three outcomes: a status other than 1 reports that no replay is set, status 1 with an empty
    // address that it is not ready, and status 1 with an address opens it.
    const WYXHttp::CourseRecordInfo record = course->getRecordInfo();
    PSignalMiddleware *bus = PSignalMiddleware::getInstance();
    if (record.record_status != 1) {
        emit bus->sigPublicSignal(PSignalMiddleware::SIG_OPEN_REPLAY_RESULT,
                                  Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_COURSE_REPLAY_NOT_SET")));
    } else if (record.record_url.isEmpty()) {
        emit bus->sigPublicSignal(PSignalMiddleware::SIG_OPEN_REPLAY_RESULT,
                                  Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_COURSE_REPLAY_NOT_READY")));
    } else {
        // Success is published before the replay is entered, so listeners hear of it first. It is
        // sent even when there is no main window to open the replay.
        emit bus->sigPublicSignal(PSignalMiddleware::SIG_OPEN_REPLAY_RESULT, QString());
        if (MainWindow *window = MainWindow::instance())
            window->EnterRoomReplay(course);
    }
}

} // namespace KX
