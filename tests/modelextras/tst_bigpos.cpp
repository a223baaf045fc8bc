/*
 * Checks how PUser::BigPos turns one index into a row and a column and back, and that a PUser
 * stores and logs such a cell. Indexes run down a column before moving right, so an index equals
 * column * 4 + row in a grid three columns wide and four rows high. Cells past the right or bottom
 * edge keep their row, column and position but count as invalid. Each slot ending in _data
 * supplies rows to the slot of the same name, which Qt Test runs once per row.
 */
#include "logcapture.h"
#include "puser.h"
#include "wyxlog.h"

#include <QtTest>

#include <limits>

class TestBigPos : public QObject
{
    Q_OBJECT
private slots:
    void gridSize();
    void fromIndex_data();
    void fromIndex();
    void rowAndColumnUnchecked_data();
    void rowAndColumnUnchecked();
    void equality_data();
    void equality();
    void everyIndexComesBack();
    void userHoldsCell();
};

void TestBigPos::gridSize()
{
    // Three columns wide, four rows high.
    QCOMPARE(PUser::BigPos::gridSize(), QSize(3, 4));
    const PUser::BigPos none;
    QCOMPARE(none.row, -1);
    QCOMPARE(none.column, -1);
    QCOMPARE(none.position(), -1);
    QVERIFY(!none.isValid());
}

// Row is index % 4 and column is index / 4, so 6 gives row 2, column 1. Index 12 lands in a fourth
// column: it is invalid, yet its position is still 12. The negative indexes all collapse to row
// -1, column -1, so -7 comes back as -1 and its original value is lost.
void TestBigPos::fromIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<int>("position");

    QTest::newRow("first cell") << 0 << 0 << 0 << true << 0;
    QTest::newRow("bottom of first column") << 3 << 3 << 0 << true << 3;
    QTest::newRow("top of second column") << 4 << 0 << 1 << true << 4;
    QTest::newRow("middle") << 6 << 2 << 1 << true << 6;
    QTest::newRow("last cell") << 11 << 3 << 2 << true << 11;
    QTest::newRow("right of the grid") << 12 << 0 << 3 << false << 12;
    QTest::newRow("further right") << 13 << 1 << 3 << false << 13;
    QTest::newRow("minus one") << -1 << -1 << -1 << false << -1;
    QTest::newRow("other negative") << -7 << -1 << -1 << false << -1;
    QTest::newRow("lowest int") << std::numeric_limits<int>::min() << -1 << -1 << false << -1;
}

void TestBigPos::fromIndex()
{
    QFETCH(int, index);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, inside);
    QFETCH(int, position);

    const PUser::BigPos pos(index);
    QCOMPARE(pos.row, row);
    QCOMPARE(pos.column, column);
    QCOMPARE(pos.isValid(), inside);
    QCOMPARE(pos.position(), position);
}

// The two-argument constructor stores its values as passed, and position() applies column * 4 +
// row without a range check. Row 4, column 0 therefore yields 4, the same number as the valid cell
// at row 0, column 1, so a position alone does not prove that a cell is inside the grid.
void TestBigPos::rowAndColumnUnchecked_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<int>("position");

    QTest::newRow("inside") << 2 << 1 << true << 6;
    QTest::newRow("below and left") << 5 << -2 << false << -3;
    QTest::newRow("row past the grid") << 4 << 0 << false << 4;
    QTest::newRow("column past the grid") << 0 << 3 << false << 12;
    // Only two negative fields make the absent index.
    QTest::newRow("one negative field") << -1 << 5 << false << 19;
    // The formula would give -2 * 4 - 3 = -11 here; with both fields negative the result is -1
    // instead.
    QTest::newRow("both negative") << -3 << -2 << false << -1;
}

void TestBigPos::rowAndColumnUnchecked()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, inside);
    QFETCH(int, position);

    const PUser::BigPos pos(row, column);
    QCOMPARE(pos.row, row);
    QCOMPARE(pos.column, column);
    QCOMPARE(pos.isValid(), inside);
    QCOMPARE(pos.position(), position);
}

// Two cells are equal when both are valid and their row and column match. An invalid cell equals
// nothing, even one with identical fields.
void TestBigPos::equality_data()
{
    QTest::addColumn<PUser::BigPos>("a");
    QTest::addColumn<PUser::BigPos>("b");
    QTest::addColumn<bool>("equal");

    QTest::newRow("same cell") << PUser::BigPos(2, 1) << PUser::BigPos(6) << true;
    QTest::newRow("other row") << PUser::BigPos(2, 1) << PUser::BigPos(3, 1) << false;
    QTest::newRow("other column") << PUser::BigPos(2, 1) << PUser::BigPos(2, 2) << false;
    QTest::newRow("two absent cells") << PUser::BigPos() << PUser::BigPos(-1) << false;
    QTest::newRow("same cell outside the grid") << PUser::BigPos(12) << PUser::BigPos(0, 3) << false;
}

void TestBigPos::equality()
{
    QFETCH(PUser::BigPos, a);
    QFETCH(PUser::BigPos, b);
    QFETCH(bool, equal);

    QCOMPARE(a == b, equal);
    QCOMPARE(b == a, equal);
    QCOMPARE(a != b, !equal);
    // An invalid cell must differ even from itself, so comparing fields alone, or object
    // addresses, would not satisfy this.
    if (!a.isValid())
        QVERIFY(!(a == a));
}

void TestBigPos::everyIndexComesBack()
{
    // The index travels between clients; every one of them must build the same cell back.
    for (int index = 0; index < 100; ++index) {
        // The loop runs well past the 12 cells of the grid: 99 becomes row 3, column 24, and 24 *
        // 4 + 3 is 99 again.
        const PUser::BigPos pos(index);
        QCOMPARE(pos.position(), index);
        QCOMPARE(pos.toIndex(), index);
        QCOMPARE(PUser::BigPos(pos.row, pos.column).position(), index);
    }
}

void TestBigPos::userHoldsCell()
{
    // The message checked below needs the minimum level lowered to debug before setBigPos runs.
    WYX::setLogMinLevel(WYX::LOG_LEVEL_DEBUG);
    PUser user;
    QCOMPARE(user.getBigPos().position(), -1);
    QVERIFY(!user.getBigPos().isValid());

    // Capturing starts before the setter because the message is written during that call. It
    // carries the new position, 7, and the one still held, -1, so it has to be built before the
    // member is overwritten.
    LogCapture log;
    user.setBigPos(PUser::BigPos(7));
    QCOMPARE(user.getBigPos(), PUser::BigPos(3, 1));
    QVERIFY(log.contains(QStringLiteral("TEST_PEER:pos.position()=7,m_bigHeadPos.position()=-1")));

    // Leaving the big-head state takes the cell away again.
    user.setBigPos(PUser::BigPos());
    // Compared by position, since two absent cells are never equal as BigPos values.
    QCOMPARE(user.getBigPos().position(), -1);
}

QTEST_GUILESS_MAIN(TestBigPos)
#include "tst_bigpos.moc"
