// The courseware tab bar: its width rule, tab replacement, the add button, the current tab and
// the fade.
#include "logcapture.h"
#include "maintabanimation.h"
#include "maintabbarview.h"
#include "maintabview.h"

#include <QGraphicsOpacityEffect>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace KX;

namespace {
// Polls until no tab's animation is running. The lambda is called inside the macro's argument, so
// it runs again on each poll while the event loop turns. A timeout marks the test as failed but
// returns from this helper alone; the calling test goes on.
void finishAnimations(MainTabbarView &bar)
{
    QTRY_VERIFY_WITH_TIMEOUT(
        [&bar] {
            // Walks the children rather than asking by id, so a closing tab is waited for too
            // while it is still a child of the bar.
            for (QObject *child : bar.children()) {
                if (auto *tab = qobject_cast<MainTabView *>(child); tab && tab->animation()->isRunning())
                    return false;
            }
            return true;
        }(),
        2000);
}

// sendEvent() delivers synchronously, so the widget has handled the event on return and the stack
// object is enough. Callers can check the result on the next line.
void send(QWidget *widget, QEvent::Type type)
{
    QEvent event(type);
    QCoreApplication::sendEvent(widget, &event);
}
} // namespace

class TestTabbar : public QObject
{
    Q_OBJECT
private slots:
    void widthAndTabKinds_data()
    {
        QTest::addColumn<QList<int>>("flags");
        QTest::addColumn<int>("width"); // margins, tabs of 60 or 142 each with its gap, the add button
        // The empty bar takes 38, and a tab adds its own width plus a gap of 10. So 0x1 and 0x2
        // give 38 + 70 + 152 = 260, and the mixed row gives 38 + 70 + 152 + 152 + 70 = 482.
        QTest::newRow("none") << QList<int>{} << 38;
        QTest::newRow("board and main courseware") << QList<int>{0x1, 0x2} << 260;
        QTest::newRow("wide closable") << QList<int>{0, 0, 0} << 494;
        QTest::newRow("mixed") << QList<int>{0x1, 0, 0x2, 0x3} << 482;
    }

    void widthAndTabKinds()
    {
        QFETCH(QList<int>, flags);
        QFETCH(int, width);
        MainTabbarView bar;
        for (int i = 0; i < flags.size(); ++i)
            bar.insertTab(short(i + 1), QStringLiteral("cw %1").arg(i), flags[i]);
        // Compared before the animations end: the bar takes its final width at insertion and does
        // not grow with them.
        QCOMPARE(bar.width(), width);
        finishAnimations(bar);
        for (int i = 0; i < flags.size(); ++i) {
            MainTabView *tab = bar.tab(short(i + 1));
            QVERIFY(tab);
            // Bit 0x1 alone decides the width, while either of 0x1 and 0x2 takes the close button
            // away. A tab with 0x2 is therefore 142 wide and still has no close button.
            const bool compact = flags[i] & 1;
            QCOMPARE(tab->width(), compact ? 60 : 142);
            QCOMPARE(tab->closeButton() != nullptr, (flags[i] & 3) == 0);
            QVERIFY(!tab->tabButton()->isHidden());
        }
    }

    void knownIdStaysUnlessClosedBefore()
    {
        MainTabbarView bar;
        bar.insertTab(11, QStringLiteral("first"), 0);
        MainTabView *first = bar.tab(11);
        {
            LogCapture log;
            // A different title and different flags, so a replacement or an update in place would
            // show in the checks below.
            bar.insertTab(11, QStringLiteral("second"), 0x1);
            QVERIFY(log.contains(QStringLiteral("MainTabbarView::insertTab already contains id")));
        }
        QCOMPARE(bar.tab(11), first);
        QCOMPARE(first->tabButton()->text(), QStringLiteral("first"));

        // Closed while its animation runs: a fresh tab replaces it, and the old one's end does
        // not take the new one away.
        bar.closeTab(11);
        bar.insertTab(11, QStringLiteral("again"), 0);
        MainTabView *fresh = bar.tab(11);
        QVERIFY(fresh && fresh != first);
        finishAnimations(bar);
        QCOMPARE(bar.tab(11), fresh);

        // Closed to the end: gone; shown again and re-inserted, the id still counts as closed.
        bar.closeTab(11);
        QTRY_VERIFY(!bar.tab(11));
        QCOMPARE(bar.width(), 38); // the empty bar
        bar.insertTab(11, QStringLiteral("back"), 0);
        MainTabView *back = bar.tab(11);
        // No close comes between these two insertions, yet the second one wins, unlike "second"
        // above, whose id had not been closed before. The count of 1 shows that the replaced tab
        // is no longer counted.
        bar.insertTab(11, QStringLiteral("replaced"), 0);
        QVERIFY(bar.tab(11) != back);
        QCOMPARE(bar.tab(11)->tabButton()->text(), QStringLiteral("replaced"));
        QCOMPARE(bar.tabCount(), 1);
    }

