/*
 * Turns course-related JSON into plain value records, renders most of them as log text, and
 * chooses the background colours of the video area and the board. Parsing runs top down:
 * CourseInfo hands each nested object to the fromJson of its part, the configuration passes its
 * theme on to WatermarkConfig, and that fills two WatermarkInfo records; the log text follows the
 * same nesting. No reader here reports failure, so a missing or mistyped field shows up as a
 * default. The records share no state except one theme-colour lookup, which must be installed
 * before videoBgColor can return a themed colour.
 */
#include "wyxhttpcourse.h"

#include "wyxhttpjson.h"

namespace WYXHttp {

using namespace Json;

namespace {

// Separates the fields of one record and also nested records, so inside a longer log text only the
// name= prefix shows where an inner record starts.
const QString kSep = QStringLiteral(",");

// The function-local static is built on first use, so it exists even if another file's static
// initialiser asks for it early. Returning a reference lets setThemeColorLookup assign through it.
// The language guards only the construction, so an assignment has to be finished before other
// threads read colours.
WatermarkConfig::ThemeColorLookup &themeColorLookup()
{
    static WatermarkConfig::ThemeColorLookup lookup;
    return lookup;
}

// Both ends count as inside: 0.0 and 1.0 pass, while -0.1 and 1.01 do not.
bool isFraction(double v)
{
    return v >= 0.0 && v <= 1.0;
}

} // namespace

// A record comes back even from {}. The reader has to fit the field: int64 accepts decimal text,
// so "course_time": "5000" gives 5000, while int32 takes only numbers, so "room_id": "12" gives 0.
// A course_id sent as a number gives an empty text.
CourseBaseInfo CourseBaseInfo::fromJson(const QJsonObject &obj)
{
    CourseBaseInfo r;
    r.course_id = text(obj, QStringLiteral("course_id"));
    r.room_id = int32(obj, QStringLiteral("room_id"));
    r.course_time = int64(obj, QStringLiteral("course_time"));
    r.course_duration = int64(obj, QStringLiteral("course_duration"));
    r.course_real_time = int64(obj, QStringLiteral("course_real_time"));
    r.course_real_duration = int64(obj, QStringLiteral("course_real_duration"));
    r.course_delay_duration = int64(obj, QStringLiteral("course_delay_duration"));
    r.course_advance_duration = int64(obj, QStringLiteral("course_advance_duration"));
    r.server_time = int64(obj, QStringLiteral("server_time"));
    r.course_end_time = int64(obj, QStringLiteral("course_end_time"));
    r.course_name = text(obj, QStringLiteral("course_name"));
    r.course_type = int32(obj, QStringLiteral("course_type"));
    r.course_status = int32(obj, QStringLiteral("course_status"));
    r.course_invitation_code = text(obj, QStringLiteral("course_invitation_code"));
    r.course_report_status = int32(obj, QStringLiteral("course_report_status"));
    r.course_report_url = text(obj, QStringLiteral("course_report_url"));
    r.host_uid = int32(obj, QStringLiteral("host_uid"));
    r.host_phone = text(obj, QStringLiteral("host_phone"));
    r.host_name = text(obj, QStringLiteral("host_name"));
    r.host_photo = text(obj, QStringLiteral("host_photo"));
    r.assistant_uid = int32(obj, QStringLiteral("assistant_uid"));
    r.assistant_phone = text(obj, QStringLiteral("assistant_phone"));
    r.assistant_name = text(obj, QStringLiteral("assistant_name"));
    r.assistant_photo = text(obj, QStringLiteral("assistant_photo"));
    return r;
}

// Fields are joined with commas within a group and the four groups with semicolons, which keeps
// course, times, host and assistant apart in one long line.
QString CourseBaseInfo::toLogString() const
{
    const QStringList course = {
        logPart("course_id", course_id),
        logPart("room_id", room_id),
        logPart("course_name", course_name),
        logPart("course_type", course_type),
        logPart("course_status", course_status),
        logPart("course_invitation_code", course_invitation_code),
        logPart("course_report_status", course_report_status),
        logPart("course_report_url", course_report_url),
    };
    const QStringList times = {
        logPart("course_time", course_time),
        logPart("course_duration", course_duration),
        logPart("course_real_time", course_real_time),
        logPart("course_real_duration", course_real_duration),
        logPart("course_delay_duration", course_delay_duration),
        logPart("course_advance_duration", course_advance_duration),
        logPart("server_time", server_time),
        logPart("course_end_time", course_end_time),
    };
    const QStringList host = {
        logPart("host_uid", host_uid),
        logPart("host_phone", host_phone),
        logPart("host_name", host_name),
        logPart("host_photo", host_photo),
    };
    const QStringList assistant = {
        logPart("assistant_uid", assistant_uid),
        logPart("assistant_phone", assistant_phone),
        logPart("assistant_name", assistant_name),
        logPart("assistant_photo", assistant_photo),
    };
    return QStringList{course.join(kSep), times.join(kSep), host.join(kSep), assistant.join(kSep)}
        .join(QLatin1Char(';'));
}

// Fills the same five fields that PushCounterData::fromJson reads, so a record taken from a loaded
// course has the same shape as one read from JSON. A field added to PushCounterData needs filling
// in both places.
PushCounterData CourseBaseInfo::toPushCounterData() const
{
    PushCounterData r;
    r.course_id = course_id;
    r.course_end_time = course_end_time;
    r.course_time = course_time;
    r.course_real_time = course_real_time;
    r.server_time = server_time;
    return r;
}

// An absent or non-numeric placement value becomes 0.0, which still lies within the range isValid
// tests.
WatermarkInfo WatermarkInfo::fromJson(const QJsonObject &obj)
{
    WatermarkInfo r;
    r.bg_color = text(obj, QStringLiteral("bg_color"));
    r.image_x = real(obj, QStringLiteral("image_x"));
    r.image_y = real(obj, QStringLiteral("image_y"));
    r.image_width = real(obj, QStringLiteral("image_width"));
    r.image_height = real(obj, QStringLiteral("image_height"));
    r.image_url = text(obj, QStringLiteral("image_url"));
    return r;
}

QString WatermarkInfo::toLogString() const
{
    return QStringList{
        logPart("bg_color", bg_color),
        logPart("image_x", image_x),
        logPart("image_y", image_y),
        logPart("image_width", image_width),
        logPart("image_height", image_height),
        logPart("image_url", image_url),
    }.join(kSep);
}

// Each value is tested by itself and sums are not: image_x 0.8 with image_width 0.5 passes
// although the right edge lies at 1.3. The colour and the URL take no part, so a
// default-constructed record is valid too.
bool WatermarkInfo::isValid() const
{
    // A NaN fails every comparison and so is never a usable placement.
    return isFraction(image_x) && isFraction(image_y) && isFraction(image_width)
        && isFraction(image_height);
}

WatermarkConfig WatermarkConfig::fromJson(const QJsonObject &obj)
{
    WatermarkConfig r;
    r.board_mode = int32(obj, QStringLiteral("board_mode"));
    // toObject() turns a missing or non-object value into {}, so the nested record holds defaults,
    // and its empty bg_color later sends the colour getters to their fallbacks.
    r.watermark_video = WatermarkInfo::fromJson(obj.value(QStringLiteral("video")).toObject());
    r.watermark_white_board =
        WatermarkInfo::fromJson(obj.value(QStringLiteral("white_board")).toObject());
    return r;
}

// The nested texts are appended as they stand; passing them through logPart would format already
// formatted text a second time.
QString WatermarkConfig::toLogString() const
{
    return QStringList{
        logPart("board_mode", board_mode),
        QStringLiteral("watermark_video=") + watermark_video.toLogString(),
        QStringLiteral("watermark_white_board=") + watermark_white_board.toLogString(),
    }.join(kSep);
}

// The colour from the reply wins, then the fixed colour for a non-zero board_mode, and last the
// themed base colour. Only the last goes through the lookup, so a colour sent by the server is
// returned unaltered and unchecked.
QString WatermarkConfig::videoBgColor() const
{
    if (!watermark_video.bg_color.isEmpty())
        return watermark_video.bg_color;
    if (board_mode != 0)
        return QStringLiteral("#333333");
    const QString base = QStringLiteral("#017578");
    const ThemeColorLookup &lookup = themeColorLookup();
    // The test is needed because calling an empty std::function throws std::bad_function_call. The
    // lookup runs on each call, so a changed theme takes effect without parsing the record again.
    return lookup ? lookup(base) : base;
}

// Keeps the precedence of videoBgColor, but both fallbacks are fixed and the theme lookup is not
// consulted: without a colour in the reply, board_mode 0 gives #F6F6F6 and 1 gives #3E3E3E.
QString WatermarkConfig::whiteBoardBgColor() const
{
    if (!watermark_white_board.bg_color.isEmpty())
        return watermark_white_board.bg_color;
    return board_mode != 0 ? QStringLiteral("#3E3E3E") : QStringLiteral("#F6F6F6");
}

// Affects every WatermarkConfig, existing ones included, since colours are computed on request and
// not stored. Passing an empty function removes the lookup, and videoBgColor then returns its base
// colour. Whatever the function captures by reference must outlive its installation here.
void WatermarkConfig::setThemeColorLookup(ThemeColorLookup lookup)
{
    themeColorLookup() = std::move(lookup);
}

// Modes and sizes are stored as sent, without range checks: 0 can mean an absent key or a real 0,
// and negative numbers pass through.
CourseConfigInfo CourseConfigInfo::fromJson(const QJsonObject &obj)
{
    CourseConfigInfo r;
    r.stage_count = int32(obj, QStringLiteral("stage_count"));
    r.focus_mode = int32(obj, QStringLiteral("focus_mode"));
    r.course_mode = int32(obj, QStringLiteral("course_mode"));
    r.resolution_type = int32(obj, QStringLiteral("resolution_type"));
    r.small_width = int32(obj, QStringLiteral("small_width"));
    r.small_height = int32(obj, QStringLiteral("small_height"));
    r.big_width = int32(obj, QStringLiteral("big_width"));
    r.big_height = int32(obj, QStringLiteral("big_height"));
    r.theme = WatermarkConfig::fromJson(obj.value(QStringLiteral("theme")).toObject());
    return r;
}

QString CourseConfigInfo::toLogString() const
{
    return QStringList{
        logPart("stage_count", stage_count),
        logPart("focus_mode", focus_mode),
        logPart("course_mode", course_mode),
        logPart("resolution_type", resolution_type),
        logPart("small_width", small_width),
        logPart("small_height", small_height),
        logPart("big_width", big_width),
        logPart("big_height", big_height),
        QStringLiteral("theme=") + theme.toLogString(),
    }.join(kSep);
}

// The two readers treat fractions differently: record_duration is rounded, so 12.6 gives 13, while
// a fractional record_size gives 0.
CourseRecordInfo CourseRecordInfo::fromJson(const QJsonObject &obj)
{
    CourseRecordInfo r;
    r.record_status = int32(obj, QStringLiteral("record_status"));
    r.record_url = text(obj, QStringLiteral("record_url"));
    r.record_duration = int64(obj, QStringLiteral("record_duration"));
    r.record_md5 = text(obj, QStringLiteral("record_md5"));
    r.record_size = int32(obj, QStringLiteral("record_size"));
    return r;
}

QString CourseRecordInfo::toLogString() const
{
    return QStringList{
        logPart("record_status", record_status),
        logPart("record_url", record_url),
        logPart("record_duration", record_duration),
        logPart("record_md5", record_md5),
        logPart("record_size", record_size),
    }.join(kSep);
}

CourseInfo CourseInfo::fromJson(const QJsonObject &obj)
{
    // The parts are optional in a reply: their absence is not logged, their keys are.
    CourseInfo r;
    r.courseWareInfo = FileInfo::fromJson(obj.value(QStringLiteral("course_ware_info")).toObject());
    r.courseBaseInfo =
        CourseBaseInfo::fromJson(obj.value(QStringLiteral("course_base_info")).toObject());
    // A missing configuration still walks the whole subtree with {}. That gives 21 missing-key
    // lines: 8 for the configuration's own fields, 1 for board_mode and 6 for each of the two
    // watermarks.
    r.courseConfigInfo =
        CourseConfigInfo::fromJson(obj.value(QStringLiteral("course_config_info")).toObject());
    r.courseRecordInfo =
        CourseRecordInfo::fromJson(obj.value(QStringLiteral("course_record_info")).toObject());
    return r;
}

// Commas separate the four parts, while semicolons appear inside courseBaseInfo, so a semicolon
// does not mark the end of a part.
QString CourseInfo::toLogString() const
{
    return QStringList{
        QStringLiteral("courseWareInfo=") + courseWareInfo.toLogString(),
        QStringLiteral("courseBaseInfo=") + courseBaseInfo.toLogString(),
        QStringLiteral("courseConfigInfo=") + courseConfigInfo.toLogString(),
        QStringLiteral("courseRecordInfo=") + courseRecordInfo.toLogString(),
    }.join(kSep);
}

// A group_id of 0 results from an absent key as well as from a sent 0; the record cannot tell them
// apart.
GroupInfo GroupInfo::fromJson(const QJsonObject &obj)
{
    GroupInfo r;
    r.group_id = int32(obj, QStringLiteral("group_id"));
    r.group_name = text(obj, QStringLiteral("group_name"));
    return r;
}

QString GroupInfo::toLogString() const
{
    return QStringList{logPart("group_id", group_id), logPart("group_name", group_name)}.join(kSep);
}

// The data is kept as text and not parsed; a JSON object or number under this key gives an empty
// string.
RoomInfo RoomInfo::fromJson(const QJsonObject &obj)
{
    RoomInfo r;
    r.data = text(obj, QStringLiteral("data"));
    return r;
}

QString RoomInfo::toLogString() const
{
    return logPart("data", data);
}

// sortKey and orderKey stay empty here, so a freshly read member carries no sorting data yet.
MemberInfo MemberInfo::fromJson(const QJsonObject &obj)
{
    MemberInfo r;
    r.uid = int32(obj, QStringLiteral("uid"));
    r.name = text(obj, QStringLiteral("name"));
    r.nick_name = text(obj, QStringLiteral("nick_name"));
    r.phone = text(obj, QStringLiteral("phone"));
    r.photo = text(obj, QStringLiteral("photo"));
    r.identity = int32(obj, QStringLiteral("identity"));
    r.attendance_status = int32(obj, QStringLiteral("attendance_status"));
    r.praise_count = int32(obj, QStringLiteral("praise_count"));
    r.on_course_duration = int64(obj, QStringLiteral("on_course_duration"));
    r.enter_room_time = int64(obj, QStringLiteral("enter_room_time"));
    r.exit_room_time = int64(obj, QStringLiteral("exit_room_time"));
    r.online_status = int32(obj, QStringLiteral("online_status"));
    r.group_name = text(obj, QStringLiteral("group_name"));
    r.online_duration = int64(obj, QStringLiteral("online_duration"));
    // Unlike the parts of CourseInfo, this object is looked up through Json::value, so its own
    // absence is logged before ClientInfo is read from {}.
    r.device_info = ClientInfo::fromJson(value(obj, QStringLiteral("device_info")).toObject());
    return r;
}

MonitorCourseInfo MonitorCourseInfo::fromJson(const QJsonObject &obj)
{
    MonitorCourseInfo r;
    r.course_id = text(obj, QStringLiteral("course_id"));
    r.room_id = int32(obj, QStringLiteral("room_id"));
    r.course_time = int64(obj, QStringLiteral("course_time"));
    r.host_uid = int32(obj, QStringLiteral("host_uid"));
    r.host_name = text(obj, QStringLiteral("host_name"));
    r.host_phone = text(obj, QStringLiteral("host_phone"));
    r.subject = int32(obj, QStringLiteral("subject"));
    r.grade = int32(obj, QStringLiteral("grade"));
    r.org_id = int32(obj, QStringLiteral("org_id"));
    r.dept_id = int32(obj, QStringLiteral("dept_id"));
    return r;
}

// The list is as long as the array: an element that is not an object becomes a default record with
// an empty course_id instead of being dropped, which keeps positions aligned.
QList<MonitorCourseInfo> MonitorCourseInfo::fromJson(const QJsonArray &arr)
{
    return toRecordList<MonitorCourseInfo>(arr);
}

// Writes the ten keys that fromJson reads, so the keys of both must change together. Empty and
// zero fields are written too, so reading the result back meets no missing key.
QJsonObject MonitorCourseInfo::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("course_id"), course_id);
    obj.insert(QStringLiteral("room_id"), room_id);
    // A JSON number read as a double is exact only up to 2^53, so a larger time may come back
    // rounded.
    obj.insert(QStringLiteral("course_time"), course_time);
    obj.insert(QStringLiteral("host_uid"), host_uid);
    obj.insert(QStringLiteral("host_name"), host_name);
    obj.insert(QStringLiteral("host_phone"), host_phone);
    obj.insert(QStringLiteral("subject"), subject);
    obj.insert(QStringLiteral("grade"), grade);
    obj.insert(QStringLiteral("org_id"), org_id);
    obj.insert(QStringLiteral("dept_id"), dept_id);
    return obj;
}

