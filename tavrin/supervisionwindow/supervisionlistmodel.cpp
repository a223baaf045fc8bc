/*
 * Holds one page of courses as a flat list and serves their fields by role. setCourses replaces
 * the page as a whole inside a model reset, and rowOfHost leads from a host back to the row whose
 * tile must be repainted.
 */
#include "supervisionlistmodel.h"

#include "supervisionpagesize.h"

namespace KX {

SupervisionListModel::SupervisionListModel(QObject *parent) : QAbstractListModel(parent) {}

int SupervisionListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_courses.size();
}

QVariant SupervisionListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_courses.size())
        return QVariant();
    const WYXHttp::MonitorCourseInfo &c = m_courses.at(index.row());
    switch (role) {
    case HostNameRole:
        return c.host_name;
    case RoomIdRole:
        return c.room_id;
    case CourseIdRole:
        return c.course_id;
    case SubjectRole:
        return c.subject;
    case RealCourseRole:
        // Any one of these missing makes the row a blank, which the delegate paints dark and does
        // not let be clicked.
        return c.room_id > 0 && c.host_uid > 0 && !c.course_id.isEmpty() && c.course_time != 0;
    case HostUidRole:
        return c.host_uid;
    default:
        return QVariant();
    }
}

void SupervisionListModel::setCourses(const QList<WYXHttp::MonitorCourseInfo> &courses)
{
    beginResetModel();
    m_courses = courses;
    const int pageSize = supervisionPageSize();
    // With a page size of 9, 7 courses get 2 empty records; a longer list is kept whole.
    while (m_courses.size() < pageSize)
        m_courses.append(WYXHttp::MonitorCourseInfo());
    endResetModel();
}

int SupervisionListModel::rowOfHost(int uid) const
{
    for (int i = 0; i < m_courses.size(); ++i)
        if (m_courses.at(i).host_uid == uid)
            return i;
    return -1;
}

} // namespace KX
