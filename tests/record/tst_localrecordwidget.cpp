// The recording bar: the time since the start on ticks given by the test, the reset on stop,
// and the stop area.
#include "klocale.h"
#include "plocalrecordwidget.h"
#include "puclickewidget.h"

#include <QLabel>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {
// A clock the test moves by hand.
struct HandClock
{
    // The time sits behind a shared pointer, so the function handed out by clock() and the test
    // look at the same value: writing through *now moves the bar's clock at once.
    std::shared_ptr<QDateTime> now =
        std::make_shared<QDateTime>(QDate(2026, 12, 19), QTime(10, 0, 0));
    PLocalRecordWidget::Clock clock() const
    {
        auto n = now;
        return [n] { return *n; };
    }
};

QString timeText(const PLocalRecordWidget &bar)
{
    return bar.findChild<QLabel *>(QStringLiteral("labelRecordTime"))->text();
}
} // namespace

class TestLocalRecordWidget : public QObject
{
    Q_OBJECT

private slots:
    // Loaded before the first bar is built, since form() compares the labels with this locale's
    // Chinese texts.
    void initTestCase() { KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt")); }

    void form()
    {
        PLocalRecordWidget bar;
        QCOMPARE(bar.width(), 188);
        QVERIFY(bar.windowFlags() & Qt::Popup);
        QCOMPARE(bar.findChild<QLabel *>(QStringLiteral("labelRecordStr"))->text(), QStringLiteral("录制中"));
        QCOMPARE(bar.findChild<QLabel *>(QStringLiteral("labelStopStr"))->text(), QStringLiteral("结束"));
        QCOMPARE(timeText(bar), QStringLiteral("00:00:00"));
        QVERIFY(!bar.isVisible());
    }

    void elapsedTime_data()
    {
        QTest::addColumn<int>("secondsPerTick");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QString>("shown");
        QTest::newRow("five ticks") << 1 << 5 << QStringLiteral("00:00:05");
        // 3661 seconds are 3600 + 60 + 1, one of each unit, so a carry missing from any of the
        // three fields shows.
        QTest::newRow("over an hour") << 3661 << 1 << QStringLiteral("01:01:01");
        // 86405 seconds are one day of 86400 plus 5: the label has no field for days, so only the
        // 5 remain.
        QTest::newRow("past a day it wraps") << 86405 << 1 << QStringLiteral("00:00:05");
    }

    void elapsedTime()
    {
        QFETCH(int, secondsPerTick);
        QFETCH(int, ticks);
        QFETCH(QString, shown);
        HandClock hand;
        PLocalRecordWidget bar;
        bar.setClock(hand.clock());
        // The hand clock goes in before the start, so the recording begins at its 10:00:00 and the
        // expected text depends on the steps below alone.
        bar.setRecording(true);
        auto *timer = bar.findChild<QTimer *>();
        QVERIFY(timer);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 1000);
        // The label keeps its text until the first tick.
        QCOMPARE(timeText(bar), QStringLiteral("00:00:00"));
        for (int i = 0; i < ticks; ++i) {
            *hand.now = hand.now->addSecs(secondsPerTick);
            // The slot is called directly in place of waiting for the timer. No events are
            // processed in this loop, so the real timer adds no ticks of its own.
            bar.slotUpdateRecordTime();
        }
        QCOMPARE(timeText(bar), shown);
    }

    void stopResetsAndCloses()
    {
        HandClock hand;
        PLocalRecordWidget bar;
        bar.setClock(hand.clock());
        // Shown first, so that the hidden state checked after the stop is the work of
        // setRecording(false).
        bar.show();
        bar.setRecording(true);
        *hand.now = hand.now->addSecs(5);
        bar.slotUpdateRecordTime();
        QCOMPARE(timeText(bar), QStringLiteral("00:00:05"));

        bar.setRecording(false);
        QCOMPARE(timeText(bar), QStringLiteral("00:00:00"));
        QVERIFY(!bar.findChild<QTimer *>()->isActive());
        QVERIFY(!bar.isVisible());

        // A new recording counts from its own start.
        *hand.now = QDateTime(QDate(2026, 12, 19), QTime(11, 0, 0));
        // Counted from the first start at 10:00:00 the label would read 01:00:02; the expected
        // 00:00:02 shows that this start takes the time anew.
        bar.setRecording(true);
        *hand.now = hand.now->addSecs(2);
        bar.slotUpdateRecordTime();
        QCOMPARE(timeText(bar), QStringLiteral("00:00:02"));
    }

    void stopBeforeAnyStart()
    {
        PLocalRecordWidget bar;
        bar.show();
        QVERIFY(bar.isVisible());
        bar.setRecording(false);
        QCOMPARE(timeText(bar), QStringLiteral("00:00:00"));
        QVERIFY(!bar.isVisible());
        // The timer is made by the first start, not by the constructor, so a stop before it has to
        // cope with having none. This is also why elapsedTime() looks the timer up after
        // setRecording(true).
        QVERIFY(!bar.findChild<QTimer *>());
    }

    void stopAreaAsksOncePerClick()
    {
        PLocalRecordWidget bar;
        bar.setRecording(true);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        auto *stop = bar.findChild<PUClickeWidget *>(QStringLiteral("widgetRecordStop"));
        QVERIFY(stop);
        QCOMPARE(stop->cursor().shape(), Qt::PointingHandCursor);
        QSignalSpy asked(&bar, &PLocalRecordWidget::sigStopLocalRecord);
        QTest::mouseClick(stop, Qt::LeftButton);
        QCOMPARE(asked.size(), 1);
        // Clicks beside the stop area ask nothing.
        QTest::mouseClick(bar.findChild<QLabel *>(QStringLiteral("labelRecordTime")), Qt::LeftButton);
        QCOMPARE(asked.size(), 1);
    }
};

QTEST_MAIN(TestLocalRecordWidget)
#include "tst_localrecordwidget.moc"
