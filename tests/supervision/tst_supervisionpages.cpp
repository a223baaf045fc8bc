// The pages of monitored courses as the supervision window gets them: the list fetched from the
// demo service, started and finished courses pushed through its control path.
#include "paccountsessionprovider.h"
#include "demoserviceprocess.h"
#include "globalnetworkmanager.h"
#include "klocale.h"
#include "pcoursemanager.h"
#include "wyxhttpaccount.h"
#include "ploginmanager.h"
#include "pwebsocketmanager.h"
#include "reliable.h"
#include "serverconfig.h"
#include "servicetrust.h"
#include "supervisioncoursemanager.h"
#include "supervisionpagemanager.h"
#include "temphome.h"

#include <QtTest>

using namespace KX;
using Courses = QList<WYXHttp::MonitorCourseInfo>;

namespace {
// The organisation the tests ask for. It is also the one the demo service answers with when a
// configuration is requested for -1, as organisationConfiguration_data() expects.
constexpr int kOrg = 101;

// Builds one course as the demo service's JSON. The number n makes the id, host and phone
// distinct, while room is passed separately because the fetched list is ordered by it.
QJsonObject course(int n, int room, int subject = 1)
{
    // The phone pads n with zeros to four digits: n = 7 gives 13900000007, eleven digits. The id
    // t-7 is what the tests compare, so it must stay unique within a list.
    return QJsonObject{{"course_id", QStringLiteral("t-%1").arg(n)},
                       {"room_id", room},
                       {"host_uid", 40000 + n},
                       {"host_name", QStringLiteral("老师%1").arg(n)},
                       {"host_phone", QStringLiteral("1390000%1").arg(n, 4, 10, QLatin1Char('0'))},
                       {"subject", subject},
                       {"grade", 1},
                       {"org_id", kOrg},
                       {"dept_id", 11}};
}

// n courses t-0 … t-(n-1), room ids in the order given by the row (1000 + i).
QJsonArray courses(int n, int subjectEvery = 0)
{
    // With subjectEvery 0 the && stops before the modulo, so nothing is divided by zero and every
    // course gets subject 1. courses(60, 2) gives subject 2 to t-0, t-2 … t-58, which is 30
    // courses.
    QJsonArray list;
    for (int i = 0; i < n; ++i)
        list.append(course(i, 1000 + i, subjectEvery && i % subjectEvery == 0 ? 2 : 1));
    return list;
}

// Keeps the order of the list, so a comparison of the result checks the order of the courses as
// well as their presence.
QStringList ids(const Courses &list)
{
    QStringList out;
    for (const auto &c : list)
        out << c.course_id;
    return out;
}

// For a course list carried as a signal argument and recorded by a QSignalSpy. A variant of
// another type gives an empty list, not an error.
QStringList idsOf(const QVariant &v) { return ids(v.value<Courses>()); }
} // namespace

// Runs the page managers against a live demo service. A test gives the service a list, lets a
// manager fetch it, then changes it through the control path or the filter and reads the manager's
// signals and lists. The service, the login and the web socket are shared by all tests, so each
// one that needs a list sets its own first. The expected numbers rest on pages of 24 courses.
class TestSupervisionPages : public QObject
{
    Q_OBJECT
private:
    // Declared before m_demo, so it is constructed first and destroyed after the service object.
    TempHome m_home;
    DemoServiceProcess m_demo;

