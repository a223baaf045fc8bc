#pragma once

#include "fieldconverter.h"

#include <QString>

namespace KX {

// A web courseware chosen on a page.
struct WebCourseInfoMsg
{
    QString url;
    QString courseName;
    int gameType = 0;

    // Appends the converters of "url", "courseName" and "gameType", in this order.
    static void fieldConverters(FieldConverterTable<WebCourseInfoMsg> &table);
};

} // namespace KX
