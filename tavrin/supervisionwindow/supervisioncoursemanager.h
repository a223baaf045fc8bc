#pragma once

#include "supervisionfiltereddata.h"
#include "supervisionpagemanager.h"

namespace KX {

// All monitored courses of the organisation, with the filtered data beside them: while a filter
// is in force the pages, the page moves and the pushes shown are the filtered list's, and the
// full list only keeps up with the pushes quietly.
class SupervisionCourseManager : public SupervisionPageManager
{
    Q_OBJECT
public:
    explicit SupervisionCourseManager(QObject *parent = nullptr);

    void applyFilter(KX::SupervisionFilteredData::Data data);
    SupervisionFilteredData *filteredData() const { return m_filteredData; }

public slots:
    void gotoNextPage() override;
    void gotoPrevPage() override;

protected slots:
    void onCourseStarted(WYXHttp::MonitorCourseInfo info) override;
    void onCourseFinished(WYXHttp::MonitorCourseInfo info) override;

protected:
    void onCoursesReplaced() override;

private:
    SupervisionFilteredData *m_filteredData = nullptr;
};

} // namespace KX
