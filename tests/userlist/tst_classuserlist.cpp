/*
 * Drives the class member list page against a local HTTPS test service and checks what its table,
 * counters, filters and failure panel show. A test builds member objects, sets them as the reply
 * for the roster path, shows a page and waits for the user manager's finished signal before
 * reading cells through the proxy model. The course manager, user manager and string table are
 * singletons shared by the tests, so the course is set up before each test and the user manager is
 * torn down after it. The course must be in place before a page is constructed, because the page
 * takes its course number and column layout from it.
 */
#include "appinit.h"
#include "customeditbox.h"
#include "customlineedit.h"
#include "filtergrouplistwidget.h"
#include "klocale.h"
#include "loadfailpanel.h"
#include "pclassuserlisttablemodel.h"
#include "pclassuserlistwidget.h"
#include "pcoursemanager.h"
#include "pcourseusermanager.h"
#include "ppinyinengine.h"
#include "pplatformutils.h"
#include "psignalmiddleware.h"
#include "psortfilterproxymodel.h"
#include "ptablehheaderview.h"
#include "ptableview.h"
#include "puclickewidget.h"
#include "serverconfig.h"
#include "temphome.h"
#include "testcertificates.h"
#include "testservice.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {
// Builds one roster entry as the service would send it. The uid is derived from the name and lies
// between 10 and 100009, so two entries with the same name also share a uid.
QJsonObject member(const QString &name, int online, const QJsonObject &device = {}, const QJsonObject &extra = {})
{
    QJsonObject m{{"uid", int(qHash(name) % 100000 + 10)}, {"name", name}, {"nick_name", name + "-nick"}, {"identity", 6},
                  {"online_status", online}, {"group_name", "G"}, {"device_info", device}};
    // Inserting an existing key replaces its value, so extra can override a default such as
    // nick_name as well as add a field such as online_duration.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        m.insert(it.key(), it.value());
    return m;
}

// Wraps the members in the success envelope, code 0 with the list under data; the failure tests
// write their own envelope with another code.
TestService::Reply memberList(const QJsonArray &members)
{
    const QJsonObject envelope{{"code", 0}, {"msg", "ok"}, {"data", QJsonObject{{"member_list", members}}}};
    return TestService::Reply::json(QJsonDocument(envelope).toJson(QJsonDocument::Compact));
}

// Resets the course manager before filling in the course, so nothing of the previous test's course
// remains. The course type decides whether the group column shows: 3 shows it, 1 hides it.
void makeCourse(int courseType)
{
    PCourseManager *manager = PCourseManager::getInstance();
    manager->uninitialize();
    manager->getCurrentCourse()->updateCourseInfo(QJsonObject{
        {"course_base_info", QJsonObject{{"course_id", "C-77"}, {"room_id", 9}, {"course_type", courseType}}}});
}

// Reads the display texts of one column from top to bottom. Given the proxy model, this is the
// order and selection the user sees after sorting and filtering.
QStringList column(const QAbstractItemModel *model, int c)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, c).data().toString();
    return texts;
}
} // namespace

// Qt Test runs initTestCase once, then init and cleanup around each test function. A page held by
// a test is destroyed when that function returns, which is before cleanup resets the user manager.
class TestClassUserList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sortedRowsAndCounts();
    void minutes_data();
    void minutes();
    void cellTexts();
    void searchByName();
    void columnFilters();
    void refreshWhileLoading();
    void failedReplyKeepsRows();
    void failedLoadShowsTheFailureWithReload();
    void copyCourseId();
    void groupColumn();

private:
    // A page whose first load has finished with the given members.
    std::unique_ptr<PClassUserListWidget> loadedPage(const QJsonArray &members);

    // One service runs for the whole class; init empties its replies and its request log, so
    // request counts start from zero in each test.
    TestService m_service;
    std::unique_ptr<TempHome> m_home;
};

