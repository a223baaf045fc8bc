// The schedule against the demo service: its days and the finished pages.
#include "paccountsessionprovider.h"
#include "courseinfoboxwidget.h"
#include "courselistfuturewidget.h"
#include "courselisthistorywidget.h"
#include "coursetreecontentitemwidget.h"
#include "coursetreetoplevelitemwidget.h"
#include "coursetreewidget.h"
#include "courselistbasewidget.h"
#include "demoserviceprocess.h"
#include "globalnetworkmanager.h"
#include "pwebsocketmanager.h"
#include "reliable.h"
#include "klocale.h"
#include "pcoursemanager.h"
#include "pdownloadmanager.h"
#include "ploginmanager.h"
#include "ppathmanager.h"
#include "roundimglabel.h"
#include "scheduleviewmanager.h"
#include "scheduleviewv2.h"
#include "tippanel.h"
#include "toastwidget.h"
#include "servicetrust.h"
#include "temphome.h"
#include "wyxlog.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QJsonDocument>
#include <QScrollBar>
#include <QStackedWidget>
#include <QtTest>

using namespace KX;

// Drives the schedule lists, the network thread and the push channel against a demo service. Lists
// load over HTTP and are read back by sections() as "day:cards" strings; pushes and failures are
// ordered through the service's control path, and its request log shows what the client asked for.
// Qt runs the tests in the order of their declaration, and they rely on it:
// quickMeetingIsListedFirst() creates a meeting that raises today's count, and
// courseOverPushLeavesTheList() needs its id and ends it. The login and the network thread are set
// up once and shared.
class TestScheduleDemo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // The HTTP thread ends before the statics it reads are destroyed.
    void cleanupTestCase() { GlobalNetworkManager::instance()->exitThread(); }
    void upcomingDays();
    void finishedPagesJoinTheBoundaryDay();
    void hostPicturesReachTheCards();
    void quickMeetingIsListedFirst();
    void courseOverPushLeavesTheList();
    void reloadPushesReachTheSchedule();
    void failedListShowsTheFailureWithRetry_data();
    void failedListShowsTheFailureWithRetry();

private:
    // Opens the push channel; pushLoggedIn() tells once the service has heard its login.
    void openPushChannel()
    {
        // Logins of an earlier test may still be in the log, so the count before connecting is
        // kept and pushLoggedIn() waits for it to be exceeded.
        m_pushLogins = m_demo.logEntries(QStringLiteral("100")).size();
        PWebSocketManager::getInstance()->initConnection();
    }
    bool pushLoggedIn()
    {
        // Once the login is logged the condition stays true, so later calls return at once;
        // without a login the wait gives up after 15 seconds.
        return QTest::qWaitFor([this] { return m_demo.logEntries(QStringLiteral("100")).size() > m_pushLogins; }, 15000);
    }
    int m_pushLogins = 0;

    // One message on the push channel through the service's control path, once the channel has
    // logged in.
    bool pushed(int id, const QJsonObject &body)
    {
        if (!pushLoggedIn())
            return false;
        // The reply tells how many connections got the message. Zero means that nobody was
        // listening, and the push counts as failed.
        const QJsonObject reply = m_demo.control(QStringLiteral("push"), {{"id", id}, {"body", body}});
        return reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("delivered")).toInt() > 0;
    }
    // The list types of the first-page requests the service has seen.
    QList<int> listTypes() const
    {
        // The types come in the order of the requests, so a test can check both how often and in
        // which order the lists were asked for. Clearing the log starts the sequence afresh.
        QList<int> types;
        for (const QJsonValue &entry : m_demo.logEntries(QStringLiteral("/course/list"))) {
            const QJsonObject body =
                QJsonDocument::fromJson(entry.toObject().value(QStringLiteral("body")).toString().toUtf8()).object();
            types << body.value(QStringLiteral("type")).toInt();
        }
        return types;
    }
    static bool reloading(ScheduleViewV2 *view)
    {
        // While a list loads, its page stack shows the tip panel in place of the tree.
        return view->listWidget()->pageStack()->currentWidget() == view->listWidget()->tipPanel();
    }

    QStringList sections(CourseTreeWidget *tree) const
    {
        QStringList out;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *top = tree->topLevelItem(i);
            if (auto *header = qobject_cast<CourseTreeTopLevelItemWidget *>(tree->itemWidget(top, 0))) {
                auto *content = qobject_cast<CourseTreeContentItemWidget *>(tree->itemWidget(top->child(0), 0));
                out << header->headline()->text() + ':' + QString::number(content->cardCount());
            } else {
                // A row without a section header is taken for the loading row.
                out << QStringLiteral("loading");
            }
        }
        return out;
    }

    // Members are destroyed in reverse order, so the temporary home outlives the service.
    TempHome m_home;
    // Id of the meeting made by quickMeetingIsListedFirst(), kept for
    // courseOverPushLeavesTheList(); it stays empty if the first of the two did not get that far.
    QString m_quickMeeting;
    DemoServiceProcess m_demo;
};

