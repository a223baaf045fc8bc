// The page tool bar: pages given by its owner, the arrows at the ends, the typed page, the
// teacher's sync switch and its reports, and the fade when the pointer comes and goes. The
// teacher's and the student's bars are the class board's own in the classroom the launcher opens.
#include "classroomfixture.h"
#include "customlineedit.h"
#include "pagetoolbarview.h"
#include "plainboardview.h"

#include <QGraphicsOpacityEffect>
#include <QJsonDocument>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QtTest>

using namespace KX;

namespace {
constexpr quint32 kRoom = 4703;
constexpr quint32 kLocal = 720;
constexpr quint32 kTeacher = 721;
} // namespace

class TestPageToolbar : public QObject
{
    Q_OBJECT
    classroomfixture::Classroom m_room;

    QList<int> syncReports() const
    {
        QList<int> ids;
        for (const TestService::Request &r : m_room.service().requests("/event/report")) {
            const int id = QJsonDocument::fromJson(r.body).object().value("event_id").toInt();
            if (id == 10053 || id == 10054)
                ids << id;
        }
        return ids;
    }

    // The case's class, taught by the local user or by the puppet kTeacher.
    void prepare(bool localTeaches)
    {
        m_room.begin(kLocal);
        m_room.course.room = localTeaches ? kRoom : kRoom + 1;
        m_room.course.hostUid = int(localTeaches ? kLocal : kTeacher);
    }
    // The class's board in the classroom opened as that identity, shown; null when it is not there.
    PlainBoardView *openBoard(int identity)
    {
        return qobject_cast<PlainBoardView *>(m_room.showBoard(identity));
    }

private slots:
    void initTestCase() { QVERIFY(m_room.start()); }
    void cleanup() { m_room.end(); }

    void pagesComeFromTheOwner()
    {
        QWidget owner;
        PageToolbarView bar(&owner);
        QCOMPARE(bar.objectName(), QStringLiteral("MainBoardToolbarView"));
        QCOMPARE(bar.size(), QSize(188, 30));
        // No total yet: no page is one.
        QVERIFY(!bar.setCurrentPage(1));
        QCOMPARE(bar.currentPage(), 0);
        QVERIFY(bar.setTotalPage(3));
        QVERIFY(!bar.setTotalPage(3));
        QCOMPARE(bar.pageLabel()->text(), QStringLiteral("/3"));
        QVERIFY(bar.setCurrentPage(1));
        QVERIFY(!bar.setCurrentPage(1));
        QVERIFY(!bar.setCurrentPage(4));
        QVERIFY(!bar.setCurrentPage(0));
        QCOMPARE(bar.pageEdit()->text(), QStringLiteral("1"));
        // A new total leaves the arrows as they were.
        QVERIFY(bar.setTotalPage(1));
        QVERIFY(bar.nextButton()->isEnabled());
    }

