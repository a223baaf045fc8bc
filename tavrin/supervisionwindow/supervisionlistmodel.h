#pragma once

#include "wyxhttpcourse.h"

#include <QAbstractListModel>
#include <QList>

namespace KX {

// The courses of the page shown, filled up with empty records to a whole page.
class SupervisionListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles {
        HostNameRole = Qt::UserRole + 1,
        RoomIdRole,
        CourseIdRole,
        SubjectRole,
        RealCourseRole,
        HostUidRole,
    };

    explicit SupervisionListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setCourses(const QList<WYXHttp::MonitorCourseInfo> &courses);
    // The first row whose host is uid; -1 when there is none.
    int rowOfHost(int uid) const;

private:
    QList<WYXHttp::MonitorCourseInfo> m_courses;
};

} // namespace KX