void TestScheduleDemo::initTestCase()
{
    // The service starts first, because the description file, the phone number and the token used
    // below are all taken from it.
    QVERIFY2(m_demo.start(), qPrintable(m_demo.errorString()));
    qputenv("TAVRIN_SERVICE_FILE", m_demo.descriptionFile().toUtf8());
    QVERIFY(InstallServiceTrust());
    PAccountSessionProvider::install(); // as start-up does
    Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    WYX::setLogMinLevel(WYX::LOG_LEVEL_INFO);
    PDownloadManager::install();
    reliable_set_timing(60000, 3, 50, 2000);
    // Has to run before the first list is requested; cleanupTestCase() ends it.
    GlobalNetworkManager::instance()->startThread();
    PPathManager::getInstance()->setUserId(QStringLiteral("10001"));
    PLoginManager::LoginInfo info;
    // The same user as the id given to PPathManager; quickMeetingIsListedFirst() expects it as the
    // host of the new meeting.
    info.uid = 10001;
    info.phone = m_demo.account().value(QStringLiteral("phone")).toString();
    info.token = m_demo.signIn();
    PLoginManager::getInstance()->setInfo(info);
}

void TestScheduleDemo::upcomingDays()
{
    CourseListFutureWidget list;
    // The spy is made before refresh(), so that no signal of this load is missed.
    QSignalSpy done(&list, &CourseListBaseWidget::sigTreeRefreshDone);
    list.refresh();
    QVERIFY(done.wait(15000));
    // These counts hold only while the quick meeting does not exist yet, so this test comes before
    // the one that creates it.
    QCOMPARE(sections(list.tree()), (QStringList{"今天:2", "明天:2"}));
    // 2 cards today and 2 tomorrow make 4 card widgets in the tree.
    QCOMPARE(list.tree()->findChildren<CourseInfoBoxWidget *>().size(), 4);
}

void TestScheduleDemo::finishedPagesJoinTheBoundaryDay()
{
    CourseListHistoryWidget list;
    QSignalSpy done(&list, &CourseListBaseWidget::sigTreeRefreshDone);
    list.refresh();
    QVERIFY(done.wait(15000));
    CourseTreeWidget *tree = list.tree();
    // The loading row at the end shows that the service has a further page.
    QCOMPARE(sections(tree), (QStringList{"12月19日:1", "12月18日:1", "loading"}));
    QSignalSpy finished(PCourseManager::getInstance(), &PWyxBaseRequest::sigRequestFinished);
    tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum());
    // Called directly, so that the test does not depend on the scroll bar having room to move.
    tree->onVerScrollBarMoved();
    QVERIFY(finished.wait(15000));
    // The second page brings one more card for 12月18日, which joins the section already there (1 +
    // 1 = 2), and a new day. It is the last page, so the loading row is gone.
    QCOMPARE(sections(tree), (QStringList{"12月19日:1", "12月18日:2", "12月17日:1"}));
}