void TestClassUserList::initTestCase()
{
    // The service has to be running before its address is taken for the API base below, and its
    // certificate trusted before a page makes its first HTTPS request.
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    KX::ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
    // The program's own start-up step: the table and the platform layer's lookup of it.
    KX::InitStringTable();
    QVERIFY(!KX::Locale::GetInstance().IsEmpty());
    // The name sort needs this table: the expected order of Chinese names follows their pinyin
    // spelling.
    QVERIFY(PPinYinEngine::getInstance()->init(QStringLiteral(":/Locales/pinyin.txt")));
}

void TestClassUserList::init()
{
    m_home = std::make_unique<TempHome>();
    m_service.clear();
    m_service.clearRequests();
    makeCourse(3);
}

void TestClassUserList::cleanup()
{
    // The user manager outlives the pages, so its roster is dropped here to keep it out of the
    // next test's first load.
    PCourseUserManager::getInstance()->uninitialize();
    m_home.reset();
}

// Returns null when the load doesn't finish within ten seconds. The Qt Test check macros return
// without a value and can't be used in a function with a result, so each caller verifies the
// pointer itself. A finished load isn't necessarily a successful one; the signal's success flag
// isn't looked at here.
std::unique_ptr<PClassUserListWidget> TestClassUserList::loadedPage(const QJsonArray &members)
{
    m_service.setReply("/course/member/list", memberList(members));
    auto page = std::make_unique<PClassUserListWidget>();
    // The spy must exist before the page is shown, or a signal sent early would be missed and the
    // wait would run out.
    QSignalSpy done(PCourseUserManager::getInstance(), &PCourseUserManager::sigRequestStudensFinished);
    page->resize(820, 400);
    // The first show loads.
    page->show();
    if (!QTest::qWaitFor([&] { return done.size() == 1; }, 10000))
        return nullptr;
    return page;
}

void TestClassUserList::sortedRowsAndCounts()
{
    // The reply order differs from the expected order on purpose. Among the online members li
    // comes before zhang, among the offline ones an before wang, and the two equal names differ by
    // nickname alone.
    auto page = loadedPage({member(QStringLiteral("王五"), 0), member(QStringLiteral("张三"), 1),
                            member(QStringLiteral("安"), 0), member(QStringLiteral("李四"), 1),
                            member(QStringLiteral("李四"), 1, {}, {{"nick_name", "second"}})});
    QVERIFY(page);
    QAbstractItemModelTester tester(page->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(m_service.requests("/course/member/list").size(), 1);
    // Online first, then by the spelling of the name, equal names in the server's order.
    QCOMPARE(column(page->proxyModel(), 1),
             (QStringList{"李四", "李四", "张三", "安", "王五"}));
    // Row 1 is the second of the two equal names, so finding its nickname there shows that the
    // sort is stable.
    QCOMPARE(page->proxyModel()->index(1, 2).data().toString(), QStringLiteral("second"));
    QCOMPARE(column(page->proxyModel(), 3).first(), QStringLiteral("•在线"));
    QCOMPARE(column(page->proxyModel(), 3).last(), QStringLiteral("•离线"));
    // Online members over all members: three of the five entries have online_status 1.
    QCOMPARE(page->countValue()->text(), QStringLiteral("3/5"));
    QCOMPARE(page->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("出勤时长"));
    QCOMPARE(page->model()->headerData(3, Qt::Horizontal, 260).toBool(), true);
    QCOMPARE(page->model()->headerData(1, Qt::Horizontal, 260).toBool(), false);
    QCOMPARE(page->model()->headerData(1, Qt::Horizontal, 257).toString(), QString());
    QCOMPARE(page->model()->headerData(0, Qt::Horizontal, 263).toString(), QStringLiteral(":/Image/UserList/filter_has_hover.png"));
    QVERIFY(QFile::exists(page->model()->headerData(0, Qt::Horizontal, 262).toString()));
}

// Positive seconds round up to whole minutes, so 59 gives 1 and 61 gives 2.
void TestClassUserList::minutes_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << QStringLiteral("0分钟");
    QTest::newRow("59") << qint64(59) << QStringLiteral("1分钟");
    QTest::newRow("60") << qint64(60) << QStringLiteral("1分钟");
    QTest::newRow("61") << qint64(61) << QStringLiteral("2分钟");
    QTest::newRow("121") << qint64(121) << QStringLiteral("3分钟");
    // The expected text is the single-precision float nearest to the quotient, a multiple of 2^34.
    // Exact integer arithmetic rounded up would give 153722867280912931, so a change of number
    // type in the conversion fails this row.
    QTest::newRow("huge") << std::numeric_limits<qint64>::max() << QStringLiteral("153722875298185216分钟");
    // Rounding up moves a negative value towards zero: -61 / 60 is about -1.02 and becomes -1, not
    // -2.
    QTest::newRow("negative") << qint64(-61) << QStringLiteral("-1分钟");
}

