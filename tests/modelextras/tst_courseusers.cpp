/*
 * Checks how PCourseUserManager turns a course's member list into its student list, online count
 * and lookup by uid. It asks for the current course held by PCourseManager, whose
 * sigRequestFinished also reports these replies, so the tests can wait on either manager. Both are
 * shared instances that outlive a single test; init() makes a known course current, and
 * loadStudents() gives most tests the same starting list. From there they check what a failure, an
 * overtaken request, an unrelated reply and uninitialize() leave behind.
 */
#include "klocale.h"
#include "pcoursemanager.h"
#include "pcourseusermanager.h"
#include "ploginmanager.h"
#include "serverconfig.h"
#include "temphome.h"
#include "testservice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {
// Nick name and group are derived from the name, so "Qian" gets "Qian-nick" and "group-Qian"; a
// mix-up between members would show in the checks.
QJsonObject member(int uid, const QString &name, int identity, int online)
{
    return QJsonObject{{"uid", uid},
                       {"name", name},
                       {"nick_name", name + "-nick"},
                       {"identity", identity},
                       {"online_status", online},
                       {"group_name", "group-" + name},
                       {"device_info", QJsonObject{{"brand", "b"}, {"sys_type", 2}, {"net_type", 5}, {"client_type", 3}}}};
}

TestService::Reply memberList(const QJsonArray &members)
{
    const QJsonObject envelope{{"code", 0}, {"msg", "ok"}, {"data", QJsonObject{{"member_list", members}}}};
    return TestService::Reply::json(QJsonDocument(envelope).toJson(QJsonDocument::Compact));
}

// Sorted so that comparisons do not depend on the order in which the manager stores members.
// Duplicates are kept and would still make a comparison fail.
QList<int> uidsOf(const QList<WYXHttp::MemberInfo> &list)
{
    QList<int> uids;
    for (const WYXHttp::MemberInfo &m : list)
        uids << m.uid;
    std::sort(uids.begin(), uids.end());
    return uids;
}

// Resets the course manager, then asks it for the current course afresh and writes the id into
// that object. The id is what requestStudents() sends as course_id.
void makeCourseCurrent(const QString &courseId)
{
    PCourseManager::getInstance()->uninitialize();
    PCourseManager::getInstance()->getCurrentCourse()->updateCourseInfo(
        QJsonObject{{"course_base_info", QJsonObject{{"course_id", courseId}, {"room_id", 9}}}});
}
} // namespace

class TestCourseUsers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void studentsOfCurrentCourse();
    void failureKeepsList();
    void onlyNewestRequestCounts();
    void otherRepliesIgnored();
    void uninitializeDropsListKeepsCount();

private:
    // Fills the manager with the three-student answer of the fixture.
    void loadStudents();

    TestService m_service;
    std::unique_ptr<TempHome> m_home;
};

void TestCourseUsers::initTestCase()
{
    // Starting comes first because the base URL set below is read from the running service.
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    KX::ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
    KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
}

// The user manager is not reset here and may still hold the list of an earlier test, so tests that
// need a known list call loadStudents() first.
void TestCourseUsers::init()
{
    m_home = std::make_unique<TempHome>();
    QVERIFY(m_home->isValid());
    m_service.clear();
    makeCourseCurrent(QStringLiteral("c-88"));
}

void TestCourseUsers::cleanup()
{
    m_home.reset();
}

void TestCourseUsers::loadStudents()
{
    // Three members have identity 6 (11, 12, 13); 900 has 9 and 901 has 12. Of the three, 11 and
    // 13 are online.
    m_service.setReply("/course/member/list",
                       memberList({member(11, "Lin", 6, 1), member(12, "Zhao", 6, 0), member(900, "Teacher", 9, 1),
                                   member(13, "Qian", 6, 1), member(901, "Helper", 12, 1)}));
    PCourseUserManager *users = PCourseUserManager::getInstance();
    // The spy lives only inside this helper, so a caller's own spy, attached afterwards, does not
    // count this load.
    QSignalSpy done(users, &PCourseUserManager::sigRequestStudensFinished);
    users->requestStudents();
    QTRY_COMPARE(done.size(), 1);
    QCOMPARE(done.first().first().toBool(), true);
}

