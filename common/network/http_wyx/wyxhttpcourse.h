#pragma once

#include "wyxhttpcommon.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>

namespace WYXHttp {

struct PushCounterData;

// Base data of a course: ids, times, host and assistant.
struct CourseBaseInfo
{
    QString course_id;
    int room_id = 0;
    qint64 course_time = 0;
    qint64 course_duration = 0;
    qint64 course_real_time = 0;
    qint64 course_real_duration = 0;
    qint64 course_delay_duration = 0;
    qint64 course_advance_duration = 0;
    qint64 server_time = 0;
    qint64 course_end_time = 0;
    QString course_name;
    int course_type = 0;
    int course_status = 0;
    QString course_invitation_code;
    int course_report_status = 0;
    QString course_report_url;
    int host_uid = 0;
    QString host_phone;
    QString host_name;
    QString host_photo;
    int assistant_uid = 0;
    QString assistant_phone;
    QString assistant_name;
    QString assistant_photo;

    static CourseBaseInfo fromJson(const QJsonObject &obj);
    QString toLogString() const;
    // The timing record carries the server's time of this record, not the current time.
    PushCounterData toPushCounterData() const;
};

// One background and watermark picture; positions are fractions of the area.
struct WatermarkInfo
{
    QString bg_color;
    double image_x = 0.0;
    double image_y = 0.0;
    double image_width = 0.0;
    double image_height = 0.0;
    QString image_url;

    static WatermarkInfo fromJson(const QJsonObject &obj);
    QString toLogString() const;
    // Each of the four placement values lies within [0, 1].
    bool isValid() const;
};

// Theme of the video area and the board.
struct WatermarkConfig
{
    int board_mode = 0;
    WatermarkInfo watermark_video;
    WatermarkInfo watermark_white_board;

    static WatermarkConfig fromJson(const QJsonObject &obj);
    QString toLogString() const;
    QString videoBgColor() const;
    QString whiteBoardBgColor() const;

    // The widget kit's theme-colour lookup, installed at start-up by the layer that owns the
    // theme (this library may not reach it). Without one a colour comes back unchanged.
    using ThemeColorLookup = std::function<QString(const QString &)>;
    static void setThemeColorLookup(ThemeColorLookup lookup);
};

// Classroom configuration of a course.
struct CourseConfigInfo
{
    int stage_count = 0;
    int focus_mode = 0;
    int course_mode = 0;
    int resolution_type = 0;
    int small_width = 0;
    int small_height = 0;
    int big_width = 0;
    int big_height = 0;
    WatermarkConfig theme;

    static CourseConfigInfo fromJson(const QJsonObject &obj);
    QString toLogString() const;
};

// Recording of a course.
struct CourseRecordInfo
{
    int record_status = 0;
    QString record_url;
    qint64 record_duration = 0;
    QString record_md5;
    int record_size = 0;

    static CourseRecordInfo fromJson(const QJsonObject &obj);
    QString toLogString() const;
};

// A course as the service sends it.
struct CourseInfo
{
    FileInfo courseWareInfo;
    CourseBaseInfo courseBaseInfo;
    CourseConfigInfo courseConfigInfo;
    CourseRecordInfo courseRecordInfo;

    static CourseInfo fromJson(const QJsonObject &obj);
    QString toLogString() const;
};

// The signed-in user's group in a course.
struct GroupInfo
{
    int group_id = 0;
    QString group_name;

    static GroupInfo fromJson(const QJsonObject &obj);
    QString toLogString() const;
};

// The room data of a course.
struct RoomInfo
{
    QString data;

    static RoomInfo fromJson(const QJsonObject &obj);
    QString toLogString() const;
};

// One member of a course.
struct MemberInfo
{
    int uid = 0;
    QString name;
    QString nick_name;
    QString phone;
    QString photo;
    int identity = 0;
    int attendance_status = 0;
    int praise_count = 0;
    qint64 on_course_duration = 0;
    qint64 enter_room_time = 0;
    qint64 exit_room_time = 0;
    int online_status = 0;
    QString group_name;
    qint64 online_duration = 0;
    ClientInfo device_info;
    // Filled by the course model for sorting; never read from JSON.
    QList<QPair<QVariant, QVariant>> sortKey;
    QList<QPair<QVariant, QVariant>> orderKey;

    static MemberInfo fromJson(const QJsonObject &obj);
};

// The member list of a course, assembled by the course model.
struct RspMemberInfo
{
    QList<MemberInfo> memberList;
    int onlineCount = 0;
};

// A running course that a supervisor may watch.
struct MonitorCourseInfo
{
    QString course_id;
    int room_id = 0;
    qint64 course_time = 0;
    int host_uid = 0;
    QString host_name;
    QString host_phone;
    int subject = 0;
    int grade = 0;
    int org_id = 0;
    int dept_id = 0;

    static MonitorCourseInfo fromJson(const QJsonObject &obj);
    static QList<MonitorCourseInfo> fromJson(const QJsonArray &arr);
    QJsonObject toJson() const;
};

// Data of the monitored-course list reply.
struct RspMonitorList
{
    QList<MonitorCourseInfo> courseList;

    static RspMonitorList fromJson(const QJsonObject &obj);
};

// Timing of the current course.
struct PushCounterData
{
    QString course_id;
    qint64 course_end_time = 0;
    qint64 course_time = 0;
    qint64 course_real_time = 0;
    qint64 server_time = 0;

    static PushCounterData fromJson(const QJsonObject &obj);
    QString toLogString() const;
};

QDebug operator<<(QDebug dbg, const CourseBaseInfo &info);
QDebug operator<<(QDebug dbg, const CourseConfigInfo &info);
QDebug operator<<(QDebug dbg, const CourseRecordInfo &info);
QDebug operator<<(QDebug dbg, const CourseInfo &info);
QDebug operator<<(QDebug dbg, const WatermarkConfig &info);
QDebug operator<<(QDebug dbg, const WatermarkInfo &info);
QDebug operator<<(QDebug dbg, const GroupInfo &info);
QDebug operator<<(QDebug dbg, const RoomInfo &info);
QDebug operator<<(QDebug dbg, const PushCounterData &info);

} // namespace WYXHttp

Q_DECLARE_METATYPE(WYXHttp::CourseInfo)
Q_DECLARE_METATYPE(WYXHttp::MemberInfo)
Q_DECLARE_METATYPE(WYXHttp::RspMemberInfo)
Q_DECLARE_METATYPE(WYXHttp::MonitorCourseInfo)
Q_DECLARE_METATYPE(WYXHttp::RspMonitorList)
Q_DECLARE_METATYPE(WYXHttp::PushCounterData)