void TestClassUserList::minutes()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(PClassUserListTableModel::minutesText(seconds), text);
}

void TestClassUserList::cellTexts()
{
    // The first member has most fields filled, the second has empty or absent ones, so each column
    // is checked for both its text and its "--" placeholder.
    auto page = loadedPage({member(QStringLiteral("a"), 1, {{"client_type", 1}, {"net_type", 5}, {"ver", "3.1"}},
                                   {{"online_duration", 59}}),
                            member(QStringLiteral("b"), 1, {{"net_type", 0}},
                                   {{"online_duration", 61}, {"nick_name", ""}, {"group_name", ""}})});
    QVERIFY(page);
    const QAbstractItemModel *m = page->proxyModel();
    QCOMPARE(column(m, 1), (QStringList{"a", "b"}));
    QCOMPARE(column(m, 0), (QStringList{"G", "--"}));
    QCOMPARE(column(m, 2), (QStringList{"a-nick", "--"}));
    QCOMPARE(column(m, 4), (QStringList{"1分钟", "2分钟"}));
    // With client_type as the one platform detail given, the separators stay and the text ends in
    // two slashes. Without a client_type the cell falls back to the placeholder.
    QCOMPARE(column(m, 5), (QStringList{"Windows//", "--"}));
    QCOMPARE(column(m, 6), (QStringList{"无线网络", "--"}));
    QCOMPARE(column(m, 7), (QStringList{"3.1", "--"}));
    QCOMPARE(m->index(0, 5).data(Qt::ToolTipRole).toString(), QStringLiteral("Windows//"));
    QCOMPARE(m->index(0, 6).data(Qt::ToolTipRole).toString(), QString());
    QCOMPARE(m->index(0, 3).data(257), QVariant(true));
    QCOMPARE(m->index(0, 3).data(Qt::ForegroundRole).value<QColor>(), QColor("#55C567"));
    // A member without a group is offered as an empty item of the group filter.
    const QList<WYXFilter::Data> groups = page->proxyModel()->columnValues(0);
    // The two values are "G" and the empty group. Their order isn't fixed by this test, so the
    // empty one may be at either end; the "--" of the cell is display text and doesn't reach the
    // filter.
    QCOMPARE(groups.size(), 2);
    QVERIFY(groups.first().text.isEmpty() || groups.last().text.isEmpty());
}

void TestClassUserList::searchByName()
{
    // "li" matches ALIX regardless of case and malin in the middle of the name. Bob has it in the
    // nickname alone and must drop out, since the search looks at names.
    auto page = loadedPage({member(QStringLiteral("ALIX"), 1), member(QStringLiteral("malin"), 1),
                            member(QStringLiteral("Bob"), 1, {}, {{"nick_name", "lily"}})});
    QVERIFY(page);
    QTest::keyClicks(page->searchEdit()->lineEdit(), QStringLiteral("li"));
    QTRY_COMPARE(page->proxyModel()->rowCount(), 2);
    QStringList names = column(page->proxyModel(), 1);
    // Sorted so that the check covers which rows match and not the order the proxy gives them.
    names.sort();
    QCOMPARE(names, (QStringList{"ALIX", "malin"}));
    // The clear button shows every row again.
    page->searchEdit()->clearButton()->click();
    QTRY_COMPARE(page->proxyModel()->rowCount(), 3);
}

