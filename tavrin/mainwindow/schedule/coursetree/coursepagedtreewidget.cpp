/*
 * Runs the course tree over the manager's history list, with its own loading flag and request id,
 * since the base class keeps its pair private. Scrolling near the bottom sends the next page's
 * request, and the finish signal carrying the stored id adds the new sections or reports the
 * failure.
 */
#include "coursepagedtreewidget.h"

#include "pcoursecategorylist.h"
#include "pcoursemanager.h"

#include <QScrollBar>

namespace KX {

CoursePagedTreeWidget::CoursePagedTreeWidget(QWidget *parent) : CourseTreeWidget(parent) {}

void CoursePagedTreeWidget::init()
{
    populate();
    initConnections();
}

QSharedPointer<PCourseCategoryList> CoursePagedTreeWidget::categoryList()
{
    return PCourseManager::getInstance()->getHistoryCourseList();
}

// The value goes into the page request and into the content widget, which creates its cards with
// mode 2 for it.
int CoursePagedTreeWidget::listType() { return 2; }

bool CoursePagedTreeWidget::isLastPage()
{
    const auto list = categoryList();
    return list && list->isLastPage();
}

void CoursePagedTreeWidget::initConnections()
{
    // Both classes declare these slots: name the paged tree's own.
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, &CoursePagedTreeWidget::onVerScrollBarMoved);
    connect(PCourseManager::getInstance(), &PWyxBaseRequest::sigRequestFinished, this,
            &CoursePagedTreeWidget::onRequestFinished);
}

void CoursePagedTreeWidget::onVerScrollBarMoved()
{
    if (!nearBottom() || m_pagedLoading)
        return;
    requestNextPage();
    m_pagedLoading = true;
    startLoadingRow();
}

bool CoursePagedTreeWidget::requestNextPage()
{
    const QUuid id = sendNextPageRequest();
    if (!id.isNull())
        m_pagedRequest = id;
    return true;
}

void CoursePagedTreeWidget::onRequestFinished(WYXHttp::FinishData data)
{
    if (data.uuid.isNull() || data.uuid != m_pagedRequest)
        return;
    if (data.success) {
        buildTreeByIncrement();
    } else {
        onNetError();
    }
    // onNetError clears the base class's flag, not this one, so it is reset here after success and
    // failure alike.
    m_pagedLoading = false;
}

} // namespace KX
