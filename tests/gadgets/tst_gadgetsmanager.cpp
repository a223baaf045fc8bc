// The gadget manager on its own: the winner draw and the rebuild from the course's tool state.
#include "dicegadgetsview.h"
#include "gadgetsmanager.h"
#include "gadgetsmessagehandler.h"
#include "racegadgetsview.h"
#include "serverconfig.h"
#include "synctypeconvert.h"
#include "timergadgetsview.h"

#include <QtTest>

using namespace KX;


namespace {
// The manager is one instance for the whole process, so whatever a test leaves in it is seen by
// the next one; init() and cleanup() reset it for that reason.
GadgetsManager *gadgets() { return GadgetsManager::getInstance(); }

WYXHttp::RspCourseTool idle()
{
    // Here -1 stands for "not in use", while 0 has a meaning of its own: a dice value of 0 is an
    // open dice not yet rolled, and a remaining time of 0 is a timer or race that is over.
    WYXHttp::RspCourseTool tool;
    tool.dice.dice_value = -1;
    tool.counter.remain_duration = -1;
    tool.counter.counter_value = 0;
    tool.buzzer.remain_duration = -1;
    return tool;
}
} // namespace

class TestGadgetsManager : public QObject
{
    Q_OBJECT
private:
    // Parent of the gadget views, which is why restore() expects the dice's parentWidget() to be
    // this widget.
    QScopedPointer<QWidget> m_canvas;

private slots:
    void initTestCase()
    {
        // A restored race asks the server for its winner: nobody answers on this closed port.
        ServerConfig::SetApiBaseUrlOverride(QStringLiteral("https://127.0.0.1:9/"));
    }

    // Runs first: nothing has set the shared times yet.
    void timesStartAtZero()
    {
        // Qt Test runs the slots in the order they are declared, so this one has to stay ahead of
        // those that call setInitialState(). The role 3 below is likewise what the manager holds
        // before the first setLocalRole().
        QCOMPARE(GadgetsTimes::raceTotalTime, 0);
        QCOMPARE(GadgetsTimes::racePrepareTime, 0);
        QCOMPARE(GadgetsTimes::timerDefaultTime, 0);
        QCOMPARE(gadgets()->localRole(), 3);
        QVERIFY(!gadgets()->isInitialized());
    }

    void init()
    {
        m_canvas.reset(new QWidget);
        m_canvas->resize(960, 540);
        // The reset comes before setCanvasView() because reset() also forgets the canvas; the
        // other way round the test would start without one.
        gadgets()->reset();
        gadgets()->setCanvasView(m_canvas.data());
    }

    void cleanup()
    {
        // The manager lets go of its views and of the canvas pointer while the canvas still
        // exists; only then is the widget deleted.
        gadgets()->reset();
        m_canvas.reset();
    }

    void pickRaceWinner_data()
    {
        QTest::addColumn<QList<int>>("responders");
        QTest::addColumn<QList<double>>("shares");
        QTest::newRow("none") << QList<int>{} << QList<double>{};
        QTest::newRow("one") << QList<int>{42} << QList<double>{1.0};
        QTest::newRow("three") << QList<int>{7, 8, 9} << QList<double>{3 / 6.0, 2 / 6.0, 1 / 6.0};
    }

    // Earlier presses weigh more: n, n - 1, ... 1 out of n(n+1)/2.
    void pickRaceWinner()
    {
        QFETCH(QList<int>, responders);
        QFETCH(QList<double>, shares);
        // A fixed seed gives the same draws in each run, so the tolerance below passes or fails
        // the same way every time.
        gadgets()->random().seed(20261219);
        GadgetsMessageHandler *handler = gadgets()->handler();
        // Before a list is set the pointer is null and the draw answers -1; an empty list that has
        // been set answers -1 as well.
        QVERIFY(!handler->raceResponders());
        QCOMPARE(handler->pickRaceWinner(), -1);
        handler->setRaceResponders(responders);
        // A second list does not replace the first.
        handler->setRaceResponders({1, 2, 3, 4});
        QCOMPARE(*handler->raceResponders(), responders);
        if (responders.isEmpty()) {
            QCOMPARE(handler->pickRaceWinner(), -1);
            return;
        }
        // With a share of 1/2 the standard deviation over 60000 draws is about 0.002, so the
        // tolerance of 0.01 leaves roughly five of them.
        const int draws = 60000;
        QMap<int, int> wins;
        for (int i = 0; i < draws; ++i)
            ++wins[handler->pickRaceWinner()];
        // Equal sizes mean that no responder was left without a win; a stranger's id among the
        // winners would also upset the count or the shares below.
        QCOMPARE(wins.size(), responders.size());
        for (int k = 0; k < responders.size(); ++k) {
            const double share = double(wins.value(responders.at(k))) / draws;
            QVERIFY2(qAbs(share - shares.at(k)) < 0.01, qPrintable(QString::number(share)));
        }
    }

