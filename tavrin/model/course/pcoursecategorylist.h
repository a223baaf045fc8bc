#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

class PCourse;
class PCourseCategory;

// One paged course list of the schedule (future or past courses): its groups, the offset of the
// next page (-1 after the last page) and the server's total.
class PCourseCategoryList : public QObject
{
    Q_OBJECT
public:
    explicit PCourseCategoryList(QObject *parent = nullptr);

    // Fills the list from a course-list reply; an empty object changes nothing.
    void parse(const QJsonObject &obj);
    // Merges a following page: a group that straddles the two pages stays one group.
    void appendPage(const QSharedPointer<PCourseCategoryList> &page);
    QSharedPointer<PCourse> findCourse(const QString &courseId) const;
    // Takes a finished course out; emptied groups go with it.
    void removeCourse(const QString &courseId);

    QList<QSharedPointer<PCourseCategory>> getCategoryList() const { return m_categoryList; }
    int getCourseType() const { return m_courseType; }
    int getOffset() const { return m_offset; }
    int getTotalCount() const { return m_totalCount; }
    bool isLastPage() const { return m_offset == -1; }
    QSharedPointer<PCourseCategory> getLastCategory() const { return m_lastCategory; }
    void setLastCategory(const QSharedPointer<PCourseCategory> &category) { m_lastCategory = category; }
    int indexOfCategory(const QString &name, QSharedPointer<PCourseCategory> &category) const;
    QString toLogString() const;

private:
    int m_courseType = 1;
    int m_offset = 0;
    int m_totalCount = 0;
    QList<QSharedPointer<PCourseCategory>> m_categoryList;
    QSharedPointer<PCourseCategory> m_lastCategory;
};
