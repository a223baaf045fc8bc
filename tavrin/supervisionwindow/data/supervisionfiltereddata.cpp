/*
 * Keeps the part of the course list that matches the current filter and pages through it with the
 * inherited page manager. A new filter or a changed full list goes through apply(), which rebuilds
 * the list, returns to the first page and announces it. Between rebuilds, pushed course starts and
 * ends adjust the kept list, but only while a filter is in force.
 */
#include "supervisionfiltereddata.h"

#include "wyxlog.h"

#include <QStringList>

namespace KX {

namespace {
// Gives "[3,7]" for the ids 3 and 7, and "[]" for an empty list.
QString idList(const QList<int> &ids)
{
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}
} // namespace

QString SupervisionFilteredData::Data::toLogString() const
{
    return QStringList{QStringLiteral("dept_id_list=%1").arg(idList(dept_id_list)),
                       QStringLiteral("subject_id=%1").arg(subject_id), QStringLiteral("grade_id=%1").arg(grade_id),
                       QStringLiteral("content=%1").arg(content)}
        .join(QLatin1Char(','));
}

SupervisionFilteredData::SupervisionFilteredData(QObject *parent) : SupervisionPageManager(parent)
{
    // Registers the nested type under its full name so that it can travel in queued signals.
    qRegisterMetaType<Data>("KX::SupervisionFilteredData::Data");
}

// A course must meet every criterion that is set; 0 or an empty value means no restriction. The
// first failed one is logged and ends the check.
bool SupervisionFilteredData::passes(const WYXHttp::MonitorCourseInfo &info) const
{
    const Data &f = m_filterData;
    if (f.subject_id != 0 && f.subject_id != info.subject) {
        LOG_INFO(QStringList({QStringLiteral("m_filterData.subject_id=%1").arg(f.subject_id),
                              QStringLiteral("info.subject=%1").arg(info.subject)})
                     .join(QLatin1Char(',')));
        return false;
    }
    if (f.grade_id != 0 && f.grade_id != info.grade) {
        LOG_INFO(QStringList({QStringLiteral("m_filterData.grade_id=%1").arg(f.grade_id),
                              QStringLiteral("info.grade=%1").arg(info.grade)})
                     .join(QLatin1Char(',')));
        return false;
    }
    if (!f.dept_id_list.isEmpty() && !f.dept_id_list.contains(info.dept_id)) {
        LOG_INFO(QStringList({QStringLiteral("m_filterData.dept_id_list=%1").arg(idList(f.dept_id_list)),
                              QStringLiteral("info.dept_id=%1").arg(info.dept_id)})
                     .join(QLatin1Char(',')));
        return false;
    }
    // A case-sensitive part of either the host's name or phone is enough: "138" keeps a host whose
    // phone contains it.
    if (!f.content.isEmpty() && !info.host_name.contains(f.content, Qt::CaseSensitive)
        && !info.host_phone.contains(f.content, Qt::CaseSensitive)) {
        LOG_INFO(QStringList({QStringLiteral("m_filterData.content=%1").arg(f.content),
                              QStringLiteral("info.host_name=%1").arg(info.host_name)})
                     .join(QLatin1Char(',')));
        return false;
    }
    return true;
}

void SupervisionFilteredData::doFilter(const QList<WYXHttp::MonitorCourseInfo> &all, const Data &data)
{
    // An unchanged filter does nothing and emits nothing, even if the list differs; refilter() is
    // the way to apply the same filter to a new list.
    if (data == m_filterData)
        return;
    m_filterData = data;
    apply(all);
}

void SupervisionFilteredData::refilter(const QList<WYXHttp::MonitorCourseInfo> &all) { apply(all); }

void SupervisionFilteredData::apply(const QList<WYXHttp::MonitorCourseInfo> &all)
{
    QList<WYXHttp::MonitorCourseInfo> kept;
    for (const WYXHttp::MonitorCourseInfo &info : all)
        if (passes(info))
            kept.append(info);
    // The order matters: the courses and the page index must be in place before getPageData() is
    // read for the signal, and m_state before receivers run.
    setCourses(kept);
    setPageIndex(0);
    m_state = m_filterData.matchesEverything() ? 0 : 1;
    LOG_INFO(QStringList({QStringLiteral("m_filterData.content=%1").arg(m_filterData.content),
                          QStringLiteral("all.count()=%1").arg(all.count()),
                          QStringLiteral("m_allData.count()=%1").arg(kept.count())})
                 .join(QLatin1Char(',')));
    emit pageMateUpdated(0, pages(kept.size()), getPageData());
}

void SupervisionFilteredData::onCourseStarted(WYXHttp::MonitorCourseInfo info)
{
    // A started course that fails the filter is left out, so the kept list holds only matches
    // without a full rebuild.
    if (isInForce() && passes(info))
        SupervisionPageManager::onCourseStarted(info);
}

void SupervisionFilteredData::onCourseFinished(WYXHttp::MonitorCourseInfo info)
{
    // Matched by id: the finished course leaves the filtered list whatever the push carries.
    if (isInForce())
        SupervisionPageManager::onCourseFinished(info);
}

} // namespace KX
