#pragma once

#include "supervisionpagemanager.h"

#include <QList>
#include <QString>

namespace KX {

// The monitored courses that pass the filter bar, paged like the full list. It is in force while
// the filter last applied is not the one that matches every course; only then does it follow
// the pushes, taking a started course when it passes the same tests as the filter.
class SupervisionFilteredData : public SupervisionPageManager
{
    Q_OBJECT
public:
    struct Data
    {
        QList<int> dept_id_list;
        int subject_id = 0;
        int grade_id = 0;
        QString content;

        bool operator==(const Data &o) const
        {
            return dept_id_list == o.dept_id_list && subject_id == o.subject_id && grade_id == o.grade_id
                && content == o.content;
        }
        bool operator!=(const Data &o) const { return !(*this == o); }
        bool matchesEverything() const { return *this == Data(); }
        QString toLogString() const;
    };

    explicit SupervisionFilteredData(QObject *parent = nullptr);

    // Picks the courses of all that pass data, in list order, and shows their first page; nothing
    // when data is the filter already applied.
    void doFilter(const QList<WYXHttp::MonitorCourseInfo> &all, const Data &data);
    // The same filter again over a new full list.
    void refilter(const QList<WYXHttp::MonitorCourseInfo> &all);

    bool isInForce() const { return m_state > 0; }
    Data filterData() const { return m_filterData; }
    // The tests of doFilter; logs the first one that fails.
    bool passes(const WYXHttp::MonitorCourseInfo &info) const;

protected slots:
    void onCourseStarted(WYXHttp::MonitorCourseInfo info) override;
    void onCourseFinished(WYXHttp::MonitorCourseInfo info) override;

private:
    void apply(const QList<WYXHttp::MonitorCourseInfo> &all);

    int m_state = -1;
    Data m_filterData;
};

} // namespace KX

Q_DECLARE_METATYPE(KX::SupervisionFilteredData::Data)
