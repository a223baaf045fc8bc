/*
 * Pairs field names with the message members that hold their values, one converter per field.
 */
#include "webcourseinfomsg.h"

namespace KX {

void WebCourseInfoMsg::fieldConverters(FieldConverterTable<WebCourseInfoMsg> &table)
{
    table.emplace_back(new FieldConverter<WebCourseInfoMsg, QString>(QStringLiteral("url"), &WebCourseInfoMsg::url));
    table.emplace_back(new FieldConverter<WebCourseInfoMsg, QString>(QStringLiteral("courseName"),
                                                                     &WebCourseInfoMsg::courseName));
    // The converter's second type argument follows the member: int here, QString for the two
    // above.
    table.emplace_back(new FieldConverter<WebCourseInfoMsg, int>(QStringLiteral("gameType"),
                                                                 &WebCourseInfoMsg::gameType));
}

} // namespace KX
