// Course lists: first page and its tips, course-over rebuild, join and replay by number.
#include "courselistfuturewidget.h"
#include "courselisthistorywidget.h"
#include "coursetreewidget.h"
#include "klocale.h"
#include "listfixture.h"
#include "movielabel.h"
#include "pcoursemanager.h"
#include "psignalmiddleware.h"
#include "serverconfig.h"
#include "temphome.h"
#include "tippanel.h"
#include "toastwidget.h"
#include "wyxlog.h"

#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

using namespace KX;
using namespace ListFixture;

namespace {
// Works only once initTestCase has loaded the locale. The data functions call it too, and Qt Test
// runs them after that.
QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }
} // namespace

// Runs the upcoming and finished course lists against a local service and checks the tip panel,
// the tree and the results sent to dialogs. A refresh first shows the loading tip and then ends in
// a tree, an empty-list tip or a failure tip. Requests by number answer on the PSignalMiddleware
// bus instead of in the list. PCourseManager is shared by all lists, so init uninitializes it
// before each test, and each spy is connected before the call whose signal it waits for.
class TestCourseLists : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void emptyFirstPage_data();
    void emptyFirstPage();
    void noAnswerShowsNetworkTip();
    void serverErrorToastsAndShowsTheFailureTip();
    void courseOverRebuildsWithoutRequest();
    void replayByNumber_data();
    void replayByNumber();
    void joinErrorGoesToDialog();
    void quickMeetingLinkLockedWhileRunning();

private:
    TestService m_service;
    std::unique_ptr<TempHome> m_home;
};

void TestCourseLists::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
    Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    WYX::setLogMinLevel(WYX::LOG_LEVEL_INFO);
}

void TestCourseLists::init()
{
    m_home.reset();
    m_home = std::make_unique<TempHome>();
    m_service.clear();
    PCourseManager::getInstance()->uninitialize();
}

void TestCourseLists::emptyFirstPage_data()
{
    QTest::addColumn<bool>("history");
    QTest::addColumn<int>("tip");
    QTest::addColumn<bool>("link");
    // Panel state 2 is the empty upcoming list, which offers the try link. State 3 is the empty
    // finished list, which doesn't.
    QTest::newRow("upcoming") << false << 2 << true;
    QTest::newRow("finished") << true << 3 << false;
}

void TestCourseLists::emptyFirstPage()
{
    QFETCH(bool, history);
    QFETCH(int, tip);
    QFETCH(bool, link);
    m_service.setReply("/course/list", ok(page("", -1)));
    std::unique_ptr<CourseListBaseWidget> list;
    if (history)
        list = std::make_unique<CourseListHistoryWidget>();
    else
        list = std::make_unique<CourseListFutureWidget>();
    list->resize(900, 600);
    // The list has to be on screen, because isVisible on the try link below is false while any
    // ancestor is hidden.
    list->show();
    QSignalSpy done(list.get(), &CourseListBaseWidget::sigTreeRefreshDone);
    list->refresh();
    // Read before the event loop runs, so the loading state must be set inside refresh and not by
    // the reply.
    QCOMPARE(list->tipPanel()->state(), 1);
    QCOMPARE(list->tipPanel()->textLabel()->text(), ids("IDS_GETTING_COURSE_LIST"));
    QVERIFY(list->tipPanel()->animation());
    QVERIFY(done.wait(10000));
    QCOMPARE(list->tipPanel()->state(), tip);
    QCOMPARE(list->pageStack()->currentWidget(), list->tipPanel());
    QCOMPARE(list->tipPanel()->tryLink()->isVisible(), link);
    QCOMPARE(list->tipPanel()->tryLink()->text(), ids("IDS_TRY"));
    // The pictures are double-resolution: shown at half size.
    QCOMPARE(list->tipPanel()->picture()->size(), QSize(160, 120));
    // The request tells the two lists apart by type: 2 for finished and 1 for upcoming courses.
    QCOMPARE(QJsonDocument::fromJson(m_service.requests("/course/list").first().body).object().value("type").toInt(),
             history ? 2 : 1);
}

