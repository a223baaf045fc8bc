/*
 * Reads small JSON fixtures into records and compares single fields, log lines and derived values
 * with expected results. The table tests share one path: a _data function declares the columns and
 * adds rows through addRow(), then checkRow() looks up "Record/field" in fieldReaders(), parses
 * the fixture and gets the field back as a QVariant. The other tests build records directly or
 * capture log output. Log level, log field mask and theme colour lookup are shared settings that
 * tests change and cleanup() puts back.
 */
#include "logcapture.h"
#include "http_wyx/wyxhttpdefines.h"
#include "wyxlog.h"

#include <QJsonDocument>
#include <QtTest>

#include <functional>
#include <limits>

using namespace WYXHttp;

namespace {

QVariant toVariant(const QString &v) { return v; }
QVariant toVariant(int v) { return v; }
// checkRow() compares variant types as well as values, so a 64-bit field has to arrive as
// qlonglong and an int field as int.
QVariant toVariant(qint64 v) { return QVariant(qlonglong(v)); }
QVariant toVariant(double v) { return v; }
QVariant toVariant(bool v) { return v; }
QVariant toVariant(const QStringList &v) { return v; }
// Converted to a QVariantList, which QVariant compares element by element and which Ints() builds
// on the expected side.
QVariant toVariant(const QList<int> &v)
{
    QVariantList out;
    for (int i : v)
        out << i;
    return out;
}

using FieldReader = std::function<QVariant(const QJsonObject &)>;

// "Record/field" -> read the record from the object and return that field.
#define FIELD(Type, path) \
    { QStringLiteral(#Type "/" #path), [](const QJsonObject &o) { return toVariant(Type::fromJson(o).path); } }

// FIELD makes both the lookup key and the lambda from the same text, so the field string of a row
// must match an entry here character for character. The path can be any expression on the record,
// such as isPublic() or courseList.value(1).room_id. QList::value() returns a default-constructed
// element for an index past the end, so a short list shows up as a wrong value and not as an
// assertion.
const QHash<QString, FieldReader> &fieldReaders()
{
    static const QHash<QString, FieldReader> readers = {
        FIELD(FileInfo, file_id), FIELD(FileInfo, file_url), FIELD(FileInfo, file_size),
        FIELD(FileInfo, file_create_time), FIELD(FileInfo, public_mode),
        FIELD(FileInfo, isPublic()), FIELD(FileInfo, trans_result_msg),
        FIELD(ClientInfo, sys_type), FIELD(ClientInfo, brand),

        FIELD(CourseInfo, courseBaseInfo.course_id), FIELD(CourseInfo, courseBaseInfo.room_id),
        FIELD(CourseInfo, courseBaseInfo.course_time), FIELD(CourseInfo, courseBaseInfo.course_type),
        FIELD(CourseInfo, courseBaseInfo.server_time),
        FIELD(CourseInfo, courseWareInfo.file_md5),
        FIELD(CourseInfo, courseConfigInfo.stage_count),
        FIELD(CourseInfo, courseConfigInfo.theme.board_mode),
        FIELD(CourseInfo, courseConfigInfo.theme.watermark_video.image_x),
        FIELD(CourseInfo, courseConfigInfo.theme.watermark_white_board.bg_color),
        FIELD(CourseInfo, courseRecordInfo.record_duration),
        FIELD(WatermarkInfo, image_width), FIELD(WatermarkInfo, isValid()),
        FIELD(GroupInfo, group_id), FIELD(RoomInfo, data),
        FIELD(MemberInfo, uid), FIELD(MemberInfo, online_duration),
        FIELD(MemberInfo, device_info.net_type), FIELD(MemberInfo, device_info.model),
        FIELD(MemberInfo, sortKey.isEmpty()),
        FIELD(RspMonitorList, courseList.size()),
        FIELD(RspMonitorList, courseList.value(0).course_id),
        FIELD(RspMonitorList, courseList.value(1).room_id),
        FIELD(PushCounterData, course_end_time), FIELD(PushCounterData, course_id),

        FIELD(RspCourseTool, counter.counter_value), FIELD(RspCourseTool, counter.remain_duration),
        FIELD(RspCourseTool, dice.dice_value), FIELD(RspCourseTool, buzzer.uid_list),
        FIELD(RspCourseTool, buzzer.total_duration), FIELD(BuzzerInfo, uid_list),
        FIELD(RspCardInfo, card_option), FIELD(RspCardInfo, card_result),
        FIELD(RspCardInfo, start_time), FIELD(RspCardInfo, user_answer_list.size()),
        FIELD(RspCardInfo, user_answer_list.value(0).answer_list.value(1).answer_result),
        FIELD(RspCardInfo, user_answer_list.value(0).answer_list.value(1).answer_time),
        FIELD(RspSheetInfo, user_list.size()), FIELD(RspSheetInfo, user_list.value(0).group_id),
        FIELD(RspPraiseInfo, praise_list.size()), FIELD(RspPraiseInfo, praise_list.value(1).praise_cnt),
        FIELD(RspReplayReport, replay_progress), FIELD(RspReplayReport, replay_id),
        FIELD(RspExternalSource, list.size()), FIELD(RspExternalSource, list.value(0).checked_icon),

        FIELD(RspKeepliveInfo, token), FIELD(RspKeepliveInfo, server_now_ts),
        FIELD(RspOrgConfig, org_id), FIELD(RspOrgConfig, dept_list.size()),
        FIELD(RspOrgConfig, dept_list.value(0).dept_name), FIELD(RspOrgConfig, subject_list.size()),
        FIELD(RspOrgConfig, org_list.size()),
        FIELD(RspUrlConfigData, list.size()), FIELD(RspUrlConfigData, list.value(1).url),
        FIELD(RspUrlConfigData, list.value(0).key),
        FIELD(RspUpgradeInfo, upgrade_type), FIELD(RspUpgradeInfo, download_url),
        FIELD(RspCDInfo, files.size()), FIELD(RspCDInfo, dirs.size()),
        FIELD(RspCDInfo, files.value(0).file_path), FIELD(RspCDInfo, files.value(1).file_path),
        FIELD(RspCDInfo, dirs.value(0).create_time), FIELD(RspCDInfo, dirs.value(0).dir_id),
        FIELD(DirInfo, isPublic()), FIELD(RspUploadInfo, public_mode),
        FIELD(ReqLoginMsg, phone), FIELD(ReqLoginMsg, code),
    };
    return readers;
}

#undef FIELD

// Fixtures are written with single quotes to stay readable in C++ literals.
QJsonObject parse(QByteArray json)
{
    // Every single quote is replaced, so a fixture cannot hold a literal apostrophe. An escaped
    // one turns into an escaped double quote, which is how the "room data" row puts {"a":1} inside
    // a JSON string.
    json.replace('\'', '"');
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // Aborts and does not return an empty object: records read from an empty object hold defaults,
    // so a typing slip in a fixture could otherwise pass in a row that expects 0 or an empty text.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        qFatal("bad fixture: %s", json.constData());
    return doc.object();
}

// Marks an expected value as 64-bit; a plain 12 would be an int variant and fail the type check in
// checkRow().
QVariant L(qint64 v) { return QVariant(qlonglong(v)); }
QVariant S(const char *v) { return QString::fromUtf8(v); }
QVariant Ints(std::initializer_list<int> v)
{
    QVariantList out;
    for (int i : v)
        out << i;
    return out;
}

} // namespace

class TestRecords : public QObject
{
    Q_OBJECT

private:
    // Neither this nor the next two helpers is a slot, so QTest does not run them as tests. The
    // three values must be streamed in the order in which columns() declares them.
    void addRow(const char *name, const char *record, const char *json, const char *field,
                const QVariant &expected)
    {
        QTest::newRow(name) << QString::fromLatin1(record) + QLatin1Char('/') + QLatin1String(field)
                            << QByteArray(json) << expected;
    }
    void columns()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QVariant>("expected");
    }
    void checkRow()
    {
        QFETCH(QString, field);
        QFETCH(QByteArray, json);
        QFETCH(QVariant, expected);
        // For a misspelled field value() would return an empty std::function, and calling that
        // throws.
        QVERIFY2(fieldReaders().contains(field), qPrintable(field));
        const QVariant actual = fieldReaders().value(field)(parse(json));
        // Types are compared first because comparing variants converts between numbers: an int 0
        // equals a 64-bit 0, and a field of the wrong width would go unnoticed.
        QCOMPARE(actual.userType(), expected.userType());
        QCOMPARE(actual, expected);
    }

private slots:
    // QTest calls this after each test function and each data row, failed ones included. Tests can
    // therefore change these settings without restoring them, and the next one starts from INFO,
    // mask 63 and no colour lookup.
    void cleanup()
    {
        WYX::setLogMinLevel(WYX::LOG_LEVEL_INFO);
        WYX::setLogFieldMask(63);
        WatermarkConfig::setThemeColorLookup({});
    }

    // The number and text rules, shown on the file record.
    void conversions_data()
    {
        columns();
        // Int fields accept only JSON numbers that are whole and inside the int range. Text,
        // bools, null, arrays and objects give 0.
        addRow("int from text", "FileInfo", "{'file_size': '2048'}", "file_size", 0);
        addRow("int whole", "FileInfo", "{'file_size': 2048}", "file_size", 2048);
        addRow("int fraction", "FileInfo", "{'file_size': 2.5}", "file_size", 0);
        addRow("int whole double", "FileInfo", "{'public_mode': 1.0}", "public_mode", 1);
        // Whole is judged by value and not by spelling, so 2e3 counts as 2000.
        addRow("int exponent", "FileInfo", "{'file_size': 2e3}", "file_size", 2000);
        addRow("int min", "FileInfo", "{'file_size': -2147483648}", "file_size",
               std::numeric_limits<int>::min());
        addRow("int max", "FileInfo", "{'file_size': 2147483647}", "file_size",
               std::numeric_limits<int>::max());
        // One step past either limit gives 0, neither clamped nor wrapped; the two rows above show
        // that the limits themselves are accepted.
        addRow("int above range", "FileInfo", "{'file_size': 2147483648}", "file_size", 0);
        addRow("int below range", "FileInfo", "{'file_size': -2147483649}", "file_size", 0);
        addRow("int huge", "FileInfo", "{'file_size': 1e300}", "file_size", 0);
        addRow("int bool", "FileInfo", "{'file_size': true}", "file_size", 0);
        addRow("int null", "FileInfo", "{'file_size': null}", "file_size", 0);
        addRow("int array", "FileInfo", "{'file_size': [1]}", "file_size", 0);
        addRow("int object", "FileInfo", "{'file_size': {'v': 1}}", "file_size", 0);
        addRow("public 1.0", "FileInfo", "{'public_mode': 1.0}", "isPublic()", true);
        // 1.5 is not rounded the way a time would be; it drops to 0. The next row shows that the
        // mode 2 does not count as public either.
        addRow("public 1.5", "FileInfo", "{'public_mode': 1.5}", "public_mode", 0);
        addRow("public 2", "FileInfo", "{'public_mode': 2}", "isPublic()", false);

        // The 64-bit fields are more lenient than the int fields: they also take whole-number
        // text, fractions and bools.
        addRow("time text", "FileInfo", "{'file_create_time': '12'}", "file_create_time", L(12));
        // JSON numbers are rounded to the nearest whole, 12.6 to 13 and 12.4 to 12. The same
        // fraction written as text is not parsed: '12.5' gives 0.
        addRow("time rounds up", "FileInfo", "{'file_create_time': 12.6}", "file_create_time", L(13));
        addRow("time rounds down", "FileInfo", "{'file_create_time': 12.4}", "file_create_time", L(12));
        addRow("time negative text", "FileInfo", "{'file_create_time': '-7'}", "file_create_time", L(-7));
        // 2^53 + 1 has no exact double, so this value survives only if the text is parsed as an
        // integer without passing through a double.
        addRow("time 64-bit text", "FileInfo", "{'file_create_time': '9007199254740993'}",
               "file_create_time", L(9007199254740993LL));
        addRow("time max text", "FileInfo", "{'file_create_time': '9223372036854775807'}",
               "file_create_time", L(std::numeric_limits<qint64>::max()));
        // Text one past the maximum gives 0, while a JSON number beyond the range, 1e300 below, is
        // clamped to the maximum. The two forms fail in different ways and both rows are needed to
        // hold that.
        addRow("time text overflow", "FileInfo", "{'file_create_time': '9223372036854775808'}",
               "file_create_time", L(0));
        addRow("time fraction text", "FileInfo", "{'file_create_time': '12.5'}", "file_create_time", L(0));
        addRow("time word", "FileInfo", "{'file_create_time': 'soon'}", "file_create_time", L(0));
        addRow("time empty text", "FileInfo", "{'file_create_time': ''}", "file_create_time", L(0));
        addRow("time true", "FileInfo", "{'file_create_time': true}", "file_create_time", L(1));
        addRow("time false", "FileInfo", "{'file_create_time': false}", "file_create_time", L(0));
        addRow("time array", "FileInfo", "{'file_create_time': [5]}", "file_create_time", L(0));
        addRow("time beyond range", "FileInfo", "{'file_create_time': 1e300}", "file_create_time",
               L(std::numeric_limits<qint64>::max()));
        addRow("time ms", "FileInfo", "{'file_create_time': 1700000000123}", "file_create_time",
               L(1700000000123LL));

        // Text fields do not format other kinds: a number or a bool gives an empty string.
        addRow("text from number", "FileInfo", "{'file_id': 42}", "file_id", S(""));
        addRow("text from bool", "FileInfo", "{'file_id': true}", "file_id", S(""));
        addRow("text kept", "FileInfo", "{'file_id': 'f-1', 'file_url': 'u'}", "file_id", S("f-1"));
        addRow("text unicode", "FileInfo", "{'trans_result_msg': '转换完成'}", "trans_result_msg",
               S("转换完成"));
        // Keys must match exactly, so a different case or a trailing space makes another key and
        // the field stays empty.
        addRow("unknown keys ignored", "FileInfo", "{'FILE_URL': 'x', 'file_url ': 'y'}",
               "file_url", S(""));

        // Reading an empty object gives 0, although a constructed ClientInfo holds -1;
        // constructedDefaults() checks both sides.
        addRow("client read 0", "ClientInfo", "{}", "sys_type", 0);
        addRow("client read", "ClientInfo", "{'sys_type': 3, 'brand': 'b'}", "sys_type", 3);
        addRow("client text type", "ClientInfo", "{'sys_type': '3'}", "sys_type", 0);
    }
    void conversions() { checkRow(); }

    void courseRecords_data()
    {
        columns();
        addRow("course id number", "CourseInfo", "{'course_base_info': {'course_id': 123}}",
               "courseBaseInfo.course_id", S(""));
        addRow("course id text", "CourseInfo",
               "{'course_base_info': {'course_id': '123', 'room_id': '5'}}",
               "courseBaseInfo.course_id", S("123"));
        // course_id is a text field and room_id an int field, so one quoted fixture fills the
        // first with '123' and leaves the second at 0.
        addRow("room id text", "CourseInfo",
               "{'course_base_info': {'course_id': '123', 'room_id': '5'}}",
               "courseBaseInfo.room_id", 0);
        addRow("course time text", "CourseInfo", "{'course_base_info': {'course_time': '5'}}",
               "courseBaseInfo.course_time", L(5));
        addRow("course type text", "CourseInfo", "{'course_base_info': {'course_type': '5'}}",
               "courseBaseInfo.course_type", 0);
        // An array where a record belongs is read like an empty object, so the nested fields end
        // up at their read defaults.
        addRow("base not object", "CourseInfo", "{'course_base_info': [1, 2]}",
               "courseBaseInfo.server_time", L(0));
        addRow("ware file", "CourseInfo", "{'course_ware_info': {'file_md5': 'abc'}}",
               "courseWareInfo.file_md5", S("abc"));
        addRow("config", "CourseInfo", "{'course_config_info': {'stage_count': 6}}",
               "courseConfigInfo.stage_count", 6);
        addRow("theme mode", "CourseInfo",
               "{'course_config_info': {'theme': {'board_mode': 1}}}",
               "courseConfigInfo.theme.board_mode", 1);
        // The JSON keys video and white_board fill the fields watermark_video and
        // watermark_white_board, so renaming one side does not rename the other.
        addRow("watermark x", "CourseInfo",
               "{'course_config_info': {'theme': {'video': {'image_x': 0.25}}}}",
               "courseConfigInfo.theme.watermark_video.image_x", 0.25);
        // Double fields take no text. The expected value must be written 0.0, since 0 would be an
        // int variant and fail the type check.
        addRow("watermark x text", "CourseInfo",
               "{'course_config_info': {'theme': {'video': {'image_x': '0.25'}}}}",
               "courseConfigInfo.theme.watermark_video.image_x", 0.0);
        addRow("board colour", "CourseInfo",
               "{'course_config_info': {'theme': {'white_board': {'bg_color': '#101010'}}}}",
               "courseConfigInfo.theme.watermark_white_board.bg_color", S("#101010"));
        addRow("record duration", "CourseInfo",
               "{'course_record_info': {'record_duration': '3600'}}",
               "courseRecordInfo.record_duration", L(3600));
        addRow("watermark whole as double", "WatermarkInfo", "{'image_width': 1}", "image_width", 1.0);
        addRow("group", "GroupInfo", "{'group_id': 4, 'group_name': 'g'}", "group_id", 4);
        // The field keeps JSON as unparsed text. The next row puts a real object under the same
        // key, which gives an empty text and is not serialised.
        addRow("room data", "RoomInfo", "{'data': '{\\'a\\':1}'}", "data", S("{\"a\":1}"));
        addRow("room data object", "RoomInfo", "{'data': {'a': 1}}", "data", S(""));
        addRow("member uid", "MemberInfo", "{'uid': 77, 'online_duration': '90'}", "uid", 77);
        addRow("member online text", "MemberInfo", "{'online_duration': '90'}", "online_duration", L(90));
        addRow("member device", "MemberInfo", "{'device_info': {'net_type': 2, 'model': 'm'}}",
               "device_info.net_type", 2);
        // The absent device part is still read, from an empty object, which is why net_type is 0
        // here and not the constructed -1.
        addRow("member no device", "MemberInfo", "{}", "device_info.net_type", 0);
        addRow("member device bad", "MemberInfo", "{'device_info': 'pc'}", "device_info.model", S(""));
        addRow("member sort keys", "MemberInfo", "{'sortKey': [['a', 'a']]}", "sortKey.isEmpty()", true);
        // A list keeps one record per element. The 3 becomes a default record in the middle, so
        // the size is 3 and later positions do not shift. The value(1) row below relies on this: a
        // reader that dropped the 3 would return the 8 of the last record and not 0.
        addRow("monitor count", "RspMonitorList",
               "{'course_list': [{'course_id': 'c1'}, 3, {'room_id': 8}]}", "courseList.size()", 3);
        addRow("monitor first", "RspMonitorList",
               "{'course_list': [{'course_id': 'c1'}, 3, {'room_id': 8}]}",
               "courseList.value(0).course_id", S("c1"));
        addRow("monitor non-object", "RspMonitorList",
               "{'course_list': [{'course_id': 'c1'}, 3, {'room_id': 8}]}",
               "courseList.value(1).room_id", 0);
        addRow("monitor list object", "RspMonitorList", "{'course_list': {'course_id': 'c'}}",
               "courseList.size()", 0);
        addRow("counter end", "PushCounterData", "{'course_end_time': '1700000000'}",
               "course_end_time", L(1700000000));
        addRow("counter id", "PushCounterData", "{'course_id': 'c9'}", "course_id", S("c9"));
    }
    void courseRecords() { checkRow(); }

    void toolRecords_data()
    {
        columns();
        // Only the counter is present. The rows below check that the absent dice and buzzer are
        // read as empty records, giving 0 and an empty list and not the constructed -1.
        const char *counterOnly = "{'counter': {'counter_value': 60, 'remain_duration': 30}}";
        addRow("counter value", "RspCourseTool", counterOnly, "counter.counter_value", 60);
        addRow("counter remain", "RspCourseTool", counterOnly, "counter.remain_duration", L(30));
        addRow("absent dice", "RspCourseTool", counterOnly, "dice.dice_value", 0);
        addRow("absent race", "RspCourseTool", counterOnly, "buzzer.uid_list", Ints({}));
        addRow("absent counter", "RspCourseTool", "{}", "counter.counter_value", 0);
        addRow("dice", "RspCourseTool", "{'dice': {'dice_value': 5}}", "dice.dice_value", 5);
        addRow("dice text", "RspCourseTool", "{'dice': {'dice_value': '5'}}", "dice.dice_value", 0);
        addRow("race durations", "RspCourseTool", "{'buzzer': {'total_duration': '45'}}",
               "buzzer.total_duration", L(45));
        // Each element follows the int rule on its own: 3 stays, while '4' and 5.5 become 0. Bad
        // elements keep their place, so positions still line up with the input.
        addRow("uid list mixed", "BuzzerInfo", "{'uid_list': [3, '4', 5.5]}", "uid_list", Ints({3, 0, 0}));
        addRow("uid list order", "BuzzerInfo", "{'uid_list': [9, 1, 5, null]}", "uid_list",
               Ints({9, 1, 5, 0}));
        addRow("uid list object", "BuzzerInfo", "{'uid_list': {'a': 1}}", "uid_list", Ints({}));
        // The 3 becomes an empty text in its own place. In the next row a lone 'A' is not wrapped
        // into a list of one.
        addRow("card options", "RspCardInfo", "{'card_option': ['A', 'B', 3]}", "card_option",
               QStringList{"A", "B", ""});
        addRow("card result text", "RspCardInfo", "{'card_result': 'A'}", "card_result", QStringList{});
        addRow("card start text", "RspCardInfo", "{'start_time': '1700'}", "start_time", L(1700));
        // Nests a list inside a list. The bad outer element 'x' still counts as a user, so the
        // size is 2, and the answer time given as the text '66' is read as 66.
        const char *answers =
            "{'user_answer_list': [{'uid': 1, 'answer_list': [{'answer_result': 'A'}, {'answer_result': 'B', 'answer_time': '66'}]}, 'x']}";
        addRow("card answers", "RspCardInfo", answers, "user_answer_list.size()", 2);
        addRow("card answer text", "RspCardInfo", answers,
               "user_answer_list.value(0).answer_list.value(1).answer_result", S("B"));
        addRow("card answer time", "RspCardInfo", answers,
               "user_answer_list.value(0).answer_list.value(1).answer_time", L(66));
        addRow("sheet users", "RspSheetInfo", "{'user_list': [{'group_id': 2}, []]}",
               "user_list.size()", 2);
        addRow("sheet group", "RspSheetInfo", "{'user_list': [{'group_id': 2}, []]}",
               "user_list.value(0).group_id", 2);
        addRow("praise order", "RspPraiseInfo",
               "{'praise_list': [{'praise_cnt': 1}, {'praise_cnt': 9}]}",
               "praise_list.value(1).praise_cnt", 9);
        addRow("replay progress", "RspReplayReport", "{'replay_id': 7, 'replay_progress': 120}",
               "replay_progress", 120);
        addRow("replay id", "RspReplayReport", "{'replay_id': 7, 'replay_progress': 120}",
               "replay_id", 7);
        addRow("sources object", "RspExternalSource", "{'list': {}}", "list.size()", 0);
        addRow("sources", "RspExternalSource",
               "{'list': [{'url': 'u', 'checked_icon': 'c'}, {'name': 5}]}", "list.size()", 2);
        addRow("source icon", "RspExternalSource", "{'list': [{'url': 'u', 'checked_icon': 'c'}]}",
               "list.value(0).checked_icon", S("c"));
    }
    void toolRecords() { checkRow(); }

    void accountRecords_data()
    {
        columns();
        // Leaves out subject_list and org_list, so the same fixture also shows that absent lists
        // read as empty.
        const char *org = "{'org_id': 3, 'dept_list': [{'dept_id': 1, 'dept_name': 'A', 'parent_id': 0}]}";
        addRow("org id", "RspOrgConfig", org, "org_id", 3);
        addRow("org depts", "RspOrgConfig", org, "dept_list.size()", 1);
        addRow("org dept name", "RspOrgConfig", org, "dept_list.value(0).dept_name", S("A"));
        addRow("org subjects", "RspOrgConfig", org, "subject_list.size()", 0);
        addRow("org orgs", "RspOrgConfig", org, "org_list.size()", 0);
        const char *urls = "{'list': [{'key': 'k', 'url': 'u'}, 5]}";
        addRow("urls count", "RspUrlConfigData", urls, "list.size()", 2);
        addRow("urls first key", "RspUrlConfigData", urls, "list.value(0).key", S("k"));
        addRow("urls second empty", "RspUrlConfigData", urls, "list.value(1).url", S(""));
        addRow("keepalive text", "RspKeepliveInfo", "{'server_now_ts': '12'}", "server_now_ts", L(12));
        addRow("keepalive fraction", "RspKeepliveInfo", "{'server_now_ts': 12.4}", "server_now_ts", L(12));
        addRow("keepalive no token", "RspKeepliveInfo", "{'server_now_ts': 1}", "token", S(""));
        addRow("upgrade type", "RspUpgradeInfo", "{'upgrade_type': 2, 'download_url': 'd'}",
               "upgrade_type", 2);
        addRow("upgrade url number", "RspUpgradeInfo", "{'download_url': 1}", "download_url", S(""));
        // The empty object in dirs still makes a record, so the size is 1 and its fields hold
        // defaults.
        const char *cd = "{'files': [], 'dirs': [{}]}";
        addRow("cd no files", "RspCDInfo", cd, "files.size()", 0);
        addRow("cd one dir", "RspCDInfo", cd, "dirs.size()", 1);
        addRow("cd dir defaults", "RspCDInfo", cd, "dirs.value(0).dir_id", S(""));
        // The bad element comes first, so value(1) finds '/a' only if the 7 has kept its slot.
        const char *files = "{'files': [7, {'file_path': '/a'}], 'dirs': [{'create_time': '99'}]}";
        addRow("cd number file", "RspCDInfo", files, "files.size()", 2);
        addRow("cd number file defaults", "RspCDInfo", files, "files.value(0).file_path", S(""));
        addRow("cd second file", "RspCDInfo", files, "files.value(1).file_path", S("/a"));
        addRow("cd dir time", "RspCDInfo", files, "dirs.value(0).create_time", L(99));
        addRow("dir public 2", "DirInfo", "{'public_mode': 2}", "isPublic()", false);
        addRow("dir public 1", "DirInfo", "{'public_mode': 1}", "isPublic()", true);
        addRow("upload mode", "RspUploadInfo", "{'public_mode': 1, 'path': '/p'}", "public_mode", 1);
        // The unquoted code is not turned into text and reads as empty, while the phone beside it
        // is still read: one bad field does not affect the others.
        addRow("sign-in code number", "ReqLoginMsg", "{'phone': '138', 'code': 1234}", "code", S(""));
        addRow("sign-in phone", "ReqLoginMsg", "{'phone': '138', 'code': 1234}", "phone", S("138"));
    }
    void accountRecords() { checkRow(); }

    // A constructed record holds -1 in these fields, while reading an empty object writes 0 into
    // them even though their keys are absent. Code that tests for -1 therefore cannot use it to
    // spot a key missing from the JSON.
    void constructedDefaults()
    {
        const ClientInfo client;
        QCOMPARE(client.sys_type, -1);
        QCOMPARE(client.net_type, -1);
        QCOMPARE(client.client_type, -1);
        const RspCourseTool tool;
        QCOMPARE(tool.counter.counter_value, -1);
        QCOMPARE(tool.dice.dice_value, -1);
        const ClientInfo read = ClientInfo::fromJson({});
        QCOMPARE(read.sys_type, 0);
        QCOMPARE(read.net_type, 0);
        QCOMPARE(read.client_type, 0);
        QCOMPARE(FileInfo::fromJson(QJsonArray{1, QJsonObject{{"dir", "d"}}}).value(1).dir,
                 QStringLiteral("d"));
    }

    // Each absent key leaves one DEBUG line; plainly fetched parts leave none of their own.
    void missingKeyLines_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("record");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QStringList>("present");
        // An empty object misses each key FileInfo looks up, so 15 is the number of lookups. A new
        // looked-up key raises this count and also the 15 in the course row.
        QTest::newRow("file") << QByteArray("{}") << "FileInfo" << 15
                              << QStringList{"file_id", "trans_result_msg", "dir"} << QStringList{};
        // The sum is 65 lines and follows the nested records: 15 for the file, as in the row
        // above, and a 6 for each of the two watermarks, which share a type. The parts' own keys,
        // such as theme, leave no line and are not counted.
        QTest::newRow("course") << QByteArray("{}") << "CourseInfo" << 15 + 24 + 8 + 1 + 6 + 6 + 5
                                << QStringList{"course_id", "assistant_photo", "board_mode",
                                               "image_url", "record_size", "trans_zip_md5"}
                                << QStringList{"course_ware_info", "course_base_info",
                                               "course_config_info", "course_record_info",
                                               "theme", "video", "white_board"};
        // Nine lines: one each for the absent dice and buzzer, one for dice_value and six for the
        // fields of the buzzer. Unlike the parts of a course, absent tool parts are reported under
        // their own key too.
        QTest::newRow("tool") << QByteArray("{'counter': {'counter_value': 60, 'remain_duration': 30}}")
                              << "RspCourseTool" << 2 + 1 + 6
                              << QStringList{"dice", "buzzer", "dice_value", "uid_list", "choice_status"}
                              << QStringList{"counter", "counter_value"};
        QTest::newRow("org") << QByteArray("{'org_id': 3, 'dept_list': [{'dept_id': 1, 'dept_name': 'A', 'parent_id': 0}]}")
                             << "RspOrgConfig" << 3
                             << QStringList{"subject_list", "grade_list", "org_list"}
                             << QStringList{"dept_list", "org_id", "parent_id"};
        // 21 lines: 14 for the member's own absent keys, device_info among them, and 7 for the
        // device record that is then read from an empty object.
        QTest::newRow("member") << QByteArray("{'uid': 1}") << "MemberInfo" << 14 + 7
                                << QStringList{"device_info", "sys_type", "online_duration"}
                                << QStringList{"uid"};
    }
    void missingKeyLines()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, record);
        QFETCH(int, lines);
        QFETCH(QStringList, missing);
        QFETCH(QStringList, present);
        // Must be set before the read. DEBUG lets the missing-key lines through, and mask 0
        // reduces a line to its bracketed text so that it can be compared whole.
        WYX::setLogMinLevel(WYX::LOG_LEVEL_DEBUG);
        WYX::setLogFieldMask(0);
        LogCapture capture;
        const QJsonObject obj = parse(json);
        // The records are dropped, as only the lines they leave matter. A name without a branch
        // here reads nothing, so a row for a new record needs its own branch.
        if (record == "FileInfo")
            FileInfo::fromJson(obj);
        else if (record == "CourseInfo")
            CourseInfo::fromJson(obj);
        else if (record == "RspCourseTool")
            RspCourseTool::fromJson(obj);
        else if (record == "RspOrgConfig")
            RspOrgConfig::fromJson(obj);
        else if (record == "MemberInfo")
            MemberInfo::fromJson(obj);

        QStringList keyLines;
        for (int i = 0; i < capture.lines().size(); ++i) {
            // Readers also write INFO lines, which must not be counted. levels() runs parallel to
            // lines(), one level for each line.
            if (capture.levels().at(i) == WYX::LOG_LEVEL_DEBUG)
                keyLines << capture.lines().at(i);
        }
        QCOMPARE(keyLines.size(), lines);
        for (const QString &key : missing)
            QVERIFY2(keyLines.contains(QStringLiteral("[C:json has no key=%1:obj.keys()=").arg(key)
                                       + keyListFor(record, obj, key) + "]"),
                     qPrintable(key));
        // The colon ends the key, so a search for counter does not hit a line about counter_value.
        // Here the lines of all levels are searched.
        for (const QString &key : present)
            QVERIFY2(!capture.contains(QStringLiteral("no key=%1:").arg(key)), qPrintable(key));
    }

    void missingKeyLineNamesKeys()
    {
        WYX::setLogMinLevel(WYX::LOG_LEVEL_DEBUG);
        WYX::setLogFieldMask(0);
        LogCapture capture;
        // The line lists the keys that are present, extra before token although the fixture has
        // them the other way round, and none of their values, so the token itself stays out of the
        // log.
        RspKeepliveInfo::fromJson(parse("{'token': 'tok-secret-1', 'extra': 1}"));
        QCOMPARE(capture.lines(), QStringList{"[C:json has no key=server_now_ts:obj.keys()=(extra, token)]"});
        QVERIFY(!capture.contains("tok-secret-1"));
    }

    // Needs the INFO level that cleanup() restores, so that missing-key lines stay out of the
    // capture. clear() makes each comparison cover one reader. They differ in what they log:
    // RspMonitorList its input and list size, RspCDInfo only the number of dirs, RspOrgConfig only
    // its input.
    void readerInfoLines()
    {
        WYX::setLogFieldMask(0);
        LogCapture capture;
        RspMonitorList::fromJson(parse("{'course_list': [{'course_id': 'c1'}, 3]}"));
        QCOMPARE(capture.lines().size(), 2);
        QVERIFY(capture.lines().at(0).startsWith("[C:obj=QJsonObject({\"course_list\":"));
        QCOMPARE(capture.lines().at(1), QStringLiteral("[C:ret_obj.courseList.size()=2]"));
        capture.clear();
        RspCDInfo::fromJson(parse("{'files': [], 'dirs': [{}]}"));
        QCOMPARE(capture.lines(), QStringList{"[C:ret_obj.dirs.size()=1]"});
        capture.clear();
        RspOrgConfig::fromJson(parse("{'org_id': 3}"));
        QCOMPARE(capture.lines(), QStringList{"[C:obj=QJsonObject({\"org_id\":3}) ]"});
        QCOMPARE(capture.levels(), QList<int>{WYX::LOG_LEVEL_INFO});
    }

    void logTexts()
    {
        GroupInfo group;
        group.group_id = 3;
        group.group_name = QStringLiteral("g1");
        // Each field is written as name=value and a space, and the fields are joined by commas, so
        // the trailing space belongs to the expected text.
        QCOMPARE(group.toLogString(), QStringLiteral("group_id=3 ,group_name=g1 "));
        QCOMPARE(WYX::debugString(group), QStringLiteral("group_id=3 ,group_name=g1 "));
        QCOMPARE(PDownloadId("http://h/a", "/tmp/a").toLogString(),
                 QStringLiteral("url=http://h/a ,file_save_path=/tmp/a "));

        FileInfo file;
        file.file_id = QStringLiteral("ID-SECRET");
        file.trans_result_msg = QStringLiteral("MSG-HIDDEN");
        file.file_url = QStringLiteral("u");
        file.dir = QStringLiteral("d");
        const QString fileText = file.toLogString();
        // The id and the result message must not appear in the log text even when set. The checks
        // below also pin the first and last field, so reordering the output breaks them.
        QVERIFY(!fileText.contains("ID-SECRET"));
        QVERIFY(!fileText.contains("MSG-HIDDEN"));
        QVERIFY(fileText.startsWith("file_url=u ,file_path= ,"));
        QVERIFY(fileText.endsWith(",dir=d "));
        QCOMPARE(fileText.count(';'), 2);

        CourseInfo course;
        course.courseBaseInfo.course_id = QStringLiteral("c7");
        course.courseConfigInfo.theme.board_mode = 1;
        const QString courseText = course.toLogString();
        // The whole text of a nested record follows its name and an equals sign, giving
        // courseBaseInfo=course_id=c7. These checks thus pin which field each part starts with.
        QVERIFY(courseText.startsWith("courseWareInfo=file_url= ,"));
        QVERIFY(courseText.contains(",courseBaseInfo=course_id=c7 ,"));
        QVERIFY(courseText.contains(",theme=board_mode=1 ,watermark_video=bg_color= ,"));
        QVERIFY(courseText.contains(",watermark_white_board=bg_color= ,image_x=0 ,"));
        QVERIFY(courseText.contains(",courseRecordInfo=record_status=0 ,"));

        DeptInfo dept;
        dept.dept_id = 5;
        dept.dept_name = QStringLiteral("d");
        dept.parent_id = 2;
        QCOMPARE(WYX::debugString(dept), QStringLiteral("dept_id=5 ,dept_name=d ,parent_id=2 "));
    }

    void backgroundColours_data()
    {
        QTest::addColumn<int>("boardMode");
        QTest::addColumn<QString>("videoColour");
        QTest::addColumn<QString>("boardColour");
        QTest::addColumn<QString>("expectedVideo");
        QTest::addColumn<QString>("expectedBoard");
        // With no colour of its own, a board takes its fallback from the mode: 0 gives the light
        // pair, while 2 and even -1 give the dark pair.
        QTest::newRow("dark fallbacks") << 2 << "" << "" << "#333333" << "#3E3E3E";
        // The light video fallback goes through the theme lookup, which turns #017578 into
        // #THEMED; the light board fallback comes back as it is.
        QTest::newRow("light fallbacks") << 0 << "" << "" << "#THEMED" << "#F6F6F6";
        QTest::newRow("own colours dark") << 1 << "#123456" << "#ABCDEF" << "#123456" << "#ABCDEF";
        // The same #017578 set as the record's own colour is not looked up, so it is returned
        // unchanged.
        QTest::newRow("own colours light") << 0 << "#017578" << "#333333" << "#017578" << "#333333";
        QTest::newRow("negative mode") << -1 << "" << "" << "#333333" << "#3E3E3E";
    }
    void backgroundColours()
    {
        QFETCH(int, boardMode);
        QFETCH(QString, videoColour);
        QFETCH(QString, boardColour);
        QFETCH(QString, expectedVideo);
        QFETCH(QString, expectedBoard);
        WatermarkConfig::setThemeColorLookup([](const QString &c) {
            return c == QLatin1String("#017578") ? QStringLiteral("#THEMED") : c;
        });
        WatermarkConfig theme;
        theme.board_mode = boardMode;
        theme.watermark_video.bg_color = videoColour;
        theme.watermark_white_board.bg_color = boardColour;
        QCOMPARE(theme.videoBgColor(), expectedVideo);
        QCOMPARE(theme.whiteBoardBgColor(), expectedBoard);
    }

    void videoColourWithoutThemeLookup()
    {
        // cleanup() leaves no lookup installed, so the light fallback comes back untranslated. A
        // constructed config must therefore start in the light mode.
        QCOMPARE(WatermarkConfig().videoBgColor(), QStringLiteral("#017578"));
    }

    void watermarkPlacement_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        // Each of the four numbers must lie between 0 and 1, both ends included.
        QTest::newRow("bounds") << QByteArray("{'image_x': 0, 'image_y': 1, 'image_width': 1, 'image_height': 0}") << true;
        QTest::newRow("width over") << QByteArray("{'image_width': 1.01}") << false;
        QTest::newRow("negative") << QByteArray("{'image_y': -0.001}") << false;
        QTest::newRow("empty") << QByteArray("{}") << true;
        QTest::newRow("text ignored") << QByteArray("{'image_x': '7'}") << true;
        // Only single values are checked, not their sums: 0.8 + 0.8 reaches 1.6, past the edge,
        // and is still valid.
        QTest::newRow("sum over one") << QByteArray("{'image_x': 0.8, 'image_width': 0.8}") << true;
    }
    void watermarkPlacement()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, valid);
        QCOMPARE(WatermarkInfo::fromJson(parse(json)).isValid(), valid);
        // Comparisons with NaN are false, so a test written as "below 0 or above 1" would let it
        // pass. isValid() has to reject it, and this is checked again with each row.
        WatermarkInfo nan;
        nan.image_height = std::numeric_limits<double>::quiet_NaN();
        QVERIFY(!nan.isValid());
    }

    void pushCounterFromBase()
    {
        // The four times are all different, so two fields swapped in the copy would show.
        CourseBaseInfo base = CourseBaseInfo::fromJson(parse(
            "{'course_id': 'c', 'course_end_time': 500, 'course_time': 100, 'course_real_time': 120, 'server_time': 42}"));
        const PushCounterData counter = base.toPushCounterData();
        QCOMPARE(counter.course_id, QStringLiteral("c"));
        QCOMPARE(counter.course_end_time, qint64(500));
        QCOMPARE(counter.course_time, qint64(100));
        QCOMPARE(counter.course_real_time, qint64(120));
        QCOMPARE(counter.server_time, qint64(42));
    }

    void downloadIdOrder()
    {
        // The URL is compared before the path: b sorts before c because "u" comes before "v",
        // although "/0" comes before "/b".
        const PDownloadId a("u", "/a"), b("u", "/b"), a2("u", "/a"), c("v", "/0");
        QVERIFY(a < b);
        QVERIFY(!(b < a));
        QVERIFY(a == a2);
        QVERIFY(!(a < a2) && !(a2 < a));
        QVERIFY(b < c);
        QVERIFY(a != b);
        // QMap treats two keys as the same when neither is less than the other, so inserting a2
        // overwrites the value of a. Three inserts leave two entries, a holds 3, and a is first
        // although b went in earlier.
        QMap<PDownloadId, int> map;
        map.insert(b, 2);
        map.insert(a, 1);
        map.insert(a2, 3);
        QCOMPARE(map.size(), 2);
        QCOMPARE(map.value(a), 3);
        QCOMPARE(map.firstKey(), a);
    }

private:
    // Builds the key list that a missing-key line must show. In the tool row dice is looked up in
    // the outer object and lists (counter), while dice_value is looked up in an absent part and
    // lists (). A new expected key that belongs to a nested record needs its own case here.
    static QString keyListFor(const QString &record, const QJsonObject &obj, const QString &key)
    {
        // The keys listed are those of the object the key was looked up in.
        QJsonObject inner = obj;
        if (record == "RspCourseTool" && key != "dice" && key != "buzzer")
            inner = QJsonObject();
        if (record == "MemberInfo" && key == "sys_type")
            inner = QJsonObject();
        if (record == "CourseInfo")
            inner = QJsonObject();
        return "(" + inner.keys().join(", ") + ")";
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
