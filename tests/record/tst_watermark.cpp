// The replay watermark: its text, the walk of one pixel per tick with the ticks and the random
// numbers given by the test, the clamp to the range, new ranges, and ranges with no room.
#include "ploginmanager.h"
#include "pwatermark.h"

#include <QLabel>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {
// Hands out the given numbers in order, then zeros.
PWaterMark::Random script(QList<quint32> numbers)
{
    // The list sits behind a shared pointer so that copies of the returned function draw from the
    // same numbers; a copy with its own list would start again at the first.
    auto left = std::make_shared<QList<quint32>>(std::move(numbers));
    return [left]() -> quint32 { return left->isEmpty() ? 0u : left->takeFirst(); };
}

void tick(PWaterMark *mark, int times = 1)
{
    // The slot is called by name on the mark's own thread, so it has run when the call returns.
    // The tests that tick do not run the event loop, so the mark's timer adds no steps of its own.
    for (int i = 0; i < times; ++i)
        QVERIFY(QMetaObject::invokeMethod(mark, "slotUpdatePos"));
}
} // namespace

class TestWaterMark : public QObject
{
    Q_OBJECT
    std::unique_ptr<QWidget> m_window;

private slots:
    void init()
    {
        // A new window for each test and data row; the marks are its children, so deleting it in
        // cleanup deletes them too.
        m_window.reset(new QWidget);
        m_window->resize(400, 300);
    }
    void cleanup() { m_window.reset(); }

