// The course trees: sections per category, paging near the bottom, increments and card widths.
#include "courseinfoboxwidget.h"
#include "coursepagedtreewidget.h"
#include "coursetreecontentitemwidget.h"
#include "coursetreeloadingitemwidget.h"
#include "coursetreetoplevelitemwidget.h"
#include "coursetreewidget.h"
#include "klocale.h"
#include "listfixture.h"
#include "mainwindowscalingsupport.h"
#include "movielabel.h"
#include "pcoursecategory.h"
#include "pcoursecategorylist.h"
#include "pcoursemanager.h"
#include "serverconfig.h"
#include "temphome.h"
#include "toastwidget.h"
#include "wyxlog.h"

#include <QLabel>
#include <QMovie>
#include <QScrollBar>
#include <QtTest>

#include <memory>

using namespace KX;
using namespace ListFixture;

// Checks the course trees against a local test service that answers /course/list with prepared
// replies. The paging tests load a first page through the PCourseManager singleton, build a tree
// from what the manager then holds, and call onVerScrollBarMoved() to make the tree fetch more.
// sections() flattens a tree into short strings for comparing, and sentBody() reads back what was
// asked. The manager and the service are shared by the tests, so init() resets both before each
// one. The first page has to be loaded before a tree is built.
class TestCourseTree : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void lastFirstPageHasNoLoadingRow();
    void pagesGrowByIncrement();
    void failedPageRemovesRowAndRetries();
    void upcomingTreeAsksForItsList();
    void cardWidths_data();
    void cardWidths();

private:
    // Loads the first page of a list the way the lists do before building a tree.
    void loadFirstPage(int type, const QJsonObject &data);
    // The index counts from the last time the record was cleared, so 0 is the first request after
    // loadFirstPage().
    QJsonObject sentBody(int index) const
    {
        return QJsonDocument::fromJson(m_service.requests("/course/list").at(index).body).object();
    }
    QStringList sections(CourseTreeWidget &tree) const;

    TestService m_service;
    std::unique_ptr<TempHome> m_home;
};

// Runs once before the first test. The service must be listening before its address replaces the
// API base, and the strings must be loaded because failedPageRemovesRowAndRetries() compares a
// toast with one of them.
void TestCourseTree::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
    Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    WYX::setLogMinLevel(WYX::LOG_LEVEL_INFO);
    // cardWidths() expects fixed pixel numbers.
    MainWindowScalingSupport::setEnabled(false);
}

void TestCourseTree::init()
{
    // The old home goes before the new one is made; a plain assignment would construct the new one
    // while the old one still existed.
    m_home.reset();
    m_home = std::make_unique<TempHome>();
    m_service.clear();
    // The manager is a singleton and would otherwise carry one test's lists into the next.
    PCourseManager::getInstance()->uninitialize();
}

void TestCourseTree::loadFirstPage(int type, const QJsonObject &data)
{
    m_service.setReply("/course/list", ok(data));
    QSignalSpy finished(PCourseManager::getInstance(), &PWyxBaseRequest::sigRequestFinished);
    // Offset 0 asks for the first page; type 1 is the upcoming list and type 2 the finished one.
    PCourseManager::getInstance()->requestCourseList(type, 0);
    QVERIFY(finished.wait(10000));
    // Wipes this request from the record, so that later counts cover only what came after the
    // first page.
    m_service.clearRequests();
}

QStringList TestCourseTree::sections(CourseTreeWidget &tree) const
{
    // "name:cards" per section, then "loading" for the loading row.
    QStringList out;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = tree.topLevelItem(i);
        if (auto *header = qobject_cast<CourseTreeTopLevelItemWidget *>(tree.itemWidget(top, 0))) {
            // The cards of a section sit in the first child of its header item; -1 shows that the
            // child holds something else.
            auto *content = qobject_cast<CourseTreeContentItemWidget *>(tree.itemWidget(top->child(0), 0));
            out << header->headline()->text() + ':' + QString::number(content ? content->cardCount() : -1);
        } else if (qobject_cast<CourseTreeLoadingItemWidget *>(tree.itemWidget(top, 0))) {
            out << QStringLiteral("loading");
        }
    }
    return out;
}

