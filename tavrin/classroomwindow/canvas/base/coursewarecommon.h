#pragma once

#include "coursewaretype.h"
#include "viewsize.h"

#include <QString>
#include <QVector>
#include <QtGlobal>

class QDebug;

// The record of one item open on the classroom canvas, the process-wide id and z-order counters
// and the classroom mode handed to every courseware view. GUI thread only.
namespace KX {

enum ClassMode : int {
    ClassModeLive = 0,
    ClassModeReplay = 1,
};

struct CoursewareBookmark
{
    qint32 pos = 0;
    QString desc;
};

struct CoursewareInfo
{
    quint16 id = 0;
    quint16 zorder = 0;
    bool operable = false;     // local: from the local user's rights, never from the wire
    bool pen_operable = false; // local, like operable
    qint32 flags = 0;          // 1 the main board, 2 the course's main courseware; kept intact
    qint32 uid = 0;
    qint32 type = 0;
    QString net_path;
    QString file_name;
    QString original_file_url;
    QString converted_file_url;
    QString zip_file_url;
    QVector<CoursewareBookmark> bookmark_vec;
    bool is_public = false;   // local
    qint32 sync_type = 0;     // local: 1 members scroll freely, else they follow
    qint32 source_kind = 0;   // local: the picker's game type; 1..3 an extension courseware

    bool IsExtensionSource() const { return source_kind >= 1 && source_kind <= 3; }
};

// Courseware type numbers.
enum CoursewareType : int {
    CoursewareUnknown = 0,
    CoursewareBoard = 1,
    CoursewarePdf = 2,
    CoursewareDocument = 3,
    CoursewareSlides = 4,
    CoursewareAudio = 5,
    CoursewareVideo = 6,
    CoursewareWeb = 7,
    CoursewarePicture = 8,
};

// The running maximum courseware id and z-order; 16-bit, so they wrap past 65535.
quint16 NextCoursewareId();
quint16 GetMaxCoursewareId();
void SetMaxCoursewareId(quint16 value);
quint16 NextZOrder();
quint16 GetMaxZOrder();
void SetMaxZOrder(quint16 value);

// Audio and video are fetched from the transcoded stream whenever there is one.
void PreferConvertedMediaUrl(CoursewareInfo &info);

// The pairs of the record joined by ",", the bookmarks in the vector form of QDebug.
QDebug operator<<(QDebug debug, const CoursewareInfo &info);

} // namespace KX
