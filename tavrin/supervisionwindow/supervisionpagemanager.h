#pragma once

#include "finishdata.h"
#include "wyxhttpcourse.h"

#include <QList>
#include <QObject>
#include <QUuid>

namespace KX {

// A list of monitored courses cut into pages of supervisionPageSize(): fetched from the service,
// changed by the pushes of a started or finished course, and told to the views page by page.
class SupervisionPageManager : public QObject
{
    Q_OBJECT
public:
    explicit SupervisionPageManager(QObject *parent = nullptr);

    QList<WYXHttp::MonitorCourseInfo> getPageData() const;
    void requestMonitorCourses(int orgId);

    QList<WYXHttp::MonitorCourseInfo> courses() const { return m_courses; }
    int pageIndex() const { return m_pageIndex; }
    int pageCount() const { return pages(m_courses.size()); }

    static int pages(int count);

signals:
    void pageCountIncreased(int total);
    void pageMateUpdated(int currentPage, int totalPage, QList<WYXHttp::MonitorCourseInfo> courses);
    void currentPageUpdated(QList<WYXHttp::MonitorCourseInfo> courses);
    void currentPageUpdatedWithoutAdvance(QList<WYXHttp::MonitorCourseInfo> courses);
    void fetchCourseFailed();

public slots:
    virtual void gotoNextPage();
    virtual void gotoPrevPage();

protected slots:
    virtual void onCourseStarted(WYXHttp::MonitorCourseInfo info);
    virtual void onCourseFinished(WYXHttp::MonitorCourseInfo info);

protected:
    // A successful list reply replaced the courses (sorted, first page): tells the views.
    virtual void onCoursesReplaced();

    void setCourses(const QList<WYXHttp::MonitorCourseInfo> &courses) { m_courses = courses; }
    void setPageIndex(int index) { m_pageIndex = index; }
    // Removes the first course with info's id and brings the page index back into range; true
    // when the removed course was on the page shown.
    bool removeCourse(const WYXHttp::MonitorCourseInfo &info, bool *found = nullptr);
    QList<WYXHttp::MonitorCourseInfo> &courseList() { return m_courses; }

private slots:
    void onRequestFinished(WYXHttp::FinishData data);

private:
    QList<WYXHttp::MonitorCourseInfo> m_courses;
    int m_pageIndex = 0;
    QUuid m_requestId;
};

} // namespace KX