void TestClassUserList::columnFilters()
{
    auto page = loadedPage({member(QStringLiteral("a"), 1, {}, {{"group_name", "A"}}),
                            member(QStringLiteral("b"), 0, {}, {{"group_name", "B"}}),
                            member(QStringLiteral("c"), 1, {}, {{"group_name", "B"}})});
    QVERIFY(page);
    // Sections other than the group and online columns open nothing.
    const auto clickSection = [&page](int section) {
        // The click goes to the header's viewport, which receives the mouse events, at the middle
        // of the section in viewport coordinates; this keeps clear of the resize handles at the
        // section edges.
        QHeaderView *header = page->tableView()->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };
    clickSection(1);
    QVERIFY(!page->filterWidget());
    clickSection(3);
    QVERIFY(page->filterWidget());
    QCOMPARE(page->filterWidget()->id().toInt(), 3);
    page->filterWidget()->close();

    // Selections are passed straight to the page's slot, without the popup. Group B leaves b and
    // c, and c comes first because it is online.
    page->onSelectFinished(0, {WYXFilter::Data{QStringLiteral("B"), QStringLiteral("B"), true}});
    QCOMPARE(column(page->proxyModel(), 1), (QStringList{"c", "b"}));
    QCOMPARE(page->model()->headerData(0, Qt::Horizontal, 261).toBool(), true);
    // Filters on different columns combine: of the two rows in group B, just c is online as well.
    page->onSelectFinished(3, {WYXFilter::Data{true, QStringLiteral("在线"), true}});
    QCOMPARE(column(page->proxyModel(), 1), QStringList{"c"});
    // Every item checked keeps the filter on; none checked removes it.
    page->onSelectFinished(0, {WYXFilter::Data{QStringLiteral("A"), QStringLiteral("A"), true},
                               WYXFilter::Data{QStringLiteral("B"), QStringLiteral("B"), true}});
    QCOMPARE(page->model()->headerData(0, Qt::Horizontal, 261).toBool(), true);
    // Each column's filter has to be removed separately; all three rows return once both
    // selections are empty.
    page->onSelectFinished(3, {});
    page->onSelectFinished(0, {});
    QCOMPARE(page->proxyModel()->rowCount(), 3);
    QCOMPARE(page->model()->headerData(0, Qt::Horizontal, 261).toBool(), false);
}

void TestClassUserList::refreshWhileLoading()
{
    auto page = loadedPage({member(QStringLiteral("a"), 1)});
    QVERIFY(page);
    TestService::Reply slow = memberList({member(QStringLiteral("a"), 1), member(QStringLiteral("b"), 0)});
    // The delay keeps the request open long enough for the checks and the two further clicks below
    // to happen while it is still loading.
    slow.delayMs = 300;
    m_service.setReply("/course/member/list", slow);
    QSignalSpy done(PCourseUserManager::getInstance(), &PCourseUserManager::sigRequestStudensFinished);
    page->refreshButton()->click();
    QVERIFY(page->model()->isRequesting());
    // The counter is reset as soon as a refresh starts, although the table still holds the old
    // row.
    QCOMPARE(page->countValue()->text(), QStringLiteral("0/0"));
    // The rows stay those of the previous list meanwhile.
    QCOMPARE(page->proxyModel()->rowCount(), 1);
    page->refreshButton()->click();
    page->refreshButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 10000);
    // One request from the first load and one from the first refresh click; the two clicks made
    // during loading add none.
    QCOMPARE(m_service.requests("/course/member/list").size(), 2);
    QCOMPARE(page->countValue()->text(), QStringLiteral("1/2"));
    QCOMPARE(page->proxyModel()->rowCount(), 2);
}