    void arrows_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        QTest::newRow("first of three") << 3 << 1 << false << true;
        QTest::newRow("middle") << 3 << 2 << true << true;
        QTest::newRow("last") << 3 << 3 << true << false;
        QTest::newRow("single page") << 1 << 1 << false << false;
    }
    void arrows()
    {
        QFETCH(int, total);
        QFETCH(int, page);
        QFETCH(bool, previous);
        QFETCH(bool, next);
        QWidget owner;
        PageToolbarView bar(&owner);
        bar.setTotalPage(total);
        bar.setCurrentPage(page);
        QCOMPARE(bar.previousButton()->isEnabled(), previous);
        QCOMPARE(bar.nextButton()->isEnabled(), next);
        QSignalSpy changed(&bar, &PageToolbarView::currentPageChanged);
        bar.OnPreClicked();
        bar.setCurrentPage(page);
        bar.OnNextClicked();
        QList<int> pages;
        for (const QList<QVariant> &args : changed)
            pages << args.first().toInt();
        QList<int> expected;
        if (previous)
            expected << page - 1;
        if (next)
            expected << page + 1;
        QCOMPARE(pages, expected);
    }

    void returnEmitsOnlyAPage_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("emitted"); // 0: nothing
        QTest::newRow("a page") << 5 << "4" << 4;
        QTest::newRow("the current page again") << 5 << "2" << 2;
        QTest::newRow("zero") << 5 << "0" << 0;
        QTest::newRow("above the total") << 5 << "9" << 0;
        QTest::newRow("empty") << 5 << "" << 0;
        QTest::newRow("no total yet") << 0 << "7" << 0;
        QTest::newRow("no total, not a number") << 0 << "x" << 0;
    }
    void returnEmitsOnlyAPage()
    {
        QFETCH(int, total);
        QFETCH(QString, typed);
        QFETCH(int, emitted);
        QWidget owner;
        PageToolbarView bar(&owner);
        owner.show();
        if (total) {
            bar.setTotalPage(total);
            bar.setCurrentPage(2);
        }
        QSignalSpy changed(&bar, &PageToolbarView::currentPageChanged);
        bar.pageEdit()->setText(typed);
        QTest::keyClick(bar.pageEdit(), Qt::Key_Return);
        QCOMPARE(changed.count(), emitted ? 1 : 0);
        if (emitted)
            QCOMPARE(changed.first().first().toInt(), emitted);
        // The owner answers; the bar keeps its page until then, and leaving puts it back.
        QCOMPARE(bar.currentPage(), total ? 2 : 0);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&bar, &leave);
        QCOMPARE(bar.pageEdit()->text(), QString::number(bar.currentPage()));
    }

    void teachersSyncSwitchReports()
    {
        prepare(true);
        PlainBoardView *board = openBoard(9);
        QVERIFY(board);
        PageToolbarView *bar = board->pageToolbar();
        QVERIFY(bar->isVisible());
        QVERIFY(bar->syncSlideButton()->isVisible());
        QCOMPARE(bar->size(), QSize(290, 30));
        QCOMPARE(bar->syncSlideButton()->size(), QSize(82, 24));
        QSignalSpy sync(bar, &PageToolbarView::sigSyncSlideChanged);
        QVERIFY(bar->syncSlideState());
        QTest::mouseClick(bar->syncSlideButton(), Qt::LeftButton);
        QVERIFY(!bar->syncSlideState());
        QTest::mouseClick(bar->syncSlideButton(), Qt::LeftButton);
        QVERIFY(bar->syncSlideState());
        QCOMPARE(sync.count(), 2);
        QCOMPARE(sync.at(0).first().toInt(), 1);
        QCOMPARE(sync.at(1).first().toInt(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(syncReports().size(), 2, 10000);
        // Sent one after the other, they may arrive either way round.
        QList<int> reports = syncReports();
        std::sort(reports.begin(), reports.end());
        QCOMPARE(reports, (QList<int>{10053, 10054}));

        // A bar of its own for the owner's calls the board makes only as its rights change; the
        // class's board keeps its own.
        QWidget owner;
        PageToolbarView own(&owner);
        QVERIFY(own.syncSlideButton()->isHidden());
        own.setSyncSlideBtnVisible(true);
        QVERIFY(!own.syncSlideButton()->isHidden());
        QCOMPARE(own.size(), QSize(290, 30));
        own.setSyncSlideBtnVisible(false);
        QVERIFY(own.syncSlideButton()->isHidden());
        QCOMPARE(own.size(), QSize(188, 30));
    }

    void studentNeverSeesTheSyncSwitch()
    {
        prepare(false);
        RoomPuppet *teacher = m_room.addPuppet(kTeacher, 9, QStringLiteral("teacher"));
        QVERIFY(teacher);
        PlainBoardView *board = openBoard(6);
        QVERIFY(board);
        PageToolbarView *bar = board->pageToolbar();
        QVERIFY(!bar->isVisible()); // not the student's board yet
        // The teacher gives the student the board: its bar shows, still without the switch.
        QCOMPARE(teacher->setState(MultiSdk::op_set_user_bits, kLocal, MultiSdk::auth), 0);
        QTRY_VERIFY(bar->isVisible());
        QVERIFY(bar->syncSlideButton()->isHidden());
        QCOMPARE(bar->size(), QSize(188, 30));

        // The owner's calls on a bar of its own; the class's board keeps its own.
        QWidget owner;
        PageToolbarView own(&owner);
        own.setSyncSlideBtnVisible(true);
        QVERIFY(own.syncSlideButton()->isHidden());
        QCOMPARE(own.size(), QSize(188, 30));
        own.setSyncSlideState(false);
        QVERIFY(own.syncSlideState());
    }

    void fadesWithThePointer()
    {
        QWidget owner;
        PageToolbarView bar(&owner);
        QCOMPARE(bar.opacityEffect()->opacity(), 0.2);
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(&bar, &enter);
        QCOMPARE(bar.fadeIn()->state(), QAbstractAnimation::Running);
        QCOMPARE(bar.fadeIn()->duration(), 150);
        bar.fadeIn()->setCurrentTime(150);
        QCOMPARE(bar.opacityEffect()->opacity(), 1.0);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&bar, &leave);
        QCOMPARE(bar.fadeOut()->state(), QAbstractAnimation::Running);
        QCOMPARE(bar.fadeOut()->startValue().toDouble(), 1.0);
        bar.fadeOut()->setCurrentTime(3000);
        QCOMPARE(bar.opacityEffect()->opacity(), 0.2);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestPageToolbar test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pagetoolbar.moc"