void TestCourseTree::lastFirstPageHasNoLoadingRow()
{
    // The second argument of page() is the offset of the next page, and -1 ends the list: one day
    // with 2 cards and nothing left to ask for.
    loadFirstPage(2, page("A:1,2", -1));
    CoursePagedTreeWidget tree;
    tree.init();
    QCOMPARE(sections(tree), QStringList{"Day A:2"});
    QVERIFY(!tree.loadingWidget());
    tree.onVerScrollBarMoved();
    // Gives pending events a turn before the requests are counted.
    QTest::qWait(0);
    QCOMPARE(listRequests(m_service), 0);
}

void TestCourseTree::pagesGrowByIncrement()
{
    // Day A has 1 card, day B has 2, and the next offset is 3, which the tree must send back when
    // it asks for more.
    loadFirstPage(2, page("A:1|B:2,3", 3));
    CoursePagedTreeWidget tree;
    tree.resize(900, 400);
    tree.init();
    QCOMPARE(sections(tree), (QStringList{"Day A:1", "Day B:2", "loading"}));
    QVERIFY(!tree.loadingWidget()->movieLabel()->isAutoStart());
    auto headerOf = [&tree](int i) {
        return qobject_cast<CourseTreeTopLevelItemWidget *>(tree.itemWidget(tree.topLevelItem(i), 0));
    };
    // The upper line joins a header to the section above it, so the first header hides its own.
    QVERIFY(headerOf(0)->upperTimeLine()->isHidden());
    QVERIFY(!headerOf(1)->upperTimeLine()->isHidden());
    // Cards already on show stay; only the boundary section is made again.
    QWidget *firstSection = tree.itemWidget(tree.categoryItem("A")->child(0), 0);

    // The next page starts with the boundary category, then a new one; it is the last page.
    TestService::Reply next = ok(page("B:4|C:5", -1));
    // The delay holds the reply back long enough to see isLoading() true and to scroll again while
    // the request is open.
    next.delayMs = 200;
    m_service.setReply("/course/list", next);
    QSignalSpy finished(PCourseManager::getInstance(), &PWyxBaseRequest::sigRequestFinished);
    tree.verticalScrollBar()->setValue(tree.verticalScrollBar()->maximum());
    tree.onVerScrollBarMoved();
    QVERIFY(tree.isLoading());
    // A second scroll during loading must send nothing; the request count below stays at 1.
    tree.onVerScrollBarMoved();
    QVERIFY(finished.wait(10000));
    QCOMPARE(listRequests(m_service), 1);
    QCOMPARE(sentBody(0).value("type").toInt(), 2);
    QCOMPARE(sentBody(0).value("offset").toInt(), 3);

    // Day B had 2 cards and gains 1, day C is new, and the offset of -1 takes the loading row
    // away.
    QCOMPARE(sections(tree), (QStringList{"Day A:1", "Day B:3", "Day C:1"}));
    QCOMPARE(tree.builtCount(), 3);
    QVERIFY(!tree.isLoading());
    // The same pointer as before the page came, so section A was kept and not rebuilt.
    QCOMPARE(tree.itemWidget(tree.categoryItem("A")->child(0), 0), firstSection);
    QVERIFY(!headerOf(2)->upperTimeLine()->isHidden());
}

