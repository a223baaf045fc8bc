/*
 * Feeds random and deliberately malformed JSON to the record readers, checking that they survive
 * it and that several records round-trip. Generator builds nested objects from a fixed seed,
 * readAll() hands one object to the whole set of readers, and TestRecordFuzz drives that with
 * random objects first and fixed bad values second. Many results are dropped on purpose: for those
 * calls, returning without a crash is the whole check, and only the toJson() comparisons can fail
 * on content.
 */
#include "http_wyx/wyxhttpdefines.h"
#include "wyxlog.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QtTest>

using namespace WYXHttp;

namespace {

// Keys the records read, so that random objects hit the typed paths and not only unknown keys.
const QStringList kKeys = {
    "file_id", "file_url", "file_path", "file_md5", "file_size", "file_create_time",
    "file_upload_status", "trans_url", "trans_status", "trans_zip_md5", "trans_zip_url",
    "trans_result_code", "public_mode", "dir", "trans_result_msg", "brand", "model", "ver",
    "sys_ver", "sys_type", "net_type", "client_type", "course_ware_info", "course_base_info",
    "course_config_info", "course_record_info", "course_id", "room_id", "course_time",
    "server_time", "course_end_time", "course_real_time", "course_type", "host_uid", "theme",
    "board_mode", "video", "white_board", "bg_color", "image_x", "image_y", "image_width",
    "image_height", "record_duration", "record_size", "group_id", "group_name", "data", "uid",
    "name", "online_duration", "device_info", "course_list", "subject", "grade", "org_id",
    "dept_id", "counter", "dice", "buzzer", "remain_duration", "counter_value", "dice_value",
    "uid_list", "choice_uid", "card_option", "card_result", "start_time", "user_answer_list",
    "answer_list", "answer_time", "answer_result", "max_online_count", "user_list", "praise_list",
    "praise_cnt", "replay_id", "replay_progress", "list", "url", "checked_icon", "token",
    "server_now_ts", "subject_list", "grade_list", "dept_list", "org_list", "dept_name",
    "parent_id", "key", "version", "upgrade_type", "files", "dirs", "dir_id", "create_time",
    "path", "phone", "pwd", "code", "biz_type", "x"};

// Bounded random JSON: depth and width are capped so every run is small and repeatable.
class Generator
{
public:
    // The seed fixes the whole stream of draws, so adding, removing or reordering a draw in this
    // class changes the inputs that come after it.
    explicit Generator(quint32 seed) : m_rng(seed) {}

    // Draws 0 to 7 entries. insert() replaces an existing key, so a key drawn twice leaves one
    // entry and the object can end up smaller than n.
    QJsonObject object(int depth)
    {
        QJsonObject obj;
        const int n = bounded(8);
        for (int i = 0; i < n; ++i)
            obj.insert(kKeys.at(bounded(kKeys.size())), value(depth + 1));
        return obj;
    }

    // From depth 4 on only kinds 0 to 5 are drawn, all of them scalars, which ends the mutual
    // recursion with object(). Starting from object(0), containers can appear at depths 1, 2 and
    // 3, and whatever sits at depth 4 is a plain value.
    QJsonValue value(int depth)
    {
        const int kind = bounded(depth >= 4 ? 6 : 8);
        switch (kind) {
        case 0: return QJsonValue(QJsonValue::Null);
        case 1: return bounded(2) == 1;
        case 2: return number();
        case 3: return number();
        case 4: return text();
        case 5: return text();
        case 6: {
            QJsonArray arr;
            const int n = bounded(5);
            for (int i = 0; i < n; ++i)
                arr.append(value(depth + 1));
            return arr;
        }
        // Passes depth unchanged, because object() adds the level for its own values.
        default: return object(depth);
        }
    }

private:
    int bounded(int n) { return int(m_rng.bounded(quint32(n))); }

    // About one number in three is an edge value; the rest spread around zero with a random power
    // of ten from 0 to 21. The largest reach about 5e20, well past the 64-bit integer limit of
    // roughly 9.2e18.
    double number()
    {
        // Holds both sides of the 32-bit limits. 9223372036854775807.0 has no exact double and
        // becomes 2^63, one past the largest qint64, so it exercises overflow and not the maximum.
        static const double edges[] = {0.0, -0.0, 1.0, -1.0, 0.5, 2.5, -2.5, 1e-300, 1e300, -1e300,
                                       2147483647.0, 2147483648.0, -2147483648.0, -2147483649.0,
                                       9007199254740993.0, 9223372036854775807.0,
                                       -9223372036854775808.0, 1.8e19, 12.6};
        if (bounded(3) == 0)
            return edges[bounded(int(sizeof(edges) / sizeof(edges[0])))];
        return (m_rng.generateDouble() - 0.5) * std::pow(10.0, bounded(22));
    }

    QString text()
    {
        static const char *edges[] = {"", "12", "-7", "12.5", "1e3", " 5", "0x10", "abc",
                                      "9223372036854775807", "9223372036854775808",
                                      "-9223372036854775809", "99999999999999999999999", "#017578"};
        if (bounded(2) == 0)
            return QString::fromLatin1(edges[bounded(int(sizeof(edges) / sizeof(edges[0])))]);
        QString s;
        const int n = bounded(12);
        // Code units run from 1 to 0xD7FF, leaving out NUL and the surrogates that start at
        // 0xD800, so no text holds half of a surrogate pair.
        for (int i = 0; i < n; ++i)
            s.append(QChar(ushort(1 + bounded(0xD7FF))));
        return s;
    }