// Every demo course has a host picture: each card draws it, and one file serves them all.
void TestScheduleDemo::hostPicturesReachTheCards()
{
    CourseListFutureWidget list;
    QSignalSpy done(&list, &CourseListBaseWidget::sigTreeRefreshDone);
    list.refresh();
    QVERIFY(done.wait(15000));
    const QList<CourseInfoBoxWidget *> cards = list.tree()->findChildren<CourseInfoBoxWidget *>();
    // With no cards the loop below would pass without checking anything.
    QVERIFY(!cards.isEmpty());
    for (CourseInfoBoxWidget *card : cards) {
        const QList<RoundImgLabel *> photos = card->findChildren<RoundImgLabel *>();
        QCOMPARE(photos.size(), 1);
        RoundImgLabel *photo = photos.first();
        // The pictures arrive after the list does, so each label is polled until it has a pixmap.
        QTRY_VERIFY_WITH_TIMEOUT(!photo->pixmap(Qt::ReturnByValue).isNull(), 15000);
        // The middle of the round picture is the picture's own colour, not the empty label.
        const QImage drawn = photo->pixmap(Qt::ReturnByValue).toImage();
        // The pixel is taken in the middle column, on the fourth row from the bottom, and must be
        // fully opaque.
        QCOMPARE(qAlpha(drawn.pixel(drawn.width() / 2, drawn.height() - 4)), 255);
    }
}

void TestScheduleDemo::quickMeetingIsListedFirst()
{
    QSignalSpy created(PCourseManager::getInstance(), &PCourseManager::sigCourseWithInfoOk);
    // The returned id comes back as the first argument of the signal, which ties the answer to
    // this request.
    const QUuid request = PCourseManager::getInstance()->requestCreateTrialCourse();
    QVERIFY(created.wait(15000));
    QCOMPARE(created.first().at(0).toUuid(), request);
    const WYXHttp::CourseBaseInfo base = created.first().at(1).value<QSharedPointer<PCourse>>()->getBaseInfo();
    QCOMPARE(base.course_status, 1);
    QCOMPARE(base.host_uid, 10001);
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]{7}$")).match(base.course_invitation_code).hasMatch(),
             qPrintable(base.course_invitation_code));
    m_quickMeeting = base.course_id;

    CourseListFutureWidget list;
    QSignalSpy done(&list, &CourseListBaseWidget::sigTreeRefreshDone);
    list.refresh();
    QVERIFY(done.wait(15000));
    // Today had 2 cards and the new meeting makes 3; tomorrow is unchanged.
    QCOMPARE(sections(list.tree()), (QStringList{"今天:3", "明天:2"}));
}

// The service reports the quick meeting over on the push channel: the upcoming list drops it
// without asking again, and the finished list has it on top.
void TestScheduleDemo::courseOverPushLeavesTheList()
{
    // Without the meeting of the previous test there is nothing to end, so this test cannot run
    // alone.
    QVERIFY(!m_quickMeeting.isEmpty());
    CourseListFutureWidget list;
    QSignalSpy done(&list, &CourseListBaseWidget::sigTreeRefreshDone);
    list.refresh();
    QVERIFY(done.wait(15000));
    QCOMPARE(sections(list.tree()), (QStringList{"今天:3", "明天:2"}));

    openPushChannel();
    QSignalSpy over(PCourseManager::getInstance(), &PCourseManager::sigCourseOver);
    // Made after the list has loaded, so that its count shows whether the push caused any new
    // request.
    QSignalSpy requests(PCourseManager::getInstance(), &PWyxBaseRequest::sigRequestFinished);
    // The service can deliver the push only to a channel that has logged in, so the control call
    // waits for that.
    QVERIFY(pushLoggedIn());
    const QJsonObject reply = m_demo.control(QStringLiteral("course/over"), {{QStringLiteral("course_id"), m_quickMeeting}});
    QVERIFY(reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("delivered")).toInt() > 0);
    // The push may already have come while the control call waited for its answer.
    QTRY_COMPARE_WITH_TIMEOUT(over.count(), 1, 15000);
    QCOMPARE(over.first().at(0).toString(), m_quickMeeting);
    QTRY_COMPARE(sections(list.tree()), (QStringList{"今天:2", "明天:2"}));
    // No request finished in the meantime: the card was taken out of the list already held, not by
    // loading it again.
    QCOMPARE(requests.count(), 0);
    PWebSocketManager::getInstance()->logout();

    CourseListHistoryWidget history;
    QSignalSpy historyDone(&history, &CourseListBaseWidget::sigTreeRefreshDone);
    history.refresh();
    QVERIFY(historyDone.wait(15000));
    // The ended meeting is listed under the day it ended, in the organisation's time zone.
    const QDate today = QDateTime::currentDateTimeUtc().addSecs(8 * 3600).date();
    QCOMPARE(sections(history.tree()).first(), QStringLiteral("%1月%2日:1").arg(today.month()).arg(today.day()));
}

