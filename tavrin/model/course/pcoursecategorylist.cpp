/*
 * Keeps a schedule list that grows page by page. parse fills a new list from one reply, appendPage
 * joins such a list to an existing one, and findCourse and removeCourse then work across the
 * groups. The groups are shared pointers, so a group is the same object in the list, in
 * m_lastCategory and with outside holders, and a change to its courses shows in each place.
 */
#include "pcoursecategorylist.h"

#include "pcourse.h"
#include "pcoursecategory.h"

#include <QJsonArray>

PCourseCategoryList::PCourseCategoryList(QObject *parent) : QObject(parent) {}

void PCourseCategoryList::parse(const QJsonObject &obj)
{
    if (obj.isEmpty())
        return;
    // A reply without offset keeps the former value, while a missing total_count sets the total to
    // 0.
    if (obj.contains(QStringLiteral("offset")))
        m_offset = obj.value(QStringLiteral("offset")).toInt();
    m_totalCount = obj.value(QStringLiteral("total_count")).toInt();
    const QJsonArray categories = obj.value(QStringLiteral("category_list")).toArray();
    for (const QJsonValue &element : categories) {
        auto category = QSharedPointer<PCourseCategory>::create();
        category->parseCourseCategory(element.toObject());
        // Groups are added to what is there, so parse expects a new list; a second call would list
        // them twice.
        m_categoryList.append(category);
    }
}

void PCourseCategoryList::appendPage(const QSharedPointer<PCourseCategoryList> &page)
{
    if (!page)
        return;
    m_offset = page->m_offset;
    if (page->m_courseType != m_courseType)
        return;
    QList<QSharedPointer<PCourseCategory>> groups = page->m_categoryList;
    // With A[c1, c2] last here and A[c3], B in the page, A becomes [c1, c2, c3] and just B is
    // appended. groups is a copy, so removeFirst leaves the page's own list alone.
    if (!m_categoryList.isEmpty() && !groups.isEmpty()
        && groups.first()->m_categoryName == m_categoryList.last()->m_categoryName) {
        m_categoryList.last()->m_courseList.append(groups.first()->m_courseList);
        groups.removeFirst();
    }
    m_categoryList.append(groups);
}

QSharedPointer<PCourse> PCourseCategoryList::findCourse(const QString &courseId) const
{
    if (m_lastCategory) {
        if (QSharedPointer<PCourse> course = m_lastCategory->findCourse(courseId))
            return course;
    }
    for (const QSharedPointer<PCourseCategory> &category : m_categoryList) {
        if (QSharedPointer<PCourse> course = category->findCourse(courseId))
            return course;
    }
    return {};
}

void PCourseCategoryList::removeCourse(const QString &courseId)
{
    for (auto it = m_categoryList.begin(); it != m_categoryList.end();) {
        QList<QSharedPointer<PCourse>> &courses = (*it)->m_courseList;
        bool found = false;
        for (int i = 0; i < courses.size(); ++i) {
            if (courses.at(i)->getBaseInfo().course_id == courseId) {
                courses.removeAt(i);
                found = true;
                // The next page starts one earlier now; -1 (no more pages) and 0 stay.
                if (m_offset > 0)
                    --m_offset;
                m_totalCount = qMax(0, m_totalCount - 1);
                break;
            }
        }
        // Done for each group visited, so groups that were already empty ahead of the match go as
        // well; those behind it are not looked at.
        if (courses.isEmpty())
            it = m_categoryList.erase(it);
        else
            ++it;
        if (found)
            return;
    }
}

int PCourseCategoryList::indexOfCategory(const QString &name, QSharedPointer<PCourseCategory> &category) const
{
    for (int i = 0; i < m_categoryList.size(); ++i) {
        if (m_categoryList.at(i)->m_categoryName == name) {
            // category is written only on a match; after -1 it still holds what the caller put in.
            category = m_categoryList.at(i);
            return i;
        }
    }
    return -1;
}

QString PCourseCategoryList::toLogString() const
{
    QString text = QStringList{QStringLiteral("m_courseType=%1").arg(m_courseType),
                               QStringLiteral("m_offset=%1").arg(m_offset),
                               QStringLiteral("m_categoryList.size()=%1").arg(m_categoryList.size())}
                       .join(QLatin1Char(','));
    text += QLatin1Char('{');
    for (const QSharedPointer<PCourseCategory> &category : m_categoryList)
        text += QLatin1Char('[') + category->toLogString() + QStringLiteral("],");
    text += QLatin1Char('}');
    return text;
}