    // Replaces the list the service answers with. A QCOMPARE that fails in a helper leaves only
    // the helper: the test is marked as failed but its next lines still run.
    void setCourses(const QJsonArray &list)
    {
        // The default of -1 makes a reply without a code fail the comparison, since a plain
        // toInt() would turn it into 0, the value for success.
        QCOMPARE(m_demo.control(QStringLiteral("item"), {{"name", "monitored_courses"}, {"value", list}})
                     .value(QStringLiteral("code")).toInt(-1),
                 0);
    }
    // Fetches the list into manager and waits for its first page.
    void fetch(SupervisionPageManager &manager)
    {
        // The spy must exist before the request. wait() counts only signals that come while it
        // waits, so this relies on the answer arriving through the event loop and not inside
        // requestMonitorCourses().
        QSignalSpy pages(&manager, &SupervisionPageManager::pageMateUpdated);
        manager.requestMonitorCourses(kOrg);
        QVERIFY(pages.wait(15000));
    }
    // The service starts or finishes a course and pushes 160 or 161; waits for its arrival.
    void push(bool started, const QJsonObject &c)
    {
        // The spy is connected before the control call, because the notification can arrive while
        // that call is still running. The tests read their own spies as soon as push() returns, so
        // the manager has to have handled the notification by then.
        PWebSocketManager *ws = PWebSocketManager::getInstance();
        QSignalSpy arrived(ws, started ? &PWebSocketManager::sigSupervisionCourseAddedNotify
                                       : &PWebSocketManager::sigSupervisionCourseRemovedNotify);
        const QJsonObject r = m_demo.control(started ? QStringLiteral("monitor/start") : QStringLiteral("monitor/finish"),
                                             {{"course", c}});
        // Exactly one delivery is expected, to the one connection opened in initTestCase().
        // Without that connection the push would reach nobody and the wait below could not
        // succeed.
        QCOMPARE(r.value(QStringLiteral("data")).toObject().value(QStringLiteral("delivered")).toInt(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(arrived.size(), 1, 10000); // may come during the control call
    }
    // Moves forward only, and does nothing when the manager is already at page or past it. The
    // page must be one the list has, as the loop ends only when pageIndex() reaches it.
    void gotoPage(SupervisionPageManager &manager, int page)
    {
        while (manager.pageIndex() < page)
            manager.gotoNextPage();
    }

private slots:
    // The service has to run first, since its description file, account and token feed the later
    // steps. If a check fails here, Qt Test runs none of the test functions.
    void initTestCase()
    {
        QVERIFY2(m_demo.start(), qPrintable(m_demo.errorString()));
        qputenv("TAVRIN_SERVICE_FILE", m_demo.descriptionFile().toUtf8());
        QVERIFY(InstallServiceTrust());
        PAccountSessionProvider::install(); // as start-up does
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        reliable_set_timing(60000, 3, 50, 2000);
        GlobalNetworkManager::instance()->startThread();
        PLoginManager::LoginInfo info;
        info.uid = 10001;
        info.phone = m_demo.account().value(QStringLiteral("phone")).toString();
        info.token = m_demo.signIn();
        QVERIFY(!info.token.isEmpty());
        PLoginManager::getInstance()->setInfo(info);
        PWebSocketManager::getInstance()->initConnection();
        // Holds the tests back until the service has logged an entry 100 after initConnection().
        // The tests that push courses need the socket to be up.
        QTRY_VERIFY_WITH_TIMEOUT(!m_demo.logEntries(QStringLiteral("100")).isEmpty(), 15000);
    }
    void cleanupTestCase()
    {
        PWebSocketManager::getInstance()->logout();
        GlobalNetworkManager::instance()->exitThread();
    }
    // Qt Test calls this before every test function and every data row. It names the list's path
    // without a fail_code, so that the failure set in failedListKeepsTheList() does not carry over
    // to the tests after it.
    void init() { m_demo.control(QStringLiteral("switch"), {{"path", "/course/monitor/list"}}); }

    // 50 courses split into 24 + 24 + 2. Exactly 24 must give one page and no empty second one,
    // and an empty list has no page at all.
    void listReply_data()
    {
        QTest::addColumn<QJsonArray>("list");
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<QList<int>>("pageSizes");
        QTest::newRow("50 courses") << courses(50) << 3 << QList<int>{24, 24, 2};
        QTest::newRow("24 courses, one full page") << courses(24) << 1 << QList<int>{24};
        QTest::newRow("no course") << QJsonArray() << 0 << QList<int>{};
    }
    void listReply()
    {
        QFETCH(QJsonArray, list);
        QFETCH(int, pageCount);
        QFETCH(QList<int>, pageSizes);
        setCourses(list);
        SupervisionPageManager manager;
        // An empty list must be announced too: the row without courses also waits for
        // pageMateUpdated, with a page count of 0.
        QSignalSpy pages(&manager, &SupervisionPageManager::pageMateUpdated);
        manager.requestMonitorCourses(kOrg);
        QVERIFY(pages.wait(15000));
        // The signal carries the page index, the page count and the courses of that page, in this
        // order.
        QCOMPARE(pages.first().at(0).toInt(), 0);
        QCOMPARE(pages.first().at(1).toInt(), pageCount);
        // Walks through the pages on one manager, each round moving at most one page on. With a
        // page count of 0 the loop is skipped and two empty lists are compared.
        QList<int> sizes;
        for (int p = 0; p < pageCount; ++p) {
            gotoPage(manager, p);
            sizes << manager.getPageData().size();
        }
        QCOMPARE(sizes, pageSizes);
    }

    // Rooms 30, 10 and 20 belong to t-1, t-2 and t-3, so ordering by room gives t-2, t-3, t-1,
    // which differs from both the sent order and the order of the ids.
    void sortedByRoomId()
    {
        setCourses({course(1, 30), course(2, 10), course(3, 20)});
        SupervisionPageManager manager;
        QSignalSpy pages(&manager, &SupervisionPageManager::pageMateUpdated);
        manager.requestMonitorCourses(kOrg);
        QVERIFY(pages.wait(15000));
        QCOMPARE(idsOf(pages.first().at(2)), (QStringList{"t-2", "t-3", "t-1"}));
        // Only the organisation asked for: the demo's other organisation has its own courses.
        setCourses({course(1, 30), QJsonObject{{"course_id", "other"}, {"room_id", 1}, {"org_id", 102}}});
        manager.requestMonitorCourses(kOrg);
        QVERIFY(pages.wait(15000));
        // The spy still holds the first reply, hence last(). The other organisation's course has
        // room 1 and would stand first if it were let through.
        QCOMPARE(idsOf(pages.last().at(2)), QStringList{"t-1"});
    }

    // 49 courses fill 24 + 24 + 1, so finishing t-48 empties the last page: two pages remain and
    // the manager falls back to index 1. From 50 courses one less is 49, still three pages, so no
    // pageMateUpdated is expected. Finishing the only course leaves page 0 of 0.
    void finishedCourse_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("finished");
        QTest::addColumn<int>("mateTotal");   // -1: no pageMateUpdated
        QTest::addColumn<int>("matePage");
        QTest::addColumn<bool>("withoutAdvance");
        QTest::newRow("the only course of the last page shown") << 49 << 2 << "t-48" << 2 << 1 << false;
        QTest::newRow("a course of another page, same count") << 50 << 2 << "t-3" << -1 << 0 << false;
        QTest::newRow("a course of the page shown, same count") << 50 << 0 << "t-3" << -1 << 0 << true;
        QTest::newRow("a course that is not listed") << 50 << 1 << "nobody" << -1 << 0 << false;
        QTest::newRow("the last course of all") << 1 << 0 << "t-0" << 0 << 0 << false;
    }
    void finishedCourse()
    {
        QFETCH(int, count);
        QFETCH(int, page);
        QFETCH(QString, finished);
        QFETCH(int, mateTotal);
        QFETCH(int, matePage);
        QFETCH(bool, withoutAdvance);
        setCourses(courses(count));
        SupervisionPageManager manager;
        fetch(manager);
        gotoPage(manager, page);
        // The spies are made after the fetch and the page moves, so they count only what the
        // finished course causes.
        QSignalSpy mate(&manager, &SupervisionPageManager::pageMateUpdated);
        QSignalSpy same(&manager, &SupervisionPageManager::currentPageUpdatedWithoutAdvance);
        QSignalSpy more(&manager, &SupervisionPageManager::pageCountIncreased);
        push(false, QJsonObject{{"course_id", finished}});
        QCOMPARE(mate.size(), mateTotal < 0 ? 0 : 1);
        if (mateTotal >= 0) {
            QCOMPARE(mate.first().at(0).toInt(), matePage);
            QCOMPARE(mate.first().at(1).toInt(), mateTotal);
            // The page fallen back to is a full one, since the pages before the last always hold
            // 24. With no course left the signal carries an empty list.
            QCOMPARE(mate.first().at(2).value<Courses>().size(), mateTotal ? 24 : 0);
        }
        QCOMPARE(same.size(), withoutAdvance ? 1 : 0);
        if (withoutAdvance)
            QVERIFY(!idsOf(same.first().at(0)).contains(finished));
        QCOMPARE(more.size(), 0);
        // An id that is not in the list must leave the count as it was.
        const int left = finished == QLatin1String("nobody") ? count : count - 1;
        QCOMPARE(manager.courses().size(), left);
    }

    // A 49th course opens page three, announced by count even though the first page is shown and
    // stays the same. From 47 courses the second page grows from 23 to 24 without a new page. On
    // an empty list both signals come, and a 31st course joins the second page unseen from the
    // first, so neither does.
    void startedCourse_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("increasedTo"); // -1: no pageCountIncreased
        QTest::addColumn<bool>("withoutAdvance");
        QTest::newRow("opens a page while the first is shown") << 48 << 0 << 3 << false;
        QTest::newRow("fills the last page shown") << 47 << 1 << -1 << true;
        QTest::newRow("first course of an empty list") << 0 << 0 << 1 << true;
        QTest::newRow("joins another page") << 30 << 0 << -1 << false;
    }
    void startedCourse()
    {
        QFETCH(int, count);
        QFETCH(int, page);
        QFETCH(int, increasedTo);
        QFETCH(bool, withoutAdvance);
        setCourses(courses(count));
        SupervisionPageManager manager;
        fetch(manager);
        gotoPage(manager, page);
        QSignalSpy more(&manager, &SupervisionPageManager::pageCountIncreased);
        QSignalSpy same(&manager, &SupervisionPageManager::currentPageUpdatedWithoutAdvance);
        push(true, course(900, 1)); // the smallest room id, still appended at the end
        QCOMPARE(more.size(), increasedTo < 0 ? 0 : 1);
        if (increasedTo >= 0)
            QCOMPARE(more.first().at(0).toInt(), increasedTo);
        QCOMPARE(same.size(), withoutAdvance ? 1 : 0);
        if (withoutAdvance)
            QCOMPARE(idsOf(same.first().at(0)).last(), QStringLiteral("t-900"));
        QCOMPARE(manager.courses().last().course_id, QStringLiteral("t-900"));
    }