void TestCourseLists::noAnswerShowsNetworkTip()
{
    // A failing gateway: no answer of the service itself.
    m_service.setReply("/course/list", TestService::Reply::json("busy", 502));
    CourseListFutureWidget list;
    QSignalSpy status(&list, &CourseListBaseWidget::statusChanged);
    list.refresh();
    // The first status change is the failure, so its count going to 1 marks the end of the
    // request.
    QTRY_COMPARE_WITH_TIMEOUT(status.count(), 1, 15000);
    QCOMPARE(list.state(), int(CourseListBaseWidget::COURSE_LIST_FAILED));
    QCOMPARE(list.tipPanel()->state(), 5);
    QCOMPARE(list.tipPanel()->textLabel()->text(), ids("IDS_NET_EXCEPTION"));
    // Compares with the plain number on top of the enumerator above, so renumbering the enum would
    // be noticed.
    QCOMPARE(list.state(), 2);
}

// The service's message in a toast, and the loading tip gives way to the failure tip.
void TestCourseLists::serverErrorToastsAndShowsTheFailureTip()
{
    m_service.setReply("/course/list", refused());
    CourseListFutureWidget list;
    QSignalSpy status(&list, &CourseListBaseWidget::statusChanged);
    QSignalSpy errors(PCourseManager::getInstance(), &PCourseManager::sigCourseRequestError);
    list.refresh();
    QVERIFY(errors.wait(10000));
    // No further waiting: when the error signal has arrived, the list must already have changed
    // its status, exactly once.
    QCOMPARE(status.count(), 1);
    QCOMPARE(list.tipPanel()->state(), 5);
    // The list is never shown in this test, so the link's own hidden flag is checked instead of
    // its visibility.
    QVERIFY(!list.tipPanel()->retryLink()->isHidden());
    const auto toasts = list.findChildren<ToastWidget *>();
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.first()->text(), QStringLiteral("refused"));
}

void TestCourseLists::courseOverRebuildsWithoutRequest()
{
    // Category A gets the courses 1 and 2, and category B only course 3, so B disappears when
    // course 3 ends.
    m_service.setReply("/course/list", ok(page("A:1,2|B:3", -1)));
    CourseListFutureWidget list;
    QSignalSpy done(&list, &CourseListBaseWidget::sigTreeRefreshDone);
    list.refresh();
    QVERIFY(done.wait(10000));
    // Guarded, so that the test can see the old tree being deleted and not merely taken out of the
    // stack.
    QPointer<CourseTreeWidget> first = list.tree();
    QVERIFY(first);
    QCOMPARE(list.pageStack()->currentWidget(), first.data());
    // Drops the first load from the records; otherwise the empty check at the end could not hold.
    m_service.clearRequests();

    // Hands the update to the manager directly, without the service. Course 3 gets status 3, which
    // means it is over.
    PCourseManager::getInstance()->onCourseUpdate(
        2, QJsonObject{{"course_base_info", QJsonObject{{"course_id", "3"}, {"course_status", 3}}}});
    // One for the refresh and one for the rebuild. It is checked without waiting, so the rebuild
    // runs inside the call above.
    QCOMPARE(done.count(), 2);
    // The old tree must be gone already. With deleteLater it would still exist here, because no
    // event loop has run.
    QVERIFY(first.isNull());
    QVERIFY(list.tree());
    QVERIFY(!list.tree()->categoryItem("B"));
    QVERIFY(list.tree()->categoryItem("A"));
    QVERIFY(m_service.requests().isEmpty());
}

void TestCourseLists::replayByNumber_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("text");
    QTest::newRow("not set") << 0 << QString() << ids("IDS_COURSE_REPLAY_NOT_SET");
    QTest::newRow("not ready") << 1 << QString() << ids("IDS_COURSE_REPLAY_NOT_READY");
    // Same status as the row before, so the URL alone makes the replay ready. The empty text
    // stands for success.
    QTest::newRow("ready") << 1 << "https://r/1.mp4" << QString();
}