// Pushes 165 and 101 from the service: the shown list reloads, the hidden one waits for its tab.
void TestScheduleDemo::reloadPushesReachTheSchedule()
{
    // Parent of both views and the manager, which are destroyed with it.
    QWidget page;
    auto *future = new ScheduleViewV2(0, &page);
    auto *history = new ScheduleViewV2(1, &page);
    auto *manager = new ScheduleViewManager(&page);
    manager->setFutureView(future);
    manager->setHistoryView(history);
    QSignalSpy futureDone(future, &ScheduleViewV2::sigTreeRefreshDone);
    QSignalSpy historyDone(history, &ScheduleViewV2::sigTreeRefreshDone);
    // Making a view current starts its first load, which is the first of the three refreshes
    // counted below.
    manager->setCurrentView(future);
    QVERIFY(futureDone.wait(15000));
    // Starts from a known state, so that a true value later can only come from a push.
    history->setDirty(false);
    // Drops the first load from the log, so listTypes() begins empty. It has to come before
    // openPushChannel() counts the logins, or that count would refer to entries that are gone.
    m_demo.control(QStringLiteral("log/clear"));

    openPushChannel();
    QSignalSpy needReload(PWebSocketManager::getInstance(), &PWebSocketManager::sigCourseNeedReload);
    // Without auto_reload nothing moves; type 1 only marks the hidden finished list.
    QVERIFY(pushed(165, {{"update_type", 2}, {"auto_reload", false}}));
    QVERIFY(pushed(165, {{"update_type", 1}, {"auto_reload", true}}));
    QTRY_COMPARE_WITH_TIMEOUT(needReload.count(), 2, 15000);
    // The signal carries update_type and auto_reload, in that order.
    QCOMPARE(needReload.at(0), (QList<QVariant>{2, false}));
    QVERIFY(history->isDirty());
    QVERIFY(!reloading(future));

    // Type 0 reloads the upcoming list on show.
    QVERIFY(pushed(165, {{"update_type", 0}, {"auto_reload", true}}));
    // One refresh from the first load and one from this push.
    QTRY_COMPARE_WITH_TIMEOUT(futureDone.count(), 2, 15000);
    // A single request since the log was cleared, which also shows that the two earlier pushes
    // asked for nothing.
    QCOMPARE(listTypes(), QList<int>{1});

    // A reconnect at sequence 0: the toast, a reload of the shown list, the other marked.
    history->setDirty(false);
    QVERIFY(pushed(101, {{"start_seq", 0}, {"reconnect", 1}}));
    QTRY_COMPARE_WITH_TIMEOUT(futureDone.count(), 3, 15000);
    QCOMPARE(listTypes(), (QList<int>{1, 1}));
    QVERIFY(history->isDirty());
    bool toasted = false;
    // Only direct children are searched, so a toast must belong to the view itself and not to a
    // widget inside it.
    for (ToastWidget *toast : future->findChildren<ToastWidget *>(QString(), Qt::FindDirectChildrenOnly))
        toasted |= toast->text() == Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_SCHEDULE_REFRESH"));
    QVERIFY(toasted);
    PWebSocketManager::getInstance()->logout();

    // The finished tab, marked meanwhile, loads when it is shown.
    manager->setCurrentView(history);
    QVERIFY(historyDone.wait(15000));
    // The finished list, type 2, is asked for only now, after the two reloads of the upcoming one.
    QCOMPARE(listTypes(), (QList<int>{1, 1, 2}));
    QCOMPARE(historyDone.count(), 1);
}

