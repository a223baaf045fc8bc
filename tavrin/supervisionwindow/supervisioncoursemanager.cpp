/*
 * Keeps the full course list and lets either that list or a filtered one drive the page shown.
 * isInForce() of the filtered list decides at each page step, course start, course finish and
 * replacement, while the full list is kept up to date in both cases. The filtered list's page
 * signals are passed on as this object's own, so listeners connect to one place.
 */
#include "supervisioncoursemanager.h"

namespace KX {

SupervisionCourseManager::SupervisionCourseManager(QObject *parent) : SupervisionPageManager(parent)
{
    m_filteredData = new SupervisionFilteredData(this);
    connect(m_filteredData, &SupervisionPageManager::pageCountIncreased, this,
            &SupervisionPageManager::pageCountIncreased);
    connect(m_filteredData, &SupervisionPageManager::pageMateUpdated, this, &SupervisionPageManager::pageMateUpdated);
    connect(m_filteredData, &SupervisionPageManager::currentPageUpdated, this,
            &SupervisionPageManager::currentPageUpdated);
    connect(m_filteredData, &SupervisionPageManager::currentPageUpdatedWithoutAdvance, this,
            &SupervisionPageManager::currentPageUpdatedWithoutAdvance);
}

void SupervisionCourseManager::applyFilter(KX::SupervisionFilteredData::Data data)
{
    // The full list starts from its first page again when the filter is lifted.
    if (data != m_filteredData->filterData())
        setPageIndex(0);
    // doFilter does nothing for a filter already applied, and the test above matches that, so
    // sending the same filter again keeps the page.
    m_filteredData->doFilter(courses(), data);
}

void SupervisionCourseManager::gotoNextPage()
{
    if (m_filteredData->isInForce())
        m_filteredData->gotoNextPage();
    else
        SupervisionPageManager::gotoNextPage();
}

void SupervisionCourseManager::gotoPrevPage()
{
    if (m_filteredData->isInForce())
        m_filteredData->gotoPrevPage();
    else
        SupervisionPageManager::gotoPrevPage();
}

void SupervisionCourseManager::onCourseStarted(WYXHttp::MonitorCourseInfo info)
{
    // Under a filter the course only joins the full list, so that it is there when the filter is
    // lifted.
    if (m_filteredData->isInForce())
        courseList().append(info);
    else
        SupervisionPageManager::onCourseStarted(info);
}

void SupervisionCourseManager::onCourseFinished(WYXHttp::MonitorCourseInfo info)
{
    if (m_filteredData->isInForce())
        removeCourse(info);
    else
        SupervisionPageManager::onCourseFinished(info);
}

void SupervisionCourseManager::onCoursesReplaced()
{
    // A new list under a filter shows the filtered part of it, never the whole.
    if (m_filteredData->isInForce())
        m_filteredData->refilter(courses());
    else
        SupervisionPageManager::onCoursesReplaced();
}

} // namespace KX
