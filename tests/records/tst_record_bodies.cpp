/*
 * Fixes the exact JSON text that the WYXHttp records produce, and checks that records survive
 * being written and read. bodies_data() fills records and pairs the text of each toJson() with the
 * lines expected, which bodies() then compares byte for byte. readBack() sends records through
 * toJson() and fromJson() and compares the two JSON objects. Nothing is sent anywhere; the records
 * live in memory only.
 */
#include "http_wyx/wyxhttpdefines.h"

#include <QJsonDocument>
#include <QtTest>

using namespace WYXHttp;

namespace {

// The body as the request action sends it: Qt's indented text of the object.
QByteArray body(const QJsonObject &obj)
{
    // QJsonObject keeps its keys sorted, so expected texts list them alphabetically, whatever
    // order the fields were set in. Nesting is indented by four spaces and the text ends in a
    // newline.
    return QJsonDocument(obj).toJson(QJsonDocument::Indented);
}

// Expected text, one entry per line, single quotes standing for double quotes.
QByteArray lines(std::initializer_list<const char *> list)
{
    // Every entry gets a newline, the last one too, which matches the end of Qt's text: "{" and
    // "}" give two full lines.
    QByteArray out;
    for (const char *line : list)
        out += QByteArray(line) + '\n';
    // Runs over the whole text, so an expected body cannot contain a real single quote.
    out.replace('\'', '"');
    return out;
}

} // namespace