RspMonitorList RspMonitorList::fromJson(const QJsonObject &obj)
{
    LOG_INFO(QStringLiteral("obj=%1").arg(WYX::debugString(obj)));
    RspMonitorList r;
    // A missing, null or non-array course_list gives an empty list, so the size logged below is 0
    // both then and for a truly empty list.
    r.courseList = toRecordList<MonitorCourseInfo>(value(obj, QStringLiteral("course_list")));
    LOG_INFO(QStringLiteral("ret_obj.courseList.size()=%1").arg(r.courseList.size()));
    return r;
}

// Times may arrive as numbers or decimal text; one that cannot be read becomes 0, the same value
// as an absent one.
PushCounterData PushCounterData::fromJson(const QJsonObject &obj)
{
    PushCounterData r;
    r.course_id = text(obj, QStringLiteral("course_id"));
    r.course_end_time = int64(obj, QStringLiteral("course_end_time"));
    r.course_time = int64(obj, QStringLiteral("course_time"));
    r.course_real_time = int64(obj, QStringLiteral("course_real_time"));
    r.server_time = int64(obj, QStringLiteral("server_time"));
    return r;
}

QString PushCounterData::toLogString() const
{
    return QStringList{
        logPart("course_id", course_id),
        logPart("course_end_time", course_end_time),
        logPart("course_time", course_time),
        logPart("course_real_time", course_real_time),
        logPart("server_time", server_time),
    }.join(kSep);
}

// These operators work on a copy of the stream and return it, so chaining continues with automatic
// spacing off. QDebug puts a QString in quotes unless the caller has set noquote().
QDebug operator<<(QDebug dbg, const CourseBaseInfo &info) { return writeLogString(dbg, info); }
QDebug operator<<(QDebug dbg, const CourseConfigInfo &info) { return writeLogString(dbg, info); }
QDebug operator<<(QDebug dbg, const CourseRecordInfo &info) { return writeLogString(dbg, info); }
QDebug operator<<(QDebug dbg, const CourseInfo &info) { return writeLogString(dbg, info); }
QDebug operator<<(QDebug dbg, const WatermarkConfig &info) { return writeLogString(dbg, info); }
QDebug operator<<(QDebug dbg, const WatermarkInfo &info) { return writeLogString(dbg, info); }
QDebug operator<<(QDebug dbg, const GroupInfo &info) { return writeLogString(dbg, info); }
QDebug operator<<(QDebug dbg, const RoomInfo &info) { return writeLogString(dbg, info); }
QDebug operator<<(QDebug dbg, const PushCounterData &info) { return writeLogString(dbg, info); }

} // namespace WYXHttp