    // A refused request must report fetchCourseFailed and leave the earlier courses in place,
    // without announcing pages.
    void failedListKeepsTheList()
    {
        setCourses(courses(3));
        SupervisionPageManager manager;
        fetch(manager);
        // Both spies start after the successful fetch, otherwise its pageMateUpdated would be
        // counted below.
        QSignalSpy failed(&manager, &SupervisionPageManager::fetchCourseFailed);
        QSignalSpy mate(&manager, &SupervisionPageManager::pageMateUpdated);
        m_demo.control(QStringLiteral("switch"), {{"path", "/course/monitor/list"}, {"fail_code", 500}, {"fail_msg", "busy"}});
        manager.requestMonitorCourses(kOrg);
        QVERIFY(failed.wait(15000));
        QCOMPARE(mate.size(), 0);
        QCOMPARE(manager.courses().size(), 3);
    }

    // Two managers exist when the reply comes, and only the one that asked may take it. The spy on
    // the other is set up before the fetch so that no signal is missed.
    void otherRequestsAreIgnored()
    {
        setCourses(courses(3));
        SupervisionPageManager mine;
        SupervisionPageManager other;
        QSignalSpy otherPages(&other, &SupervisionPageManager::pageMateUpdated);
        fetch(mine);
        QCOMPARE(otherPages.size(), 0);
        QVERIFY(other.courses().isEmpty());
    }

