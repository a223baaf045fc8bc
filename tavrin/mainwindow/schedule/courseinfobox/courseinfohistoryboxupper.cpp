/*
 * Extends the base upper part for finished courses: the base fills its fields first, then the
 * duration is set from course_real_duration, so the later value stands.
 */
#include "courseinfohistoryboxupper.h"

#include "pcourse.h"

#include <QLabel>

namespace KX {

CourseInfoHistoryBoxUpper::CourseInfoHistoryBoxUpper(QWidget *parent) : CourseInfoBoxUpper(parent)
{
    startTimeLabel()->setObjectName(QStringLiteral("HistoryCourseInfoBox_time"));
}

void CourseInfoHistoryBoxUpper::setCourse(QSharedPointer<PCourse> course)
{
    CourseInfoBoxUpper::setCourse(course);
    if (course)
        setDurationSeconds(course->getBaseInfo().course_real_duration);
}

} // namespace KX
