#pragma once

#include "pcourse.h"

#include <QJsonObject>
#include <QSharedPointer>

namespace CourseFixture {

// A course as the service's list reply carries it; parts left empty are left out.
inline QSharedPointer<PCourse> course(const QJsonObject &base, const QJsonObject &ware = {},
                                      const QJsonObject &record = {})
{
    auto c = QSharedPointer<PCourse>::create();
    QJsonObject info{{QStringLiteral("course_base_info"), base}};
    if (!ware.isEmpty())
        info.insert(QStringLiteral("course_ware_info"), ware);
    if (!record.isEmpty())
        info.insert(QStringLiteral("course_record_info"), record);
    c->updateCourseInfo(info);
    return c;
}

} // namespace CourseFixture