    // What the filter bar is filled from: the demo's configuration of each organisation.
    void organisationConfiguration_data()
    {
        // An orgId of -1 is answered with the account's own organisation, 101. For the refused row
        // the two counts are not compared, as the test returns before them.
        QTest::addColumn<int>("orgId");
        QTest::addColumn<int>("answeredOrg"); // 0: refused
        QTest::addColumn<int>("subjects");
        QTest::addColumn<int>("departments");
        QTest::newRow("the account's organisation") << -1 << 101 << 3 << 6;
        QTest::newRow("the other organisation") << 102 << 102 << 2 << 0;
        QTest::newRow("an unknown organisation") << 999 << 0 << 0 << 0;
    }
    void organisationConfiguration()
    {
        QFETCH(int, orgId);
        QFETCH(int, answeredOrg);
        QFETCH(int, subjects);
        QFETCH(int, departments);
        PCourseManager *courses = PCourseManager::getInstance();
        QSignalSpy finished(courses, &PCourseManager::sigRequestFinished);
        const QUuid id = courses->requestOrgConfig(orgId);
        // Checks the spy repeatedly instead of calling wait(), so a reply that is already in
        // passes as well.
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 15000);
        const auto reply = finished.first().first().value<WYXHttp::FinishData>();
        // The id returned by the request ties the reply to it. PCourseManager is one shared
        // instance, so its signal alone does not tell whose request finished.
        QCOMPARE(reply.uuid, id);
        QCOMPARE(reply.success, answeredOrg != 0);
        if (!answeredOrg)
            return;
        const auto config = reply.data.value<WYXHttp::RspOrgConfig>();
        QCOMPARE(config.org_id, answeredOrg);
        QCOMPARE(config.subject_list.size(), subjects);
        QCOMPARE(config.dept_list.size(), departments);
        // Both organisations are listed whichever of the two was asked for.
        QCOMPARE(config.org_list.size(), 2);
    }

    // Under a filter the course manager shows the filtered list: its pages, its page moves and the
    // pushed courses that pass the same tests.
    void courseManagerUnderAFilter()
    {
        // Without the filter these are three pages, 24 + 24 + 12; under it the 30 courses make
        // two, 24 + 6.
        setCourses(courses(60, 2)); // every second course of subject 2: 30 of them
        SupervisionCourseManager manager;
        fetch(manager);
        QSignalSpy mate(&manager, &SupervisionPageManager::pageMateUpdated);
        QSignalSpy moved(&manager, &SupervisionPageManager::currentPageUpdated);
        QSignalSpy more(&manager, &SupervisionPageManager::pageCountIncreased);
        QSignalSpy same(&manager, &SupervisionPageManager::currentPageUpdatedWithoutAdvance);
        SupervisionFilteredData::Data subject2;
        subject2.subject_id = 2;
        manager.applyFilter(subject2);
        // Read without waiting: applyFilter() has to announce the filtered pages before it
        // returns.
        QCOMPARE(mate.size(), 1);
        QCOMPARE(mate.first().at(1).toInt(), 2);
        QVERIFY(manager.filteredData()->isInForce());

        manager.gotoNextPage();
        QCOMPARE(moved.size(), 1);
        // The filtered list holds t-0, t-2, t-4 and so on, so its entry 24, the first of the
        // second page, is t-48.
        const QStringList second = idsOf(moved.first().at(0));
        QCOMPARE(second.size(), 6);
        QCOMPARE(second.first(), QStringLiteral("t-48"));

        // Fails the filter: the full list takes it, the pages shown do not change.
        push(true, course(901, 5000, 1));
        QCOMPARE(more.size(), 0);
        QCOMPARE(same.size(), 0);
        QCOMPARE(mate.size(), 1);
        QCOMPARE(manager.filteredData()->courses().size(), 30);
        QCOMPARE(manager.courses().size(), 61);

        // Passes it: it joins the filtered list's last page, which is shown.
        push(true, course(902, 5001, 2));
        // The filtered list grows from 30 to 31, which still makes two pages, and the second one
        // shown now has seven courses.
        QCOMPARE(same.size(), 1);
        QCOMPARE(idsOf(same.first().at(0)).last(), QStringLiteral("t-902"));
        QCOMPARE(manager.courses().size(), 62);

        // A new list under the filter shows its filtered part.
        manager.requestMonitorCourses(kOrg);
        // The service keeps the two courses started above, so the new list has 62 courses, 31 of
        // them of subject 2.
        QVERIFY(mate.wait(15000));
        QCOMPARE(mate.last().at(1).toInt(), 2);
        QCOMPARE(manager.courses().size(), 62);
        QCOMPARE(manager.filteredData()->courses().size(), 31);

        // Lifting the filter gives every course from the first page, paged on the full list.
        manager.applyFilter(SupervisionFilteredData::Data());
        // A default-constructed Data means no filter. The 62 courses then make three pages, 24 +
        // 24 + 14.
        QVERIFY(!manager.filteredData()->isInForce());
        QCOMPARE(mate.last().at(1).toInt(), 3);
        QCOMPARE(mate.last().at(2).value<Courses>().size(), 24);
        manager.gotoNextPage();
        // Index 1 after a single move shows that lifting the filter went back to page 0. The page
        // starts with t-24, not t-48, so it is cut from the full list.
        QCOMPARE(manager.pageIndex(), 1);
        QCOMPARE(idsOf(moved.last().at(0)).first(), QStringLiteral("t-24"));
    }
};

// The class with Q_OBJECT is declared in this source file, so moc's output has to be included
// after it.
QTEST_MAIN(TestSupervisionPages)
#include "tst_supervisionpages.moc"