    void textAndTimer()
    {
        PLoginManager::LoginInfo info;
        info.nick_name = QStringLiteral("李老师");
        info.phone = QStringLiteral("13800001234");
        PLoginManager::getInstance()->setInfo(info);
        auto *mark = new PWaterMark(m_window.get());
        QCOMPARE(mark->findChild<QLabel *>(QStringLiteral("labelWaterMark"))->text(),
                 QStringLiteral("李老师/13800001234"));
        QVERIFY(mark->testAttribute(Qt::WA_TransparentForMouseEvents));
        auto *timer = mark->findChild<QTimer *>();
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 300);
        // It goes with a close.
        QPointer<PWaterMark> guard(mark);
        mark->close();
        // QPointer turns null when the mark is destroyed; QTRY_VERIFY runs the event loop, which a
        // deferred deletion needs.
        QTRY_VERIFY(!guard);
    }

    void downwardsStopsAtTheBottom()
    {
        // Steps 99 and direction 0, then the offsets of the jump into the range.
        auto *mark = new PWaterMark(m_window.get(), script({99, 0, 10, 260}));
        mark->setMoveRange(QPoint(0, 0), QPoint(400, 300));
        QCOMPARE(mark->pos(), QPoint(10, 260));
        // The lowest y at which the whole mark still fits. With a mark 32 pixels high it is 268,
        // reached in 8 ticks from 260; the 20 ticks after that are still within the 99 steps, so
        // the direction stays down and only the clamp holds the mark.
        const int bottom = 300 - mark->height();
        for (int y = 261; y <= bottom; ++y) {
            tick(mark);
            QCOMPARE(mark->pos(), QPoint(10, y));
        }
        tick(mark, 20);
        QCOMPARE(mark->pos(), QPoint(10, bottom));
    }

    void directions_data()
    {
        QTest::addColumn<quint32>("direction");
        QTest::addColumn<QPoint>("step");
        QTest::newRow("0 down") << 0u << QPoint(0, 1);
        QTest::newRow("3 right") << 3u << QPoint(1, 0);
        QTest::newRow("6 up") << 6u << QPoint(0, -1);
        QTest::newRow("9 left") << 9u << QPoint(-1, 0);
        // Directions repeat after twelve: 15 leaves 3 on division by 12.
        QTest::newRow("15 is 3") << 15u << QPoint(1, 0);
    }

    void directions()
    {
        QFETCH(quint32, direction);
        QFETCH(QPoint, step);
        // 99 steps outlast the 5 ticks, so no turn gets in between, and the start at (60, 100)
        // leaves room for 5 pixels either way.
        auto *mark = new PWaterMark(m_window.get(), script({99, direction, 60, 100}));
        mark->setMoveRange(QPoint(0, 0), QPoint(400, 300));
        const QPoint start = mark->pos();
        tick(mark, 5);
        const QPoint moved = mark->pos() - start;
        // The main axis only: the other one may lose a pixel to rounding once.
        if (step.x() != 0)
            QCOMPARE(moved.x(), 5 * step.x());
        else
            QCOMPARE(moved.y(), 5 * step.y());
    }

    void turnsAfterItsSteps()
    {
        // Two steps down; the third tick draws direction 3 and new steps, and moves right.
        auto *mark = new PWaterMark(m_window.get(), script({2, 0, 10, 10, 3, 50}));
        // The script gives steps before direction at the start, but direction before steps at a
        // turn: 2 and 0, the offsets 10 and 10, then 3 and 50.
        mark->setMoveRange(QPoint(0, 0), QPoint(400, 300));
        tick(mark, 2);
        QCOMPARE(mark->pos(), QPoint(10, 12));
        tick(mark);
        QCOMPARE(mark->pos(), QPoint(11, 12));
        tick(mark, 3);
        QCOMPARE(mark->pos(), QPoint(14, 12));
    }

    void newRangeMovesInside_data()
    {
        QTest::addColumn<QRect>("first");
        QTest::addColumn<QRect>("second");
        QTest::addColumn<quint32>("number");
        QTest::newRow("window grows") << QRect(0, 0, 400, 300) << QRect(0, 0, 1280, 800) << 0x7FFFFFFFu;
        QTest::newRow("window shrinks") << QRect(0, 0, 1280, 800) << QRect(0, 0, 300, 60) << 123456789u;
        QTest::newRow("range not at the origin") << QRect(0, 0, 400, 300) << QRect(200, 150, 500, 300) << 987654u;
    }

    void newRangeMovesInside()
    {
        QFETCH(QRect, first);
        QFETCH(QRect, second);
        QFETCH(quint32, number);
        // A generator whose state is the captured number; unsigned arithmetic wraps, so a seed
        // gives the same sequence on each run.
        auto *mark = new PWaterMark(m_window.get(), [number]() mutable { return number = number * 1103515245u + 12345u; });
        mark->setMoveRange(first.topLeft(), first.bottomRight());
        mark->setMoveRange(second.topLeft(), second.bottomRight());
        // The positions allowed for the mark's top-left corner. QRect's bottomRight is one less
        // than left plus width: the 300 x 60 range ends at (299, 59), so a mark of 270 x 32 may
        // stand at x 0 to 29 and y 0 to 27.
        const QRect room(second.topLeft(), second.bottomRight() - QPoint(mark->width(), mark->height()));
        QVERIFY2(room.contains(mark->pos()), qPrintable(QStringLiteral("%1,%2").arg(mark->x()).arg(mark->y())));
        for (int i = 0; i < 400; ++i) {
            tick(mark);
            QVERIFY2(room.contains(mark->pos()), qPrintable(QStringLiteral("%1,%2").arg(mark->x()).arg(mark->y())));
        }
    }

    void noRoomKeepsTopLeft_data()
    {
        QTest::addColumn<QPoint>("topLeft");
        QTest::addColumn<QPoint>("bottomRight");
        QTest::newRow("exactly the label") << QPoint(0, 0) << QPoint(270, 32);
        QTest::newRow("smaller than the label") << QPoint(20, 30) << QPoint(100, 40);
        QTest::newRow("corners swapped") << QPoint(300, 200) << QPoint(10, 10);
    }

    void noRoomKeepsTopLeft()
    {
        QFETCH(QPoint, topLeft);
        QFETCH(QPoint, bottomRight);
        // A new direction on every tick, each of the twelve in turn.
        QList<quint32> numbers{0, 0};
        // Pairs in the order of a turn, direction and then 0 steps; 300 pairs go through the
        // twelve directions 25 times.
        for (quint32 i = 0; i < 300; ++i)
            numbers << i % 12 << 0;
        auto *mark = new PWaterMark(m_window.get(), script(numbers));
        mark->setMoveRange(topLeft, bottomRight);
        QCOMPARE(mark->pos(), topLeft);
        for (int i = 0; i < 300; ++i) {
            tick(mark);
            QCOMPARE(mark->pos(), topLeft);
        }
    }
};

QTEST_MAIN(TestWaterMark)
#include "tst_watermark.moc"
