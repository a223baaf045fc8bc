/*
 * Keeps the monitored courses in one list and hands it out page by page. A request stores its id;
 * the matching reply replaces the list, sorts it and goes back to page 0, while pushes about
 * started and finished courses change the list in place. Views follow through signals, of which
 * pageMateUpdated carries index, total and courses together. The page index is zero-based, and
 * getPageData cuts the shown page out of the list on demand.
 */
#include "supervisionpagemanager.h"

#include "pcoursemanager.h"
#include "pwebsocketmanager.h"
#include "supervisionpagesize.h"
#include "wyxlog.h"

#include <algorithm>
#include <cmath>

namespace KX {

namespace {
// A payload of neither type gives an empty list, which the caller then treats as a successful
// reply without courses.
QList<WYXHttp::MonitorCourseInfo> courseListOf(const QVariant &data)
{
    if (data.canConvert<QList<WYXHttp::MonitorCourseInfo>>())
        return data.value<QList<WYXHttp::MonitorCourseInfo>>();
    // The course manager hands the whole reply record.
    if (data.canConvert<WYXHttp::RspMonitorList>())
        return data.value<WYXHttp::RspMonitorList>().courseList;
    return {};
}
} // namespace

SupervisionPageManager::SupervisionPageManager(QObject *parent) : QObject(parent)
{
    connect(PCourseManager::getInstance(), &PCourseManager::sigRequestFinished, this,
            &SupervisionPageManager::onRequestFinished);
    PWebSocketManager *push = PWebSocketManager::getInstance();
    connect(push, &PWebSocketManager::sigSupervisionCourseAddedNotify, this, &SupervisionPageManager::onCourseStarted);
    connect(push, &PWebSocketManager::sigSupervisionCourseRemovedNotify, this,
            &SupervisionPageManager::onCourseFinished);
}

// Rounds up: at 24 to a page, 25 courses make 2 pages and 0 courses make none. Integer division
// would lose the last, partly filled page.
int SupervisionPageManager::pages(int count)
{
    return int(std::ceil(double(count) / double(supervisionPageSize())));
}

// At 24 to a page, page 2 of 50 courses starts at 48 and holds the remaining 2. An index outside
// the list gives an empty page.
QList<WYXHttp::MonitorCourseInfo> SupervisionPageManager::getPageData() const
{
    const int total = pages(m_courses.size());
    if (total > 0 && m_pageIndex >= total)
        LOG_INFO(QStringLiteral("SupervisionPageManager::getPageData wrong page"));
    if (m_courses.isEmpty() || m_pageIndex < 0)
        return {};
    const int size = supervisionPageSize();
    const int from = size * m_pageIndex;
    if (from >= m_courses.size())
        return {};
    return m_courses.mid(from, size);
}

void SupervisionPageManager::requestMonitorCourses(int orgId)
{
    m_requestId = PCourseManager::getInstance()->requestMonitorList(orgId);
}

void SupervisionPageManager::onRequestFinished(WYXHttp::FinishData data)
{
    // The signal also reports requests made elsewhere, such as the window's. A newer list request
    // overwrites the id, so a late reply to an older one is dropped.
    if (m_requestId.isNull() || data.uuid != m_requestId)
        return;
    if (!data.success) {
        emit fetchCourseFailed();
        return;
    }
    m_courses = courseListOf(data.data);
    std::stable_sort(m_courses.begin(), m_courses.end(),
                     [](const WYXHttp::MonitorCourseInfo &a, const WYXHttp::MonitorCourseInfo &b) {
                         return a.room_id < b.room_id;
                     });
    m_pageIndex = 0;
    onCoursesReplaced();
}

void SupervisionPageManager::onCoursesReplaced()
{
    emit pageMateUpdated(0, pages(m_courses.size()), getPageData());
}

void SupervisionPageManager::gotoNextPage()
{
    if (m_pageIndex >= pages(m_courses.size()))
        LOG_INFO(QStringLiteral("SupervisionPageManager::gotoNextPage wrong page"));
    ++m_pageIndex;
    emit currentPageUpdated(getPageData());
}

void SupervisionPageManager::gotoPrevPage()
{
    if (m_pageIndex < 0)
        LOG_INFO(QStringLiteral("SupervisionPageManager::gotoPrevPage wrong page"));
    --m_pageIndex;
    emit currentPageUpdated(getPageData());
}

// The course goes to the end, so only the last page can gain a tile. If 48 courses fill pages 0
// and 1, the 49th opens page 2: the count is announced, but page 1 is not sent again.
void SupervisionPageManager::onCourseStarted(WYXHttp::MonitorCourseInfo info)
{
    const int before = pages(m_courses.size());
    m_courses.append(info);
    const int after = pages(m_courses.size());
    if (after != before)
        emit pageCountIncreased(after);
    if (after == m_pageIndex + 1)
        emit currentPageUpdatedWithoutAdvance(getPageData());
}

bool SupervisionPageManager::removeCourse(const WYXHttp::MonitorCourseInfo &info, bool *found)
{
    const int size = supervisionPageSize();
    bool onPage = false;
    if (found)
        *found = false;
    for (int p = 0; p < m_courses.size(); ++p) {
        if (m_courses.at(p).course_id == info.course_id) {
            // Judged before the removal and the correction of the index below, while positions
            // still match what is shown. At 24 to a page, page 1 covers positions 24 to 47.
            onPage = size * m_pageIndex <= p && p < size * (m_pageIndex + 1);
            m_courses.removeAt(p);
            if (found)
                *found = true;
            break;
        }
    }
    const int after = pages(m_courses.size());
    if (after <= 0)
        m_pageIndex = 0;
    else if (m_pageIndex >= after)
        m_pageIndex = after - 1;
    return onPage;
}

void SupervisionPageManager::onCourseFinished(WYXHttp::MonitorCourseInfo info)
{
    const int before = pages(m_courses.size());
    const bool onPage = removeCourse(info);
    const int after = pages(m_courses.size());
    // A new page count may have moved the index too, so both are sent with the courses.
    if (after != before)
        emit pageMateUpdated(m_pageIndex, after, getPageData());
    else if (onPage)
        emit currentPageUpdatedWithoutAdvance(getPageData());
}

} // namespace KX
