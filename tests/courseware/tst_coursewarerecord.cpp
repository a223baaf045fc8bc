// The courseware record: types from suffixes, the id and z-order counters, the view size and
// its conversions, and what a record copies to and from the room (a meta a teacher left in the
// room, as the classroom the launcher opened shows it).
#include "canvasview.h"
#include "classroomfixture.h"
#include "coursewarebasewidget.h"
#include "coursewarecommon.h"
#include "roomkeys.h"
#include "synctypeconvert.h"
#include "temphome.h"

#include <QDebug>
#include <QScopeGuard>
#include <QtTest>

using namespace KX;

namespace {
// The student whose view is tested, and the teacher who hosts the class and writes to the room.
const quint32 kLocal = 100;
const quint32 kTeacher = 200;
} // namespace

// The view size and the id and z-order counters sit behind free functions and outlast a test, so
// each case sets the values it depends on before reading them. The cases that open a classroom
// share one fixture, but each enters a room of its own through beginClass().
class TestCoursewareRecord : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void types_data();
    void types();
    void conversions_data();
    void conversions();
    void conversionsBeforeSize();
    void counters();
    void preferConverted_data();
    void preferConverted();
    void debugForm();
    void recordFromMeta();
    void canvasResetsCounters();

private:
    TempHome m_home;
    classroomfixture::Classroom m_room;
    // A classroom of its own for each case that opens one.
    void beginClass()
    {
        // Static, so the number goes on rising: the first case gets room 7301 and the next 7302.
        // What one case left in its room is then not met by another.
        static quint32 room = 7300;
        m_room.begin(kLocal);
        // Set before openLive(), so that the class is entered under the new number.
        m_room.course.room = ++room;
    }
};

void TestCoursewareRecord::initTestCase()
{
    QVERIFY(m_room.start());
    m_room.course.id = QStringLiteral("c-record");
    m_room.course.hostUid = int(kTeacher);
    // A real two-page PDF, to which recordFromMeta() points its original URL.
    m_room.serveFile(QStringLiteral("deck.pdf"), classroomfixture::samplePdf(2));
}

void TestCoursewareRecord::types_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("type");
    // The types are written as plain numbers, so renumbering the enum fails here. The suffix comes
    // without its dot, and its letter case does not matter.
    QTest::newRow("pdf") << "pdf" << 2;
    QTest::newRow("Pdf") << "Pdf" << 2;
    QTest::newRow("PDF") << "PDF" << 2;
    QTest::newRow("docx") << "docx" << 3;
    QTest::newRow("ppt") << "ppt" << 4;
    QTest::newRow("pptm") << "pptm" << 4;
    QTest::newRow("opus") << "opus" << 5;
    // ogg shares type 6 with webm, while opus is type 5, so the mapping cannot be inferred from
    // the codec family.
    QTest::newRow("ogg is video") << "ogg" << 6;
    QTest::newRow("webm") << "webm" << 6;
    QTest::newRow("html") << "html" << 7;
    QTest::newRow("jpeg") << "JPEG" << 8;
    QTest::newRow("bs") << "bs" << 1;
    // An unlisted suffix gives 0, the same as an empty one.
    QTest::newRow("zip") << "zip" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestCoursewareRecord::types()
{
    QFETCH(QString, suffix);
    QFETCH(int, type);
    QCOMPARE(GetCoursewareTypeFromFile(suffix), type);
}

void TestCoursewareRecord::conversions_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    QTest::addColumn<double>("din");
    QTest::addColumn<double>("dout");
    // Each row feeds both overloads, in and out for int, din and dout for double. On the 1920 by
    // 1080 view the factor is 10 both ways: 19200 becomes 1920, and 9601.0 becomes 960.1.
    QTest::newRow("local x") << "ToLocalX" << 19200 << 1920 << 9601.0 << 960.1;
    QTest::newRow("logical x") << "ToLogicalX" << 960 << 9600 << 0.5 << 5.0;
    QTest::newRow("local y") << "ToLocalY" << 10800 << 1080 << 5.0 << 0.5;
    QTest::newRow("logical y") << "ToLogicalY" << 540 << 5400 << 0.1 << 1.0;
    // The int overload drops the fraction, so -0.1 becomes 0 and not -1, while the double overload
    // keeps it.
    QTest::newRow("truncates toward zero") << "ToLocalX" << -1 << 0 << -1.0 << -0.1;
    // 19 / 10 is 1.9, and the int result is 1, not the nearer 2.
    QTest::newRow("truncates down") << "ToLocalY" << 19 << 1 << 19.0 << 1.9;
}

