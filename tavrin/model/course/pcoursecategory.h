#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

class PCourse;

// One heading of the schedule and its courses, in the server's order.
class PCourseCategory : public QObject
{
    Q_OBJECT
public:
    explicit PCourseCategory(QObject *parent = nullptr);

    // Fills the group from one element of "category_list"; the course list is always replaced.
    void parseCourseCategory(const QJsonObject &obj);

    QString getCategoryName() const { return m_categoryName; }
    QString getDisplayName() const { return m_displayName; }
    QList<QSharedPointer<PCourse>> getCourseList() const { return m_courseList; }
    QSharedPointer<PCourse> findCourse(const QString &courseId) const;
    QString toLogString() const;

private:
    friend class PCourseCategoryList;

    QString m_categoryName;
    QString m_displayName;
    QList<QSharedPointer<PCourse>> m_courseList;
};