void TestCourseUsers::studentsOfCurrentCourse()
{
    loadStudents();
    const QList<TestService::Request> sent = m_service.requests("/course/member/list");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(QJsonDocument::fromJson(sent.first().body).object(), (QJsonObject{{"course_id", "c-88"}}));

    PCourseUserManager *users = PCourseUserManager::getInstance();
    // Uids 900 and 901 were in the reply but are filtered out, as their identity is not 6.
    QCOMPARE(uidsOf(users->getStudentList()), (QList<int>{11, 12, 13}));
    // The count differs from the list size: it is 2 for the online students 11 and 13, while 12 is
    // offline. Counting online members of any identity would give 4.
    QCOMPARE(users->getStudentCount(), 2);

    const WYXHttp::MemberInfo qian = users->getStudentInfo(13);
    QCOMPARE(qian.uid, 13);
    QCOMPARE(qian.name, QStringLiteral("Qian"));
    QCOMPARE(qian.group_name, QStringLiteral("group-Qian"));
    QCOMPARE(qian.device_info.client_type, 3);

    // The teacher is no student, and an unknown uid gives an empty record.
    for (int uid : {900, 4711}) {
        // 900 was in the reply with another identity and 4711 was not in it at all; both give the
        // same record, with uid 0 and device fields of -1.
        const WYXHttp::MemberInfo none = users->getStudentInfo(uid);
        QCOMPARE(none.uid, 0);
        QVERIFY(none.name.isEmpty());
        QVERIFY(none.nick_name.isEmpty());
        QVERIFY(none.group_name.isEmpty());
        QCOMPARE(none.device_info.sys_type, -1);
        QCOMPARE(none.device_info.net_type, -1);
        QCOMPARE(none.device_info.client_type, -1);
    }
}

void TestCourseUsers::failureKeepsList()
{
    loadStudents();
    m_service.setReply("/course/member/list", TestService::Reply::json(R"({"code":21,"msg":"busy","data":{}})"));
    PCourseUserManager *users = PCourseUserManager::getInstance();
    QSignalSpy done(users, &PCourseUserManager::sigRequestStudensFinished);
    users->requestStudents();
    QTRY_COMPARE(done.size(), 1);
    // A failed request still emits the signal, with false, so a waiting caller is released while
    // the previous list and count remain.
    QCOMPARE(done.first().first().toBool(), false);
    QCOMPARE(uidsOf(users->getStudentList()), (QList<int>{11, 12, 13}));
    QCOMPARE(users->getStudentCount(), 2);
}

void TestCourseUsers::onlyNewestRequestCounts()
{
    // The older request's answer arrives last; the two are told apart by their course ids.
    TestService::Reply older = memberList({member(21, "Old", 6, 1)});
    // The delay goes to whichever request arrives first, which is usually the one for course
    // "first".
    older.delayMs = 400;
    m_service.setReplies("/course/member/list", {older, memberList({member(31, "New", 6, 1), member(32, "Two", 6, 0)})});

    PCourseUserManager *users = PCourseUserManager::getInstance();
    QSignalSpy done(users, &PCourseUserManager::sigRequestStudensFinished);
    QSignalSpy courseReplies(PCourseManager::getInstance(), &PCourseManager::sigRequestFinished);
    makeCourseCurrent(QStringLiteral("first"));
    users->requestStudents();
    makeCourseCurrent(QStringLiteral("second"));
    users->requestStudents();
    // Waits on the course manager because it reports both replies. The student signal comes once,
    // so waiting for that could end before the late reply had been handled.
    QTRY_COMPARE(courseReplies.size(), 2);

    const QList<TestService::Request> sent = m_service.requests("/course/member/list");
    QCOMPARE(sent.size(), 2);
    const bool secondArrivedFirst =
        QJsonDocument::fromJson(sent.at(0).body).object().value("course_id").toString() == QLatin1String("second");
    // Replies go out in arrival order. If "second" arrived first, it received the delayed list and
    // the manager must end with {21}; otherwise it received {31, 32}.
    const QList<int> expected = secondArrivedFirst ? QList<int>{21} : QList<int>{31, 32};

    // The overtaken reply causes no signal, so a caller gets a single notice for the two requests.
    QCOMPARE(done.size(), 1);
    QCOMPARE(done.first().first().toBool(), true);
    QCOMPARE(uidsOf(users->getStudentList()), expected);
}

void TestCourseUsers::otherRepliesIgnored()
{
    loadStudents();
    m_service.setReply("/course/praise/info", TestService::Reply::json(R"({"code":0,"msg":"ok","data":{}})"));
    PCourseUserManager *users = PCourseUserManager::getInstance();
    QSignalSpy done(users, &PCourseUserManager::sigRequestStudensFinished);
    QSignalSpy courseReplies(PCourseManager::getInstance(), &PCourseManager::sigRequestFinished);
    PCourseManager::getInstance()->requestPraiseInfo(QStringLiteral("c-88"));
    // The absence of a student signal means something only once the unrelated reply has come
    // through the course manager, hence this wait.
    QTRY_COMPARE(courseReplies.size(), 1);
    QCOMPARE(done.size(), 0);
    QCOMPARE(users->getStudentList().size(), 3);
}

void TestCourseUsers::uninitializeDropsListKeepsCount()
{
    loadStudents();
    PCourseUserManager *users = PCourseUserManager::getInstance();
    users->uninitialize();
    QVERIFY(users->getStudentList().isEmpty());
    // List and count are separate state: uninitialize() empties the list and lookups, but the last
    // online count stays at 2.
    QCOMPARE(users->getStudentCount(), 2);
    QVERIFY(users->getStudentInfo(11).name.isEmpty());
}

QTEST_GUILESS_MAIN(TestCourseUsers)
#include "tst_courseusers.moc"