void TestCoursewareRecord::conversions()
{
    QFETCH(QString, call);
    QFETCH(int, in);
    QFETCH(int, out);
    QFETCH(double, din);
    QFETCH(double, dout);
    // The conversions scale by this size, and conversionsBeforeSize() leaves another one behind,
    // so it is set for each row.
    SetLocalViewSize(1920, 1080);
    QCOMPARE(GetLocalViewSize(), QSize(1920, 1080));
    int i = 0;
    double d = 0;
    // The row names the function to call. A name that matches none of the first three falls
    // through to ToLogicalY, so a new function needs its own branch.
    if (call == QLatin1String("ToLocalX")) {
        i = ToLocalX(in);
        d = ToLocalX(din);
    } else if (call == QLatin1String("ToLogicalX")) {
        i = ToLogicalX(in);
        d = ToLogicalX(din);
    } else if (call == QLatin1String("ToLocalY")) {
        i = ToLocalY(in);
        d = ToLocalY(din);
    } else {
        i = ToLogicalY(in);
        d = ToLogicalY(din);
    }
    QCOMPARE(i, out);
    // Values such as 960.1 have no exact binary form, so the doubles are compared within a small
    // margin.
    QVERIFY2(qAbs(d - dout) < 1e-9, qPrintable(QString::number(d)));
}

void TestCoursewareRecord::conversionsBeforeSize()
{
    // Set outright, because the size from an earlier case would still be in force. With a side at
    // 0 the conversions return their input unchanged, which also avoids dividing by zero.
    SetLocalViewSize(0, 0);
    QCOMPARE(ToLocalX(9600), 9600);
    QCOMPARE(ToLogicalY(540), 540);
    QCOMPARE(ToLogicalX(12.5), 12.5);
    QCOMPARE(ToLocalY(-3.0), -3.0);
    // One side known: only that side converts.
    SetLocalViewSize(1920, 0);
    // With the width known and the height 0, x is scaled to 1920 while y passes through as 700.
    QCOMPARE(ToLocalX(19200), 1920);
    QCOMPARE(ToLocalY(700), 700);
}

void TestCoursewareRecord::counters()
{
    SetMaxCoursewareId(10);
    // The counter is raised first and the new value returned, so after 10 both the result and the
    // stored maximum are 11.
    QCOMPARE(NextCoursewareId(), quint16(11));
    QCOMPARE(GetMaxCoursewareId(), quint16(11));
    SetMaxZOrder(65535);
    // The counters are 16 bits wide and wrap, so 65535 is followed by 0 and not by an error.
    QCOMPARE(NextZOrder(), quint16(0));
    QCOMPARE(GetMaxZOrder(), quint16(0));
    SetMaxCoursewareId(65535);
    QCOMPARE(NextCoursewareId(), quint16(0));
}

void TestCoursewareRecord::preferConverted_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("converted");
    QTest::addColumn<QString>("fetched");
    // For video (6) and audio (5) a converted URL takes the place of the original. An empty one
    // leaves the original alone, and a PDF (2) keeps its original even when a converted URL
    // exists.
    QTest::newRow("video with both") << 6 << "https://x/v.m3u8" << "https://x/v.m3u8";
    QTest::newRow("audio without converted") << 5 << "" << "https://x/orig";
    QTest::newRow("audio with converted") << 5 << "https://x/a.mp3" << "https://x/a.mp3";
    QTest::newRow("pdf never") << 2 << "https://x/conv.pdf" << "https://x/orig";
}

void TestCoursewareRecord::preferConverted()
{
    QFETCH(int, type);
    QFETCH(QString, converted);
    QFETCH(QString, fetched);
    CoursewareInfo info;
    info.type = type;
    info.original_file_url = QStringLiteral("https://x/orig");
    info.converted_file_url = converted;
    PreferConvertedMediaUrl(info);
    QCOMPARE(info.original_file_url, fetched);
    // The converted URL is copied, not moved, so it must still be in the record afterwards.
    QCOMPARE(info.converted_file_url, converted);
}

void TestCoursewareRecord::debugForm()
{
    CoursewareInfo info;
    info.id = 11;
    info.zorder = 3;
    info.operable = true;
    info.type = 2;
    info.file_name = QStringLiteral("a.pdf");
    info.bookmark_vec = {{4, QStringLiteral("intro")}};
    QString text;
    // The QDebug object is a temporary that ends with this statement, so the text is complete when
    // it is compared on the next line.
    QDebug(&text) << info;
    // The match is exact: field order, booleans as 1 or 0, nothing after the equals sign of an
    // empty field, and the closing space.
    QCOMPARE(text, QStringLiteral("id=11,zorder=3,operable=1,pen_operable=0,flags=0,uid=0,type=2,net_path=,"
                                  "file_name=a.pdf,original_file_url=,converted_file_url=,zip_file_url=,"
                                  "bookmark_vec=QVector(\"pos=4,desc=intro\") "));
}