class TestRecordBodies : public QObject
{
    Q_OBJECT

private slots:
    // Each row stores finished text, not the record. A record can therefore be changed after its
    // row and used again for the next, as event and pk are.
    void bodies_data()
    {
        QTest::addColumn<QByteArray>("actual");
        QTest::addColumn<QByteArray>("expected");

        ReqLoginPwd pwd;
        pwd.phone = "13800000000";
        pwd.pwd = "e10adc3949ba59abbe56e057f20f883e";
        QTest::newRow("login pwd") << body(pwd.toJson())
                                   << lines({"{", "    'phone': '13800000000',",
                                             "    'pwd': 'e10adc3949ba59abbe56e057f20f883e'", "}"});
        ReqLoginMsg msg;
        msg.phone = "138";
        // A field left unset is still written, as an empty text; it is not dropped from the body.
        QTest::newRow("login msg empty code")
            << body(msg.toJson()) << lines({"{", "    'code': '',", "    'phone': '138'", "}"});
        ReqLoginToken token;
        token.phone = "138";
        token.token = "t";
        QTest::newRow("login token")
            << body(token.toJson()) << lines({"{", "    'phone': '138',", "    'token': 't'", "}"});
        ReqResetPwd reset;
        reset.code = "1234";
        QTest::newRow("reset pwd") << body(reset.toJson())
                                   << lines({"{", "    'code': '1234',", "    'phone': '',",
                                             "    'pwd': ''", "}"});
        ReqMsgCode code;
        code.phone = "138";
        code.biz_type = "login";
        QTest::newRow("msg code") << body(code.toJson())
                                  << lines({"{", "    'biz_type': 'login',", "    'phone': '138'", "}"});

        // Numbers go out as bare digits and texts in quotes, so the ids here must not turn into
        // strings.
        ReqEventReport event;
        event.event_id = 3;
        event.uid = 1001;
        event.room_id = 42;
        event.course_id = "c1";
        QTest::newRow("event empty params")
            << body(event.toJson())
            << lines({"{", "    'course_id': 'c1',", "    'event_id': 3,", "    'extra_data': '',",
                      "    'param1': '',", "    'param2': '',", "    'param3': '',",
                      "    'room_id': 42,", "    'uid': 1001", "}"});
        // This text is itself JSON but travels as a plain string: its quotes are escaped and it
        // does not become a nested object. In the expected line, a backslash and a single quote
        // become a backslash and a double quote in lines().
        event.extra_data = "{\"resolution\":\"1080P\"}";
        // Holds a real tab, which JSON text must show as a backslash and a t.
        event.param1 = "a\tb";
        QTest::newRow("event escaped texts")
            << body(event.toJson())
            << lines({"{", "    'course_id': 'c1',", "    'event_id': 3,",
                      "    'extra_data': '{\\'resolution\\':\\'1080P\\'}',", "    'param1': 'a\\tb',",
                      "    'param2': '',", "    'param3': '',", "    'room_id': 42,",
                      "    'uid': 1001", "}"});

        // An empty list is written as an empty array, not as null or left out; Qt puts the closing
        // bracket on its own line.
        QTest::newRow("url config empty")
            << body(ReqUrlConfig().toJson()) << lines({"{", "    'key': [", "    ]", "}"});
        ReqUrlConfig urls;
        // Not in alphabetical order on purpose of the check: keys are sorted, but array entries
        // must stay as given.
        urls.key = QStringList{"help", "about"};
        QTest::newRow("url config order")
            << body(urls.toJson())
            << lines({"{", "    'key': [", "        'help',", "        'about'", "    ]", "}"});

        PKResultInfo pk;
        pk.course_id = "c2";
        pk.start_time = 1700000000;
        pk.end_time = 1700000300;
        QTest::newRow("contest without teams")
            << body(pk.toJson())
            << lines({"{", "    'course_id': 'c2',", "    'end_time': 1700000300,", "    'group_list': [",
                      "    ],", "    'start_time': 1700000000", "}"});
        // Seconds past 2038 are seconds still.
        PKResultInfo later = pk;
        // Above 2147483647, the most a signed 32-bit number holds, so a narrowing on the way to
        // JSON would change the digits.
        later.start_time = 4102444800;
        later.end_time = 4102445100;
        QTest::newRow("contest in 2100")
            << body(later.toJson())
            << lines({"{", "    'course_id': 'c2',", "    'end_time': 4102445100,", "    'group_list': [",
                      "    ],", "    'start_time': 4102444800", "}"});
        PKResultGroupInfo red;
        red.group_id = 2;
        red.pk_result = 1;
        red.group_name = "Red";
        // The second id would come out as -294967296 if it passed through a signed 32-bit integer.
        red.user_list = {7, 4000000000u};
        // Sets neither pk_result nor user_list, so the expected text shows their defaults, 0 and
        // an empty array.
        PKResultGroupInfo blue;
        blue.group_id = 1;
        blue.group_name = "Blue";
        // Group 2 stands before group 1 and must stay there: teams are not sorted by id. The times
        // are still those of the first contest row, since later was a copy.
        pk.group_list = {red, blue};
        QTest::newRow("contest teams in order")
            << body(pk.toJson())
            << lines({"{", "    'course_id': 'c2',", "    'end_time': 1700000300,", "    'group_list': [",
                      "        {", "            'group_id': 2,", "            'group_name': 'Red',",
                      "            'pk_result': 1,", "            'user_list': [", "                7,",
                      "                4000000000", "            ]", "        },", "        {",
                      "            'group_id': 1,", "            'group_name': 'Blue',",
                      "            'pk_result': 0,", "            'user_list': [", "            ]",
                      "        }", "    ],", "    'start_time': 1700000000", "}"});

        FileInfo file;
        file.file_id = "id-1";
        file.file_url = "https://h/f";
        file.file_size = 2048;
        // Needs more than 32 bits and must appear in full digits, not in exponent form.
        file.file_create_time = 1700000000123;
        // Set here but absent from the expected text: toJson() leaves this field out.
        file.trans_result_msg = "not sent";
        QTest::newRow("file record")
            << body(file.toJson())
            << lines({"{", "    'dir': '',", "    'file_create_time': 1700000000123,",
                      "    'file_id': 'id-1',", "    'file_md5': '',", "    'file_path': '',",
                      "    'file_size': 2048,", "    'file_upload_status': 0,",
                      "    'file_url': 'https://h/f',", "    'public_mode': 0,",
                      "    'trans_result_code': 0,", "    'trans_status': 0,", "    'trans_url': '',",
                      "    'trans_zip_md5': '',", "    'trans_zip_url': ''", "}"});
        // A freshly built ClientInfo has -1 in its three number fields, unlike the other records
        // here, whose unset numbers are 0.
        QTest::newRow("client constructed")
            << body(ClientInfo().toJson())
            << lines({"{", "    'brand': '',", "    'client_type': -1,", "    'model': '',",
                      "    'net_type': -1,", "    'sys_type': -1,", "    'sys_ver': '',", "    'ver': ''",
                      "}"});
        DirInfo dir;
        dir.dir_id = "d1";
        dir.dir = "/a";
        dir.public_mode = 1;
        dir.create_time = 1;
        QTest::newRow("dir record")
            << body(dir.toJson())
            << lines({"{", "    'create_time': 1,", "    'dir': '/a',", "    'dir_id': 'd1',",
                      "    'public_mode': 1", "}"});
        MonitorCourseInfo monitor;
        monitor.course_id = "c3";
        // This is 2 to the power of 53, the end of the range in which a double holds every whole
        // number exactly. It must be printed digit for digit.
        monitor.course_time = 9007199254740992;
        monitor.dept_id = 5;
        QTest::newRow("monitored course")
            << body(monitor.toJson())
            << lines({"{", "    'course_id': 'c3',", "    'course_time': 9007199254740992,",
                      "    'dept_id': 5,", "    'grade': 0,", "    'host_name': '',",
                      "    'host_phone': '',", "    'host_uid': 0,", "    'org_id': 0,",
                      "    'room_id': 0,", "    'subject': 0", "}"});
    }
    void bodies()
    {
        QFETCH(QByteArray, actual);
        QFETCH(QByteArray, expected);
        // Compares bytes, so a change in spacing, key order or line ends fails as surely as a
        // wrong value.
        QCOMPARE(actual, expected);
    }