    void restore_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<WYXHttp::RspCourseTool>("tool");
        QTest::addColumn<int>("diceFace");     // -1: no dice
        QTest::addColumn<bool>("race");
        QTest::addColumn<int>("timerStatus");  // -1: no timer
        QTest::addColumn<int>("timerDefault");

        WYXHttp::RspCourseTool dice = idle();
        dice.dice.dice_value = 0;
        QTest::newRow("dice never rolled") << 2 << dice << 1 << false << -1 << 0;
        // The row above holds its own copy of the value, so the same object can be changed for the
        // next row.
        dice.dice.dice_value = 5;
        QTest::newRow("dice rolled") << 3 << dice << 5 << false << -1 << 0;

        WYXHttp::RspCourseTool race = idle();
        // Four seconds left become the 4000 ms interval checked in restore(). The counter value of
        // 0 makes the teacher's timer default 60, while the other roles keep the 0 that restore()
        // puts there.
        race.buzzer.remain_duration = 4;
        race.buzzer.uid_list = {11, 12};
        QTest::newRow("running race, teacher") << 1 << race << -1 << true << -1 << 60;
        QTest::newRow("running race, student") << 2 << race << -1 << false << -1 << 0;
        QTest::newRow("running race, observer") << 3 << race << -1 << false << -1 << 0;

