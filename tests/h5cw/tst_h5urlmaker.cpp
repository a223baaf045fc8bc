// The participant's identity in outside pages' addresses, with the local user the teacher of a
// class the launcher opened.
#include "classroomfixture.h"
#include "coursewaresourceurlmaker.h"
#include "logcapture.h"
#include "ploginmanager.h"
#include "pwebmanager.h"

#include <QtTest>

using namespace KX;
using Maker = CoursewareSourceUrlMaker;

namespace {
// The expected strings below spell the uid out as 77, so changing kTeacher means changing them
// too. The token is joined in from kToken.
constexpr quint32 kRoom = 7436;
constexpr quint32 kTeacher = 77;
const QString kToken = QStringLiteral("tk-3f9a");
} // namespace

class TestH5UrlMaker : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    // Runs first, before the local user is in a room.
    void noRoomNoRole();
    void make_data();
    void make();
    void sourceFormIsTheSame();
    void remove_data();
    void remove();
    void sameSource_data();
    void sameSource();

private:
    classroomfixture::Classroom m_room;
    // Set once the class is open. Qt Test calls init() before every test function and every data
    // row, and this keeps the class from being opened again each time.
    bool m_joined = false;
};

void TestH5UrlMaker::initTestCase()
{
    // A failure here stops the whole run, since Qt Test runs no test function after initTestCase()
    // fails.
    QVERIFY(m_room.start());
    m_room.begin(kTeacher);
    // The login info is read, changed and written back so that only the token differs and its
    // other fields stay as they were.
    PLoginManager::LoginInfo info = PLoginManager::getInstance()->getInfo();
    info.token = kToken;
    PLoginManager::getInstance()->setInfo(info);
    // Only h.example is listed. The row for other.example depends on that host being absent.
    PWebManager::getInstance()->setTrustedHosts({QStringLiteral("h.example")});
    m_room.course.room = kRoom;
    m_room.course.hostUid = int(kTeacher);
}

// Opens the class lazily, before the first test that isn't noRoomNoRole. It can't be done in
// initTestCase(), because noRoomNoRole needs the state before joining. If a check fails, m_joined
// stays false and the next test tries again.
void TestH5UrlMaker::init()
{
    if (m_joined || QByteArray(QTest::currentTestFunction()) == "noRoomNoRole")
        return;
    QVERIFY(m_room.openLive(9));
    QVERIFY(ZoneFrameWrapper::instance()->IsLocalTeacher());
    m_joined = true;
}

void TestH5UrlMaker::cleanupTestCase() { m_room.end(); }

void TestH5UrlMaker::noRoomNoRole()
{
    // The address's own role=6 is dropped even though there is no role to put in its place, so the
    // result ends with the token.
    QCOMPARE(Maker::makeRoleCommonUrl(QUrl(QStringLiteral("https://h.example/p?a=1&role=6"))).toString(),
             QStringLiteral("https://h.example/p?a=1&uid=77&token=") + kToken);
}

void TestH5UrlMaker::make_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    // Results are compared as whole strings, so the order uid, token, role matters as much as the
    // values.
    const QString ids = QStringLiteral("uid=77&token=") + kToken + QStringLiteral("&role=9");

    QTest::newRow("no query") << "https://h.example/p" << "https://h.example/p?" + ids;
    QTest::newRow("trailing ?") << "https://h.example/p?" << "https://h.example/p?" + ids;
    QTest::newRow("own uid and role replaced") << "https://h.example/p?a=1&uid=5&b=2&role=3"
                                               << "https://h.example/p?a=1&b=2&" + ids;
    // With no ? before the #, the parameters go at the end of the fragment, where a hash-routed
    // page has its query. Compare the row with ?a=1#/r, where they join the real query and the
    // fragment follows.
    QTest::newRow("fragment, no ?") << "https://h.example/p#/r" << "https://h.example/p#/r?" + ids;
    QTest::newRow("hash route's query") << "https://h.example/#/r?x=1" << "https://h.example/#/r?x=1&" + ids;
    QTest::newRow("fragment after the query stays last") << "https://h.example/p?a=1#/r"
                                                         << "https://h.example/p?a=1&" + ids + "#/r";
    // Just one old token is removed, so token=other survives ahead of the new one.
    QTest::newRow("first of two tokens") << "https://h.example/p?token=old&token=other"
                                         << "https://h.example/p?token=other&" + ids;
    // Withholding covers the address's own token as well: token=old is removed and nothing
    // replaces it, while uid and role are still added.
    QTest::newRow("plain http: token withheld") << "http://h.example/p?token=old&a=1"
                                                << "http://h.example/p?a=1&uid=77&role=9";
    QTest::newRow("untrusted host: token withheld") << "https://other.example/p?token=old"
                                                    << "https://other.example/p?uid=77&role=9";
}

void TestH5UrlMaker::make()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    // Must exist before the call under test, so that the lines logged by it are captured.
    LogCapture log;
    QCOMPARE(Maker::makeRoleCommonUrl(QUrl(url)).toString(), expected);
    // Proves the address was logged at all. Without this, the loop below would pass on an empty
    // log.
    QVERIFY(!log.lines().filter(QStringLiteral("urlStr=")).isEmpty());
    for (const QString &line : log.lines())
        QVERIFY2(!line.contains(kToken), qPrintable(line));
}

void TestH5UrlMaker::sourceFormIsTheSame()
{
    // Has both a query and a fragment, so the two forms must also agree on where the parameters
    // are inserted.
    const QUrl url(QStringLiteral("https://h.example/src?tab=2#top"));
    QCOMPARE(Maker::makeSourceCommonUrl(url), Maker::makeRoleCommonUrl(url));
}

void TestH5UrlMaker::remove_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no query") << "https://h.example/p" << "a" << "https://h.example/p";
    QTest::newRow("one of two") << "https://h.example/p?a=1&b=2" << "a" << "https://h.example/p?b=2";
    // The bare ? stays: removing the last item leaves an empty query, which QUrl keeps distinct
    // from having none.
    QTest::newRow("the only item") << "https://h.example/p?a=1" << "a" << "https://h.example/p?";
    // One call removes one match, which is why the two-token row in make_data() keeps its second
    // token.
    QTest::newRow("first of two") << "https://h.example/p?token=x&token=y" << "token" << "https://h.example/p?token=y";
    QTest::newRow("fragment kept") << "https://h.example/p?token=x&b=2#/r" << "token" << "https://h.example/p?b=2#/r";
}

void TestH5UrlMaker::remove()
{
    QFETCH(QString, url);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(Maker::removeParameterDirectly(QUrl(url), name).toString(), expected);
}

void TestH5UrlMaker::sameSource_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");

    QTest::newRow("tokens differ") << "https://h.example/s?uid=1&token=a" << "https://h.example/s?uid=1&token=b" << true;
    // Only the token is ignored in the comparison; a different uid makes it a different source.
    QTest::newRow("uids differ") << "https://h.example/s?uid=1&token=a" << "https://h.example/s?uid=2&token=a" << false;
    QTest::newRow("equal, no token") << "https://h.example/s?x=1" << "https://h.example/s?x=1" << true;
    // The token is also ignored when it sits in the fragment's query, where QUrl's own query is
    // empty.
    QTest::newRow("token in the hash route") << "https://h.example/#/s?token=a&x=1" << "https://h.example/#/s?token=b&x=1"
                                            << true;
}

void TestH5UrlMaker::sameSource()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(Maker::isSameSource(QUrl(a), QUrl(b)), same);
}

// The moc include after this is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestH5UrlMaker)
#include "tst_h5urlmaker.moc"
