/*
 * Keeps two 16-bit running maxima in file-level variables, picks the media address of a record and
 * prints a record for the log. The Next functions raise a counter before returning it, so the
 * first number given out is 1, and a Set makes the following Next continue from that value: after
 * setting 7 it returns 8.
 */
#include "coursewarecommon.h"

#include <QDebug>

namespace KX {

namespace {
quint16 g_maxId = 0;
quint16 g_maxZOrder = 0;
} // namespace

quint16 NextCoursewareId() { return ++g_maxId; }
quint16 GetMaxCoursewareId() { return g_maxId; }
void SetMaxCoursewareId(quint16 value) { g_maxId = value; }
quint16 NextZOrder() { return ++g_maxZOrder; }
quint16 GetMaxZOrder() { return g_maxZOrder; }
void SetMaxZOrder(quint16 value) { g_maxZOrder = value; }

void PreferConvertedMediaUrl(CoursewareInfo &info)
{
    // The original address is overwritten, so later readers of the record see just the converted
    // one. The empty check keeps a file without a conversion playable from its original.
    if ((info.type == CoursewareAudio || info.type == CoursewareVideo) && !info.converted_file_url.isEmpty())
        info.original_file_url = info.converted_file_url;
}

QDebug operator<<(QDebug debug, const CoursewareInfo &info)
{
    // Restores the caller's spacing and quoting on return, as both are changed below.
    const QDebugStateSaver saver(debug);
    debug.nospace().noquote();
    const QStringList parts{
        QStringLiteral("id=%1").arg(info.id),
        QStringLiteral("zorder=%1").arg(info.zorder),
        QStringLiteral("operable=%1").arg(info.operable),
        QStringLiteral("pen_operable=%1").arg(info.pen_operable),
        QStringLiteral("flags=%1").arg(info.flags),
        QStringLiteral("uid=%1").arg(info.uid),
        QStringLiteral("type=%1").arg(info.type),
        QStringLiteral("net_path=%1").arg(info.net_path),
        QStringLiteral("file_name=%1").arg(info.file_name),
        QStringLiteral("original_file_url=%1").arg(info.original_file_url),
        QStringLiteral("converted_file_url=%1").arg(info.converted_file_url),
        QStringLiteral("zip_file_url=%1").arg(info.zip_file_url),
    };
    QVector<QString> marks;
    for (const CoursewareBookmark &mark : info.bookmark_vec)
        marks.append(QStringLiteral("pos=%1").arg(mark.pos) + QLatin1Char(',') + QStringLiteral("desc=%1").arg(mark.desc));
    debug << parts.join(QLatin1Char(',')) << ',' << "bookmark_vec=";
    debug.quote();
    debug << marks;
    return debug;
}

} // namespace KX