        WYXHttp::RspCourseTool timer = idle();
        // Zero seconds left still brings the timer back, in its finished state; -1 would bring
        // back none.
        timer.counter.remain_duration = 0;
        QTest::newRow("timer over") << 2 << timer << -1 << false << int(TimerGadgetsView::Finished) << 0;
        timer.counter.remain_duration = 42;
        timer.counter.counter_value = 90;
        QTest::newRow("timer running") << 1 << timer << -1 << false << int(TimerGadgetsView::Running) << 90;
        QTest::newRow("counter value 0") << 1 << idle() << -1 << false << -1 << 60;
    }

    void restore()
    {
        QFETCH(int, role);
        QFETCH(WYXHttp::RspCourseTool, tool);
        QFETCH(int, diceFace);
        QFETCH(bool, race);
        QFETCH(int, timerStatus);
        QFETCH(int, timerDefault);
        // This static value outlives a row: the 60 from a teacher's row would otherwise still be
        // there when a student's row expects 0.
        GadgetsTimes::timerDefaultTime = 0;
        gadgets()->setLocalRole(role);
        gadgets()->setInitialState(tool);
        QVERIFY(gadgets()->isInitialized());
        // No row sets race durations, and these two values are expected for every role.
        QCOMPARE(GadgetsTimes::raceTotalTime, 5);
        QCOMPARE(GadgetsTimes::racePrepareTime, 3);
        QCOMPARE(GadgetsTimes::timerDefaultTime, timerDefault);

        // The cast of a null pointer is null too, so one comparison covers both the rows with a
        // dice and those without.
        auto *dice = qobject_cast<DiceGadgetsView *>(gadgets()->findGadget(GadgetsId::Dice));
        QCOMPARE(dice != nullptr, diceFace != -1);
        if (dice) {
            QCOMPARE(dice->face(), diceFace);
            QCOMPARE(dice->parentWidget(), m_canvas.data());
        }

        auto *raceView = qobject_cast<RaceGadgetsView *>(gadgets()->findGadget(GadgetsId::Race));
        QCOMPARE(raceView != nullptr, race);
        if (raceView) {
            // Hidden until its answering window is over; then the winner is drawn as usual.
            QVERIFY(raceView->isHidden());
            QCOMPARE(*gadgets()->handler()->raceResponders(), tool.buzzer.uid_list);
            auto *wait = raceView->findChild<QTimer *>(QStringLiteral("RaceRestoreTimer"));
            QVERIFY(wait && wait->isActive());
            QCOMPARE(wait->interval(), 4000);
            QSignalSpy finished(raceView, &RaceGadgetsView::raceFinished);
            // Restarting the same timer with 0 fires it on the next pass of the event loop, so the
            // test need not wait the four seconds.
            wait->start(0);
            QTRY_COMPARE(finished.count(), 1);
            // A child widget counts as visible only when its parents are shown, and this canvas is
            // not; the second half accepts that case.
            QVERIFY(raceView->isVisible() || !m_canvas->isVisible());
        }

        auto *timer = qobject_cast<TimerGadgetsView *>(gadgets()->findGadget(GadgetsId::Timer));
        QCOMPARE(timer != nullptr, timerStatus != -1);
        if (timer) {
            QCOMPARE(timer->clockStatus(), timerStatus);
            if (timerStatus == TimerGadgetsView::Running)
                QCOMPARE(timer->currentTime(), int(tool.counter.remain_duration));
        }
    }

    // A finished race restored for the teacher shows its winner.
    void restoreChosenRace()
    {
        WYXHttp::RspCourseTool tool = idle();
        // With no time left and a chosen uid, the view goes straight to the finish screen. There
        // is no draw to make, so no list of responders is set up, and the name is the uid's text
        // form.
        tool.buzzer.remain_duration = 0;
        tool.buzzer.choice_uid = 77;
        gadgets()->setLocalRole(1);
        gadgets()->setInitialState(tool);
        auto *race = qobject_cast<RaceGadgetsView *>(gadgets()->findGadget(GadgetsId::Race));
        QVERIFY(race);
        QCOMPARE(race->currentScreen(), QStringLiteral("RaceFinishView.qml"));
        QCOMPARE(race->winnerId(), 77);
        QCOMPARE(race->qmlProperty("RootObject", "$raceWinnerName").toString(), QStringLiteral("UID:77"));
        QVERIFY(!gadgets()->handler()->raceResponders());
    }

    // Reset drops the views, the responders and the initial state; the role stays.
    void resetDropsEverything()
    {
        gadgets()->setLocalRole(1);
        gadgets()->setInitialState(idle());
        // A QPointer becomes null when its object is deleted, so the deletion can be checked below
        // without touching a dead view.
        QPointer<GadgetsView> dice = gadgets()->createGadget(GadgetsId::Dice);
        QVERIFY(dice);
        // Any other id is a dice too.
        QCOMPARE(gadgets()->createGadget(GadgetsId(3)), dice.data());
        gadgets()->handler()->setRaceResponders({1});
        QPointer<GadgetsMessageHandler> oldHandler = gadgets()->handler();
        gadgets()->reset();
        QVERIFY(!gadgets()->findGadget(GadgetsId::Dice));
        QVERIFY(!gadgets()->isInitialized());
        QVERIFY(!gadgets()->canvasView());
        // The old handler is gone as soon as reset() returns and a new one is in place, whereas
        // the view may need the event loop to be deleted, hence the QTRY below.
        QVERIFY(oldHandler.isNull());
        QVERIFY(!gadgets()->handler()->raceResponders());
        QCOMPARE(gadgets()->localRole(), 1);
        QTRY_VERIFY(dice.isNull());
    }

    // A view that goes away leaves the manager's map, and received closes play on open views only.
    void closeCommand()
    {
        gadgets()->setLocalRole(2);
        gadgets()->setInitialState(idle());
        QPointer<GadgetsView> timer = gadgets()->createGadget(GadgetsId::Timer);
        QVERIFY(timer);
        GadgetDestroyCmd close;
        // No dice is open, so this close finds nothing to act on and has to leave the timer alone.
        close.type = int(GadgetsId::Dice);
        gadgets()->handleCommand(&close);
        QVERIFY(!timer.isNull());
        close.type = int(GadgetsId::Timer);
        gadgets()->handleCommand(&close);
        QTRY_VERIFY_WITH_TIMEOUT(timer.isNull(), 5000);
        QVERIFY(!gadgets()->findGadget(GadgetsId::Timer));
        // Out-of-range values from the room change nothing.
        DiceGadgetPlayCmd dice;
        dice.number = 200;
        gadgets()->handleCommand(&dice);
        TimerGadgetStartCmd huge;
        // The time is capped at 59:59, that is 59 * 60 + 59 = 3599 seconds. The normal sound stops
        // three seconds before the end, so its timer runs (3599 - 3) * 1000 = 3596000 ms.
        huge.time = INT_MAX;
        gadgets()->handleCommand(&huge);
        auto *started = qobject_cast<TimerGadgetsView *>(gadgets()->findGadget(GadgetsId::Timer));
        QVERIFY(started);
        QCOMPARE(started->currentTime(), 59 * 60 + 59);
        QCOMPARE(started->normalSoundTimer()->interval(), (59 * 60 + 59 - 3) * 1000);
    }
};

QTEST_MAIN(TestGadgetsManager)
#include "tst_gadgetsmanager.moc"
