/*
 * Builds one group of courses from JSON and looks courses up in it by id. Parsing makes a new
 * PCourse for each array element, so objects handed out earlier live on with their holders but are
 * no longer the ones listed.
 */
#include "pcoursecategory.h"

#include "pcourse.h"
#include "wyxlog.h"

#include <QJsonArray>

PCourseCategory::PCourseCategory(QObject *parent) : QObject(parent) {}

void PCourseCategory::parseCourseCategory(const QJsonObject &obj)
{
    // A name absent from obj keeps its former value, unlike the course list, which a missing
    // course_list empties.
    if (obj.contains(QStringLiteral("category_name")))
        m_categoryName = obj.value(QStringLiteral("category_name")).toString();
    if (obj.contains(QStringLiteral("display_name")))
        m_displayName = obj.value(QStringLiteral("display_name")).toString();

    const QJsonArray courseListArray = obj.value(QStringLiteral("course_list")).toArray();
    LOG_DEBUG(QStringLiteral("courseListArray.count()=%1").arg(courseListArray.count()));
    m_courseList.clear();
    for (const QJsonValue &element : courseListArray) {
        auto course = QSharedPointer<PCourse>::create();
        // An element that is no object arrives here as an empty one, which changes nothing: the
        // course is still listed, with default values.
        course->updateCourseInfo(element.toObject());
        m_courseList.append(course);
    }
}

QSharedPointer<PCourse> PCourseCategory::findCourse(const QString &courseId) const
{
    for (const QSharedPointer<PCourse> &course : m_courseList) {
        if (course->getBaseInfo().course_id == courseId)
            return course;
    }
    // PCourseCategoryList::findCourse tests for this null pointer to go on with the next group.
    return {};
}

QString PCourseCategory::toLogString() const
{
    QString text = QStringList{QStringLiteral("m_categoryName=%1").arg(m_categoryName),
                               QStringLiteral("m_displayName=%1").arg(m_displayName),
                               QStringLiteral("m_courseList.size()=%1").arg(m_courseList.size())}
                       .join(QLatin1Char(','));
    text += QStringLiteral("m_courseList{");
    for (const QSharedPointer<PCourse> &course : m_courseList)
        text += QLatin1Char('[') + course->toLogString() + QStringLiteral("],");
    text += QLatin1Char('}');
    return text;
}