void TestCourseLists::replayByNumber()
{
    QFETCH(int, status);
    QFETCH(QString, url);
    QFETCH(QString, text);
    const QString number = QStringLiteral("1234567890123456789012");
    m_service.setReply("/course/record/info",
                       ok({{"course_info", QJsonObject{{"course_base_info", QJsonObject{{"course_id", number}}},
                                                       {"course_record_info",
                                                        QJsonObject{{"record_status", status}, {"record_url", url}}}}}}));
    CourseListHistoryWidget list;
    QSignalSpy bus(PSignalMiddleware::getInstance(), &PSignalMiddleware::sigPublicSignal);
    // An empty number is ignored. Both calls are made before waiting, and the single bus signal
    // and single request below belong to the second.
    list.requestByCode(QString());
    list.requestByCode(number);
    QVERIFY(bus.wait(10000));
    QCOMPARE(bus.count(), 1);
    // The bus carries the kind of result first and the text second; 3 marks a replay result.
    QCOMPARE(bus.first().at(0).toInt(), 3);
    QCOMPARE(bus.first().at(1).toString(), text);
    QCOMPARE(m_service.requests("/course/record/info").size(), 1);
}

void TestCourseLists::joinErrorGoesToDialog()
{
    m_service.setReply("/course/room/connect", TestService::Reply::json(R"({"code":3002,"msg":"no such meeting"})"));
    CourseListFutureWidget list;
    QSignalSpy bus(PSignalMiddleware::getInstance(), &PSignalMiddleware::sigPublicSignal);
    list.requestByCode(QStringLiteral("1234567"));
    QVERIFY(bus.wait(10000));
    QCOMPARE(bus.first().at(0).toInt(), 2);
    // The service's message reaches the dialog unchanged under number 2, the join result.
    QCOMPARE(bus.first().at(1).toString(), QStringLiteral("no such meeting"));
    const QJsonObject body = QJsonDocument::fromJson(m_service.requests("/course/room/connect").first().body).object();
    QCOMPARE(body.value("invitation_code").toString(), QStringLiteral("1234567"));
}

void TestCourseLists::quickMeetingLinkLockedWhileRunning()
{
    m_service.setReply("/course/list", ok(page("", -1)));
    TestService::Reply refusedLater = refused();
    // The refusal comes 100 ms late, which leaves time to see the locked link before the answer
    // unlocks it.
    refusedLater.delayMs = 100;
    m_service.setReply("/course/create", refusedLater);
    CourseListFutureWidget list;
    list.resize(900, 600);
    list.show();
    QSignalSpy done(&list, &CourseListBaseWidget::sigTreeRefreshDone);
    list.refresh();
    // The try link belongs to the tip of the empty list, so that list has to be loaded before the
    // link can be clicked.
    QVERIFY(done.wait(10000));
    QSignalSpy closed(&list, &CourseListBaseWidget::closeTrialEntrance);
    QSignalSpy opened(&list, &CourseListBaseWidget::openTrialEntrance);
    QTest::mouseClick(list.tipPanel()->tryLink(), Qt::LeftButton);
    // The first click disables the link at once, so this one has no effect: one closeTrialEntrance
    // signal and one create request in total.
    QTest::mouseClick(list.tipPanel()->tryLink(), Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!list.tipPanel()->tryLink()->isEnabled());
    QVERIFY(opened.wait(10000));
    // The refusal opens the entrance again, so the user can try once more after reading the toast.
    QVERIFY(list.tipPanel()->tryLink()->isEnabled());
    QCOMPARE(m_service.requests("/course/create").size(), 1);
    QCOMPARE(list.findChildren<ToastWidget *>().size(), 1);
}

QTEST_MAIN(TestCourseLists)
#include "tst_courselists.moc"