    void addButtonFollowsTabCountAndRights()
    {
        MainTabbarView bar;
        // isHidden() is used because the bar is not shown in this test: isVisible() would be false
        // for its children whatever the bar decided.
        QVERIFY(bar.addButton()->isHidden());
        bar.setOperable(true);
        QVERIFY(!bar.addButton()->isHidden()); // set alone shows it, even without tabs
        for (short id = 1; id <= 9; ++id)
            bar.insertTab(id, QString::number(id), 0);
        QVERIFY(!bar.addButton()->isHidden());
        // The limit lies at ten tabs: with nine the button stays, the tenth hides it, and removing
        // one brings it back at once, without a turn of the event loop.
        bar.insertTab(10, QStringLiteral("10"), 0);
        QVERIFY(bar.addButton()->isHidden());
        bar.removeTab(10);
        QVERIFY(!bar.addButton()->isHidden());

        bar.setOperable(false);
        QVERIFY(bar.addButton()->isHidden());
        QVERIFY(bar.testAttribute(Qt::WA_TransparentForMouseEvents));
        finishAnimations(bar);
        QVERIFY(bar.tab(1)->closeButton()->isHidden());
        // Taking the rights away must reach tabs that are already there and also those inserted
        // later, so both kinds are checked once their animations are over.
        bar.insertTab(20, QStringLiteral("late"), 0);
        finishAnimations(bar);
        QVERIFY(bar.tab(20)->closeButton()->isHidden());

        bar.clearTabs();
        QCOMPARE(bar.tabCount(), 0);
        QCOMPARE(bar.currentTabId(), short(0));
        QCOMPARE(bar.width(), 38); // the empty bar
    }

    void currentTabAndClicks()
    {
        QWidget canvas;
        canvas.resize(800, 200);
        auto *bar = new MainTabbarView(&canvas);
        bar->insertTab(1, QStringLiteral("board"), 0x1);
        bar->insertTab(12, QStringLiteral("slides"), 0);
        bar->setCurrentTab(1);
        canvas.show();
        // Simulated clicks need a window that is really on screen, and the tabs should have
        // stopped moving before they are hit.
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        finishAnimations(*bar);

        QSignalSpy clicked(bar, &MainTabbarView::tabClicked);
        QSignalSpy pressed(bar, &MainTabbarView::clicked);
        // Starts at -1, which is no tab's id here, so a signal that did not arrive cannot pass for
        // a right value. The slot runs during the emission and shows that the current tab has
        // changed before tabClicked goes out.
        short currentAtSignal = -1;
        connect(bar, &MainTabbarView::tabClicked, bar, [&](short) { currentAtSignal = bar->currentTabId(); });

        // The current tab's button is disabled, which is what keeps a second click on it from
        // emitting tabClicked.
        QVERIFY(!bar->tab(1)->tabButton()->isEnabled());
        QTest::mouseClick(bar->tab(1)->tabButton(), Qt::LeftButton);
        QCOMPARE(clicked.count(), 0);

        QTest::mouseClick(bar->tab(12)->tabButton(), Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.first().first().value<short>(), short(12));
        QCOMPARE(currentAtSignal, short(12));
        QVERIFY(bar->tab(1)->tabButton()->isEnabled());
        QVERIFY(!bar->tab(12)->tabButton()->isEnabled());
        QVERIFY(pressed.count() >= 1);

        QSignalSpy closed(bar, &MainTabbarView::tabClosed);
        // A request just emits tabClosed for an id the bar knows: 12 and 1 count, 99 does not. The
        // tab itself stays until the receiver acts, which is why the close button of tab 12 can
        // still be clicked below.
        bar->requestCloseTab(12);
        bar->requestCloseTab(1); // compact: no close button, but the request goes through
        bar->requestCloseTab(99);
        QCOMPARE(closed.count(), 2);
        QCOMPARE(closed.at(0).first().value<short>(), short(12));
        QTest::mouseClick(bar->tab(12)->closeButton(), Qt::LeftButton);
        QCOMPARE(closed.count(), 3);
    }

    void longTitleElidedInTheMiddle()
    {
        MainTabView tab(MainTabWide);
        const QString title = QStringLiteral("a rather long courseware name that cannot fit.pdf");
        tab.setTitle(title);
        QCOMPARE(tab.tabButton()->toolTip(), title);
        const QString shown = tab.tabButton()->text();
        // The middle is cut out, so both the start of the name and its file type stay readable;
        // the tool tip keeps the full title.
        QVERIFY(shown != title);
        QVERIFY(shown.startsWith(QLatin1Char('a')));
        QVERIFY(shown.endsWith(QStringLiteral(".pdf")));
        tab.setTitle(QStringLiteral("short"));
        QCOMPARE(tab.tabButton()->text(), QStringLiteral("short"));
    }

    void fadesWhenLeftUnlessHeld()
    {
        QWidget canvas;
        auto *bar = new MainTabbarView(&canvas);
        canvas.show();
        QVERIFY(bar->fadeTimer()->isActive()); // shown
        QCOMPARE(bar->fadeTimer()->interval(), 1000);
        QVERIFY(bar->fadeTimer()->isSingleShot());
        // Restarts the timer with 1 ms so that the test need not sit through the real second.
        bar->fadeTimer()->start(1);
        QTRY_VERIFY(bar->graphicsEffect());
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(bar->graphicsEffect());
        QVERIFY(effect);
        // The opacity is approached over time, hence the polling, and it is compared with a
        // tolerance because it is a floating-point value.
        QTRY_VERIFY(qAbs(effect->opacity() - 0.3) < 1e-6);

        send(bar, QEvent::Enter);
        // QWidget deletes an effect when it is taken off, so the effect pointer from above must
        // not be used from here on.
        QVERIFY(!bar->graphicsEffect());
        QVERIFY(!bar->fadeTimer()->isActive());

        bar->holdOpaque();
        send(bar, QEvent::Leave);
        QVERIFY(!bar->fadeTimer()->isActive());
        // The pointer left during the hold, so the release itself has to start the countdown; no
        // further Leave event would come.
        bar->releaseOpaque();
        QVERIFY(bar->fadeTimer()->isActive());

        // The other order: a hold also stops a countdown that is already running.
        bar->holdOpaque();
        QVERIFY(!bar->fadeTimer()->isActive());
        bar->releaseOpaque();
        send(bar, QEvent::Leave);
        QVERIFY(bar->fadeTimer()->isActive());
    }
};

QTEST_MAIN(TestTabbar)
#include "tst_tabbar.moc"
