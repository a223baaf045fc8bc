#pragma once

#include "coursetreewidget.h"

namespace KX {

// The finished meetings: the same tree over the history list, with its own paging state.
class CoursePagedTreeWidget : public CourseTreeWidget
{
    Q_OBJECT
public:
    explicit CoursePagedTreeWidget(QWidget *parent = nullptr);

    void init() override;
    QSharedPointer<PCourseCategoryList> categoryList() override;
    bool isLoading() const override { return m_pagedLoading; }

public slots:
    void onVerScrollBarMoved() override;
    void onRequestFinished(WYXHttp::FinishData data);

protected:
    void initConnections() override;
    int listType() override;
    bool isLastPage() override;
    bool requestNextPage() override;

private:
    bool m_pagedLoading = false;
    QUuid m_pagedRequest;
};

} // namespace KX