void TestClassUserList::failedReplyKeepsRows()
{
    auto page = loadedPage({member(QStringLiteral("a"), 1), member(QStringLiteral("b"), 1)});
    QVERIFY(page);
    QCOMPARE(page->countValue()->text(), QStringLiteral("2/2"));
    m_service.setReply("/course/member/list", TestService::Reply::json(R"({"code":21,"msg":"busy","data":{}})"));
    QSignalSpy done(PCourseUserManager::getInstance(), &PCourseUserManager::sigRequestStudensFinished);
    // Showing the page again after a hide reloads it.
    page->hide();
    page->show();
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 10000);
    // The signal's first argument tells whether the load succeeded. The service answered here, but
    // with a code other than 0, which counts as a failure.
    QCOMPARE(done.first().first().toBool(), false);
    QVERIFY(!page->model()->isRequesting());
    QCOMPARE(page->proxyModel()->rowCount(), 2);
    // After a failed reload the rows and the counter differ: the two old rows stay, while the
    // counter remains at its reset value.
    QCOMPARE(page->countValue()->text(), QStringLiteral("0/0"));
}

// A roster the service refuses shows the failure text with its reload in place of the table;
// the reload asks again and brings the table back.
void TestClassUserList::failedLoadShowsTheFailureWithReload()
{
    m_service.setReply("/course/member/list", TestService::Reply::json(R"({"code":500,"msg":"demo failure","data":{}})"));
    auto page = std::make_unique<PClassUserListWidget>();
    // The same spy covers both loads, so its count goes from 1 after the failure to 2 after the
    // reload.
    QSignalSpy done(PCourseUserManager::getInstance(), &PCourseUserManager::sigRequestStudensFinished);
    page->resize(820, 400);
    page->show();
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 10000);
    QVERIFY(page->failPanel()->isVisible());
    QVERIFY(!page->tableView()->isVisible());
    QVERIFY(page->failPanel()->findChild<QLabel *>(QStringLiteral("LoadFailTip")));
    QCOMPARE(page->failPanel()->findChild<QLabel *>(QStringLiteral("LoadFailTip"))->text(),
             KX::Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_LOAD_FAILED")));
    // Searched by type without a name, so this relies on the reload button being the push button
    // found in the panel.
    auto *reload = page->failPanel()->findChild<QPushButton *>();
    QVERIFY(reload);
    QCOMPARE(reload->text(), KX::Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_RELOAD")));

    // The good reply must be in place before the click, as the reload sends its request from
    // there.
    m_service.setReply("/course/member/list", memberList({member(QStringLiteral("a"), 1)}));
    QTest::mouseClick(reload, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, 10000);
    QVERIFY(done.last().first().toBool());
    QVERIFY(!page->failPanel()->isVisible());
    QVERIFY(page->tableView()->isVisible());
    QCOMPARE(page->proxyModel()->rowCount(), 1);
}

void TestClassUserList::copyCourseId()
{
    // An empty roster is enough, since the course number comes from the course manager and not
    // from the member list.
    auto page = loadedPage({});
    QVERIFY(page);
    QCOMPARE(page->courseValue()->text(), QStringLiteral("C-77"));
    QSignalSpy raised(PSignalMiddleware::getInstance(), &PSignalMiddleware::sigPublicSignal);
    QTest::mouseClick(page->copyButton(), Qt::LeftButton);
    // The clipboard gets the label and the number on separate lines, not the bare number shown on
    // the page.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("会议编号:\nC-77"));
    QCOMPARE(raised.size(), 1);
    QCOMPARE(raised.first().at(0).toInt(), 0);
    QCOMPARE(raised.first().at(1).toString(), QString());
}

void TestClassUserList::groupColumn()
{
    auto page = loadedPage({member(QStringLiteral("a"), 1)});
    QVERIFY(page);
    QVERIFY(!page->tableView()->isColumnHidden(0));
    makeCourse(1);
    // This page is constructed after the course type changed and isn't shown, so the column must
    // already be hidden without a show or a load.
    PClassUserListWidget other;
    QVERIFY(other.tableView()->isColumnHidden(0));
}

// The generated moc code is included below because the Q_OBJECT class is declared in this source
// file and not in a header.
QTEST_MAIN(TestClassUserList)
#include "tst_classuserlist.moc"