void TestCourseTree::failedPageRemovesRowAndRetries()
{
    loadFirstPage(2, page("A:1", 1));
    QWidget window;
    window.resize(900, 600);
    auto *tree = new CoursePagedTreeWidget(&window);
    tree->init();
    QVERIFY(tree->loadingWidget());

    m_service.setReply("/course/list", refused());
    QSignalSpy finished(PCourseManager::getInstance(), &PWyxBaseRequest::sigRequestFinished);
    tree->onVerScrollBarMoved();
    QVERIFY(finished.wait(10000));
    // After a failure both the row and the loading state are gone, yet the next scroll must still
    // be able to ask again.
    QVERIFY(!tree->loadingWidget());
    QVERIFY(!tree->isLoading());
    QCOMPARE(sections(*tree), QStringList{"Day A:1"});
    const auto toasts = tree->findChildren<ToastWidget *>();
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.first()->text(), Locale::GetInstance().GetStringFromID("IDS_COURSE_PAGED_NET_ERROR"));

    // The same page is asked for again; this time it brings a new day.
    m_service.setReply("/course/list", ok(page("D:7", -1)));
    tree->onVerScrollBarMoved();
    QVERIFY(finished.wait(10000));
    QCOMPARE(listRequests(m_service), 2);
    // Index 1 is the retry. It still sends offset 1, because the failed attempt did not move the
    // position.
    QCOMPARE(sentBody(1).value("offset").toInt(), 1);
    QCOMPARE(sections(*tree), (QStringList{"Day A:1", "Day D:1"}));
}

void TestCourseTree::upcomingTreeAsksForItsList()
{
    loadFirstPage(1, page("T:1,2,3", 3));
    // This tree pages the upcoming list, type 1, where CoursePagedTreeWidget asked for type 2.
    CourseTreeWidget tree;
    tree.init();
    QCOMPARE(sections(tree), (QStringList{"Day T:3", "loading"}));
    // A page that only adds to the boundary category rebuilds that section and keeps paging.
    m_service.setReply("/course/list", ok(page("T:4", 7)));
    QSignalSpy finished(PCourseManager::getInstance(), &PWyxBaseRequest::sigRequestFinished);
    tree.onVerScrollBarMoved();
    QVERIFY(finished.wait(10000));
    QCOMPARE(sentBody(0).value("type").toInt(), 1);
    QCOMPARE(sections(tree), (QStringList{"Day T:4", "loading"}));
    // A reply to someone else's request changes nothing.
    m_service.setReply("/course/list", ok(page("X:9", -1)));
    // This request is sent by the test, not the tree, and for the other list; the tree has to tell
    // it from its own although the same manager reports both as finished.
    PCourseManager::getInstance()->requestCourseList(2, 0);
    QVERIFY(finished.wait(10000));
    QCOMPARE(sections(tree), (QStringList{"Day T:4", "loading"}));
    QVERIFY(tree.isLoading() == false);
}

void TestCourseTree::cardWidths_data()
{
    QTest::addColumn<int>("sectionWidth");
    QTest::addColumn<int>("cardWidth");
    // Between 900 and 1350 the card keeps the ratio 410/900 to the section: 1125 gives 512.5, cut
    // to 512. Outside that range the width stays at 410 or 615.
    QTest::newRow("900") << 900 << 410;
    QTest::newRow("1350") << 1350 << 615;
    QTest::newRow("2000") << 2000 << 615;
    QTest::newRow("600") << 600 << 410;
    QTest::newRow("1125") << 1125 << 512;
}

void TestCourseTree::cardWidths()
{
    QFETCH(int, sectionWidth);
    QFETCH(int, cardWidth);
    loadFirstPage(1, page("W:1,2,3", -1));
    CourseTreeContentItemWidget content(PCourseManager::getInstance()->getFutureCourseList()
                                            ->getCategoryList().first()->getCourseList(), 1);
    content.resize(sectionWidth, 400);
    // Widths are read only after the widget is on screen, when its layout has been applied.
    content.show();
    QVERIFY(QTest::qWaitForWindowExposed(&content));
    QCOMPARE(content.cardCount(), 3);
    for (QWidget *card : content.cards())
        QCOMPARE(card->width(), cardWidth);
}

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included at the end.
QTEST_MAIN(TestCourseTree)
#include "tst_coursetree.moc"
