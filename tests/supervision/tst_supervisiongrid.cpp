// The supervision grid as a function of the screen's available size: tiles across and down, the
// inner frame around them, the page that fills them and where the window goes.
#include "supervisionpagesize.h"

#include <QtTest>

class TestSupervisionGrid : public QObject
{
    Q_OBJECT
private slots:
    void grid_data()
    {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QSize>("inner");
        QTest::addColumn<int>("page");
        QTest::addColumn<QPoint>("position");
        QTest::newRow("1920 x 1040") << QSize(1920, 1040) << 7 << 6 << QSize(1857, 1014) << 42 << QPoint(32, 13);
        // 5 × 4 = 20 tiles: the page never holds fewer than 24.
        QTest::newRow("room for 20 tiles") << QSize(1350, 720) << 5 << 4 << QSize(1337, 718) << 24 << QPoint(7, 1);
        // 14 × 13 would fit: the largest page, laid out by the same rule and inside the screen.
        QTest::newRow("3840 x 2160") << QSize(3840, 2160) << 11 << 9 << QSize(2897, 1458) << 99 << QPoint(472, 351);
        // 9 × 26 would fit: 11 × 9, cut to the screen's width.
        QTest::newRow("tall narrow screen, over 99") << QSize(2400, 4000) << 11 << 9 << QSize(2400, 1458) << 99
                                                      << QPoint(0, 1271);
        // The inner height is cut to the screen: y 0 becomes -5, the shadow above the edge.
        QTest::newRow("y of 0") << QSize(1920, 1000) << 7 << 6 << QSize(1857, 1000) << 42 << QPoint(32, -5);
        QTest::newRow("no screen") << QSize(0, 0) << 0 << 0 << QSize(37, 0) << 24 << QPoint(0, -5);
    }
    void grid()
    {
        QFETCH(QSize, available);
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(QSize, inner);
        QFETCH(int, page);
        QFETCH(QPoint, position);
        const SupervisionGrid g = supervisionGridFor(available);
        QCOMPARE(g.columns, columns);
        QCOMPARE(g.rows, rows);
        QCOMPARE(g.inner, inner);
        QVERIFY(g.inner.width() <= qMax(available.width(), 37));
        QVERIFY(g.inner.height() <= available.height());
        QCOMPARE(supervisionPageSizeOf(g), page);
        QCOMPARE(supervisionWindowPositionFor(available, g.inner), position);
    }

    // The process-wide values follow the size set for the screen.
    void keptGrid()
    {
        supervisionSetAvailableSize(QSize(1920, 1040));
        QCOMPARE(supervisionPageSize(), 42); // computed on first use
        QCOMPARE(supervisionGrid().inner, QSize(1857, 1014));
        QCOMPARE(supervisionWindowPosition(), QPoint(32, 13));
        supervisionSetAvailableSize(QSize(1350, 720));
        QCOMPARE(supervisionComputeGrid(), 20);
        QCOMPARE(supervisionPageSize(), 24);
    }
};

QTEST_MAIN(TestSupervisionGrid)
#include "tst_supervisiongrid.moc"