    // What a writer writes reads back as the same record.
    void readBack()
    {
        // Nearly every field gets a value of its own, so two fields swapped between writing and
        // reading would show. The size is negative to check that the sign survives.
        FileInfo file;
        file.file_id = "i";
        file.file_url = "u";
        file.file_path = "p";
        file.file_md5 = "m";
        file.file_size = -5;
        file.file_create_time = 1700000000123;
        file.file_upload_status = 2;
        file.trans_url = "t";
        file.trans_status = 3;
        file.trans_zip_md5 = "z";
        file.trans_zip_url = "zu";
        file.trans_result_code = 4;
        file.public_mode = 1;
        file.dir = "d";
        file.trans_result_msg = "dropped";
        const FileInfo fileBack = FileInfo::fromJson(file.toJson());
        QCOMPARE(fileBack.toJson(), file.toJson());
        // Compared as a field too, not just through the JSON, so the full value is known to be
        // back in the record.
        QCOMPARE(fileBack.file_create_time, file.file_create_time);
        // The JSON comparison cannot notice this field, as it is never written; the record read
        // back must have it empty.
        QVERIFY(fileBack.trans_result_msg.isEmpty());

        ClientInfo client;
        client.brand = "b";
        client.sys_type = 2;
        const ClientInfo clientBack = ClientInfo::fromJson(client.toJson());
        QCOMPARE(clientBack.toJson(), client.toJson());
        // Left unset above, so its default of -1 has to come back as -1 and not as 0.
        QCOMPARE(clientBack.net_type, -1);

        MonitorCourseInfo monitor;
        monitor.course_id = "c";
        monitor.host_name = "h";
        monitor.course_time = 1700000000;
        monitor.subject = 8;
        QCOMPARE(MonitorCourseInfo::fromJson(monitor.toJson()).toJson(), monitor.toJson());

        // Leaves dir_id and public_mode at their defaults, which must survive the round trip like
        // the values that were set.
        DirInfo dir;
        dir.dir = "/x";
        dir.create_time = 77;
        QCOMPARE(DirInfo::fromJson(dir.toJson()).toJson(), dir.toJson());

        ReqResetPwd reset;
        reset.phone = "1";
        reset.code = "2";
        reset.pwd = "3";
        QCOMPARE(ReqResetPwd::fromJson(reset.toJson()).toJson(), reset.toJson());
        ReqLoginToken token;
        token.phone = "1";
        token.token = "2";
        QCOMPARE(ReqLoginToken::fromJson(token.toJson()).toJson(), token.toJson());
    }
};

// Runs with a QCoreApplication only, so the test needs no display.
QTEST_GUILESS_MAIN(TestRecordBodies)
#include "tst_record_bodies.moc"