void TestScheduleDemo::failedListShowsTheFailureWithRetry_data()
{
    // The first column picks the list widget, the second holds the fields for the service's
    // failure switch: either an error code inside the reply or a failing HTTP status. Both kinds
    // must lead to the same tip.
    QTest::addColumn<bool>("finished");
    QTest::addColumn<QJsonObject>("failure");
    QTest::newRow("upcoming, envelope code") << false << QJsonObject{{"fail_code", 500}, {"fail_msg", "demo failure"}};
    QTest::newRow("upcoming, HTTP 500") << false << QJsonObject{{"http_status", 500}};
    QTest::newRow("finished, envelope code") << true << QJsonObject{{"fail_code", 500}, {"fail_msg", "demo failure"}};
    QTest::newRow("finished, HTTP 500") << true << QJsonObject{{"http_status", 500}};
}

// A first page the service refuses: the loading tip gives way to the failure tip and its
// retry, which asks again and shows the list once the service answers.
void TestScheduleDemo::failedListShowsTheFailureWithRetry()
{
    QFETCH(bool, finished);
    QFETCH(QJsonObject, failure);
    QJsonObject fail = failure;
    // The row holds only the kind of failure; the path limits it to the list request.
    fail.insert(QStringLiteral("path"), QStringLiteral("/course/list"));
    QCOMPARE(m_demo.control(QStringLiteral("switch"), fail).value(QStringLiteral("code")).toInt(), 0);
    std::unique_ptr<CourseListBaseWidget> list;
    if (finished)
        list = std::make_unique<CourseListHistoryWidget>(nullptr);
    else
        list = std::make_unique<CourseListFutureWidget>(nullptr);
    QSignalSpy status(list.get(), &CourseListBaseWidget::statusChanged);
    list->refresh();
    // State 1 is the loading tip, set by refresh() itself before any answer; state 5 below is the
    // failure tip.
    QCOMPARE(list->tipPanel()->state(), 1);
    QVERIFY(status.wait(15000));
    QCOMPARE(list->tipPanel()->state(), 5);
    QCOMPARE(list->pageStack()->currentWidget(), list->tipPanel());
    QCOMPARE(list->tipPanel()->textLabel()->text(), Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_NET_EXCEPTION")));
    QPushButton *retry = list->tipPanel()->retryLink();
    QVERIFY(!retry->isHidden());
    QCOMPARE(retry->text(), Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_RETRY")));

    // A switch that names only the path, without a failure, lets the request succeed again.
    QCOMPARE(m_demo.control(QStringLiteral("switch"), {{"path", "/course/list"}}).value(QStringLiteral("code")).toInt(), 0);
    QSignalSpy done(list.get(), &CourseListBaseWidget::sigTreeRefreshDone);
    retry->click();
    // The click alone brings back the loading tip and hides the retry, before the service has
    // answered.
    QCOMPARE(list->tipPanel()->state(), 1);
    QVERIFY(retry->isHidden());
    QVERIFY(done.wait(15000));
    QCOMPARE(list->pageStack()->currentWidget(), list->tree());
}

QTEST_MAIN(TestScheduleDemo)
#include "tst_scheduledemo.moc"