// A meta of the room's, as the student's canvas opens it: every field is the meta's.
void TestCoursewareRecord::recordFromMeta()
{
    beginClass();
    // A failing QVERIFY or QCOMPARE returns from the function at once, so closing the room is left
    // to a scope guard that also runs then.
    const auto done = qScopeGuard([this] { m_room.end(); });
    RoomPuppet *teacher = m_room.addPuppet(kTeacher, 9, QStringLiteral("teacher"));
    QVERIFY(teacher);
    CWMetaSyncCmd meta;
    // 0x8001 is 32769, which does not fit a signed 16-bit number. The id must stay unsigned
    // through the key, the JSON and the record.
    meta.cw_id = 0x8001;
    meta.cw_zorder = 7;
    meta.cw_type = 2;
    meta.cw_flags = 0x44;
    meta.uid = 99;
    meta.cw_name = QStringLiteral("讲义.pdf");
    meta.cw_netpath = QStringLiteral("/a/讲义.pdf");
    meta.cw_ori_url = m_room.fileUrl(QStringLiteral("deck.pdf"));
    meta.cw_conv_url = QStringLiteral("https://files.example/conv.pdf");
    meta.cw_package_url = QStringLiteral("https://files.example/p.zip");
    meta.bookmark = {{12, QStringLiteral("b")}};
    // Written and settled before openLive(), so the student finds the meta already in the room on
    // entering and does not receive it as a later change.
    QCOMPARE(teacher->kvSet(RoomKey::coursewareMetaKey(0x8001), ConvertSyncCmdToJson(&meta)), 0);
    QVERIFY(teacher->settle());
    KX::ClassroomWindow *window = m_room.openLive(6);
    QVERIFY(window);
    // The view is looked up under the same id that the key was built from. Null would mean that
    // the canvas did not open the meta.
    CoursewareBaseWidget *view = window->GetCanvasView()->GetCourseware(0x8001);
    QVERIFY(view);
    const CoursewareInfo info = view->GetCoursewareInfo();
    // The values are distinct from one another and from the defaults, so a field that was skipped
    // or swapped shows up.
    QCOMPARE(info.id, quint16(0x8001));
    QCOMPARE(info.zorder, quint16(7));
    QCOMPARE(info.flags, 0x44);
    QCOMPARE(info.uid, 99);
    QCOMPARE(info.type, 2);
    QCOMPARE(info.file_name, meta.cw_name);
    QCOMPARE(info.net_path, meta.cw_netpath);
    QCOMPARE(info.original_file_url, meta.cw_ori_url);
    QCOMPARE(info.converted_file_url, meta.cw_conv_url);
    QCOMPARE(info.zip_file_url, meta.cw_package_url);
    QCOMPARE(info.bookmark_vec.size(), 1);
    QCOMPARE(info.bookmark_vec.first().pos, 12);
    QCOMPARE(info.bookmark_vec.first().desc, QStringLiteral("b"));
    // A student holds no rights on it, and nothing of the kind the room's meta does not carry.
    QVERIFY(!info.operable);
    QCOMPARE(info.is_public, false);
    QCOMPARE(info.sync_type, 0);
    QCOMPARE(info.source_kind, 0);
    QVERIFY(!info.IsExtensionSource());
}

// The classroom's canvas starts the counters afresh (a rebuild's are the canvas test's).
void TestCoursewareRecord::canvasResetsCounters()
{
    beginClass();
    const auto done = qScopeGuard([this] { m_room.end(); });
    QVERIFY(m_room.addPuppet(kTeacher, 9, QStringLiteral("teacher")));
    // Set far from the expected 10 and 2, so the checks below can pass only if opening the
    // classroom reset both counters.
    SetMaxCoursewareId(300);
    SetMaxZOrder(40);
    KX::ClassroomWindow *window = m_room.openLive(6);
    QVERIFY(window);
    // After the reset the id counter stands at 10, so the next courseware gets 11, as the last
    // check confirms.
    QCOMPARE(GetMaxCoursewareId(), quint16(10));
    // The board the class opens with took the next z-order after the first.
    QVERIFY(window->GetCanvasView()->GetMainBoardView());
    QCOMPARE(GetMaxZOrder(), quint16(2));
    QCOMPARE(NextCoursewareId(), quint16(11));
}

QTEST_MAIN(TestCoursewareRecord)
#include "tst_coursewarerecord.moc"