    QRandomGenerator m_rng;
};

// Reads the object (and an array of it) into every record and touches what they offer.
void readAll(const QJsonObject &obj)
{
    // Mixes a record with a number, a null and a nested array, so the list readers also meet
    // elements that are not objects.
    const QJsonArray arr{obj, QJsonValue(1), QJsonValue(QJsonValue::Null), QJsonArray{obj}};

    const FileInfo file = FileInfo::fromJson(obj);
    FileInfo::fromJson(arr);
    file.toLogString();
    file.isPublic();
    // Compares the second read with the first and not with obj, since reading replaces malformed
    // values by defaults. What a record writes must read back unchanged. A failing QCOMPARE
    // returns from readAll() only, so the caller has to ask QTest whether to go on.
    QCOMPARE(FileInfo::fromJson(file.toJson()).toJson(), file.toJson());
    const ClientInfo client = ClientInfo::fromJson(obj);
    QCOMPARE(ClientInfo::fromJson(client.toJson()).toJson(), client.toJson());

    const CourseInfo course = CourseInfo::fromJson(obj);
    course.toLogString();
    course.courseBaseInfo.toPushCounterData().toLogString();
    course.courseConfigInfo.theme.videoBgColor();
    course.courseConfigInfo.theme.whiteBoardBgColor();
    course.courseConfigInfo.theme.watermark_video.isValid();
    CourseBaseInfo::fromJson(obj).toLogString();
    CourseConfigInfo::fromJson(obj).toLogString();
    CourseRecordInfo::fromJson(obj).toLogString();
    WatermarkConfig::fromJson(obj).toLogString();
    WatermarkInfo::fromJson(obj).toLogString();
    GroupInfo::fromJson(obj).toLogString();
    RoomInfo::fromJson(obj).toLogString();
    MemberInfo::fromJson(obj);
    const MonitorCourseInfo monitor = MonitorCourseInfo::fromJson(obj);
    QCOMPARE(MonitorCourseInfo::fromJson(monitor.toJson()).toJson(), monitor.toJson());
    MonitorCourseInfo::fromJson(arr);
    RspMonitorList::fromJson(obj);
    PushCounterData::fromJson(obj).toLogString();

    RspCourseTool::fromJson(obj);
    CounterInfo::fromJson(obj);
    DiceInfo::fromJson(obj);
    BuzzerInfo::fromJson(obj);
    RspCardInfo::fromJson(obj);
    CardUserAnswer::fromJson(arr);
    AnswerInfo::fromJson(arr);
    RspSheetInfo::fromJson(obj);
    SheetUserInfo::fromJson(arr);
    RspPraiseInfo::fromJson(obj);
    PraiseUserInfo::fromJson(arr);
    RspReplayReport::fromJson(obj);
    RspExternalSource::fromJson(obj);
    ExternalSource::fromJson(arr);

    RspKeepliveInfo::fromJson(obj);
    RspOrgConfig::fromJson(obj);
    SubjectInfo::fromJson(obj).toLogString();
    GradeInfo::fromJson(arr);
    DeptInfo::fromJson(obj).toLogString();
    OrgInfo::fromJson(arr);
    RspUrlConfigData::fromJson(obj);
    UrlConfig::fromJson(arr);
    RspUpgradeInfo::fromJson(obj);
    const DirInfo dir = DirInfo::fromJson(obj);
    QCOMPARE(DirInfo::fromJson(dir.toJson()).toJson(), dir.toJson());
    DirInfo::fromJson(arr);
    RspCDInfo::fromJson(obj);
    RspUploadInfo::fromJson(obj);

    ReqLoginPwd::fromJson(obj).toJson();
    ReqLoginMsg::fromJson(obj).toJson();
    ReqLoginToken::fromJson(obj).toJson();
    ReqResetPwd::fromJson(obj).toJson();
    ReqMsgCode::fromJson(obj).toJson();
}

} // namespace

class TestRecordFuzz : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The readers' own lines would flood the output; the paths still run.
        WYX::setLogMinLevel(WYX::LOG_LEVEL_FATAL);
    }

    void randomObjects()
    {
        Generator gen(20261218u);
        for (int i = 0; i < 1500; ++i) {
            const QJsonObject obj = gen.object(0);
            readAll(obj);
            // Without this check the loop would run on after a failure inside readAll(). Stopping
            // keeps the report to one input, printed with its JSON so it can be replayed as a
            // fixture.
            if (QTest::currentTestFailed()) {
                qWarning("input %d: %s", i, QJsonDocument(obj).toJson(QJsonDocument::Compact).constData());
                return;
            }
        }
    }

    // Every key bound to each kind of malformed value, nested records included.
    void malformedValues()
    {
        const QList<QJsonValue> bad = {QJsonValue(QJsonValue::Null), true, 1e300, -0.5, "x",
                                       "9223372036854775807", "-12", 2147483648.0,
                                       QJsonArray{1, "a", QJsonArray{}}, QJsonObject{{"x", 1}}};
        for (const QJsonValue &v : bad) {
            QJsonObject obj;
            for (const QString &key : kKeys)
                obj.insert(key, v);
            readAll(obj);
            // In the flat object above, keys such as course_base_info hold v itself, so nested
            // readers see no malformed fields there. Wrapping obj under those keys gives them
            // some, and the lists put v once after and once before a record.
            readAll(QJsonObject{{"course_base_info", obj}, {"course_config_info", obj},
                                {"counter", obj}, {"course_list", QJsonArray{obj, v}},
                                {"files", QJsonArray{v, obj}}});
        }
    }
};

QTEST_GUILESS_MAIN(TestRecordFuzz)
#include "tst_record_fuzz.moc"
