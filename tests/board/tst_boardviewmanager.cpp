// The board view manager: routing of received graph events, holding them for boards without a
// ready view, the join-time bulk and the registry.
#include "boardglobaldata.h"
#include "boardscene.h"
#include "boardtestsupport.h"
#include "boardviewmanager.h"
#include "logcapture.h"
#include "ploginmanager.h"

#include <QtEndian>
#include <QtTest>

#include <memory>

using namespace KX;

namespace {
// Logged in by initTestCase(). The bulk uses it as the sender of the strokes that count as our
// own.
constexpr int kLocal = 1315;

// A view that records what reaches it; ready only when told.
class RecordingView : public BoardTest::TestView
{
public:
    bool isReady() const override { return readyNow; }
    // Single records and whole strokes are kept apart, so a case can tell live delivery from the
    // replay of what was held.
    void handleGraphEvent(const QByteArray &record) override { single.append(record); }
    void handleGraphEvents(const QList<QByteArray> &records) override { strokes.append(records); }
    void becomeReady()
    {
        // Set before the signal goes out, because whoever handles ready() may ask isReady()
        // straight away.
        readyNow = true;
        emit ready();
    }

    bool readyNow = false;
    QList<QByteArray> single;
    QList<QList<QByteArray>> strokes;
};

// A raw 30-byte segment as the room keeps it (no author yet).
QByteArray segment(qint16 board, qint32 unit, qint32 x, int version = 2)
{
    // Byte 0 is the type and byte 1 the version, which toDrawingRecord() looks at to decide what
    // it copies. Bytes not set below stay zero.
    uchar d[30] = {11, uchar(version)};
    qToLittleEndian<qint16>(board, d + 2);
    d[4] = 1;
    qToLittleEndian<qint32>(unit, d + 8);
    qToLittleEndian<qint32>(x, d + 12);
    // The stroke width, which drawingRecordFromSegment() looks for again at the same offset.
    d[28] = 50;
    return QByteArray(reinterpret_cast<const char *>(d), 30);
}

// The live form of a segment: the author's id follows the 30 bytes, which makes 34.
QByteArray drawing(qint16 board, qint32 unit, qint32 author, qint32 x)
{
    return BoardViewManager::toDrawingRecord(segment(board, unit, x), author);
}

// Names a stroke by its unique id, with the unit in the upper and the author in the lower 32 bits.
// The author is the one who drew the stroke, not the one who erases it.
QByteArray erase(qint16 board, qint32 unit, qint32 author)
{
    uchar d[12] = {12, 1};
    qToLittleEndian<qint16>(board, d + 2);
    qToLittleEndian<qint64>((qint64(unit) << 32) | author, d + 4);
    return QByteArray(reinterpret_cast<const char *>(d), 12);
}

QByteArray pointer(qint16 board)
{
    uchar d[14] = {1, 1};
    qToLittleEndian<qint16>(board, d + 2);
    return QByteArray(reinterpret_cast<const char *>(d), 14);
}

// The x value serves as a tag: each case gives its segments different ones, so order and grouping
// can be read off the records that arrive.
qint32 xOf(const QByteArray &record) { return qFromLittleEndian<qint32>(reinterpret_cast<const uchar *>(record.constData()) + 12); }
} // namespace

// The manager is a singleton shared by all cases; init() empties it before each. Views register
// themselves through setBoardId() and live on the stack or in a unique_ptr, so a view's end must
// also take it out of the manager.
class TestBoardViewManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void drawingRecordFromSegment_data();
    void drawingRecordFromSegment();
    void readyViewTakesEveryType();
    void heldUntilReadyAndReplayedOnce();
    void heldEraseHidesItsStroke();
    void pointerForUnreadyBoardDropped();
    void shortRecordsDropped_data();
    void shortRecordsDropped();
    void bulkSetsTheUnitCounter_data();
    void bulkSetsTheUnitCounter();
    void bulkSkipsErasedStrokes();
    void replacedViewKeepsItsEntry();
    void rekeyedViewLeavesNoEntry();
    void actionReachesEveryView();
    void burstYieldsAndKeepsItsOrder();

private:
    BoardViewManager *manager() const { return BoardViewManager::getInstance(); }
};

void TestBoardViewManager::initTestCase()
{
    PLoginManager::LoginInfo info = PLoginManager::getInstance()->getInfo();
    info.uid = kLocal;
    PLoginManager::getInstance()->setInfo(info);
}

void TestBoardViewManager::init()
{
    manager()->clear();
    // clear() keeps the chosen action, as actionReachesEveryView() shows, so it has to be reset
    // separately.
    manager()->setAction(0);
}

void TestBoardViewManager::drawingRecordFromSegment_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("board");
    QTest::addColumn<int>("width");
    QTest::newRow("version 2 copies the width") << 2 << 7 << 50;
    QTest::newRow("version 1 leaves the width") << 1 << 7 << 0;
    QTest::newRow("version 0 copies nothing") << 0 << 0 << 0;
}

void TestBoardViewManager::drawingRecordFromSegment()
{
    QFETCH(int, version);
    QFETCH(int, board);
    QFETCH(int, width);
    const QByteArray out = BoardViewManager::toDrawingRecord(segment(7, 3, 100, version), 42);
    QCOMPARE(out.size(), 34);
    QCOMPARE(int(out.at(0)), 11);
    // A segment of version 0 comes out as version 2 with nothing copied from it, yet still with
    // its full size and the author at offset 30.
    QCOMPARE(int(out.at(1)), version == 0 ? 2 : version);
    const auto *d = reinterpret_cast<const uchar *>(out.constData());
    QCOMPARE(int(qFromLittleEndian<qint16>(d + 2)), board);
    QCOMPARE(int(quint8(out.at(28))), width);
    QCOMPARE(qFromLittleEndian<qint32>(d + 30), 42);
}

void TestBoardViewManager::burstYieldsAndKeepsItsOrder()
{
    // Each record takes a while: a burst of them must leave the loop its turns.
    struct SlowView : RecordingView {
        void handleGraphEvent(const QByteArray &record) override
        {
            QElapsedTimer t;
            t.start();
            // Spins for 200 microseconds, so the 101 records need at least 20 ms of handling in
            // all.
            while (t.nsecsElapsed() < 200 * 1000) {
            }
            RecordingView::handleGraphEvent(record);
        }
    } view;
    view.readyNow = true;
    view.setBoardId(4);
    const int burst = 100;
    for (int i = 0; i < burst; ++i)
        manager()->onGraphData(drawing(4, 1, 50, i));
    manager()->onGraphData(erase(4, 1, 50));
    // Part of the burst must still be waiting here, since no event loop has run since the first
    // record. QTRY_COMPARE then runs the loop until the backlog is empty.
    QVERIFY(view.single.size() < burst + 1);
    QVERIFY(manager()->backlogCount() > 0);
    QTRY_COMPARE(view.single.size(), burst + 1);
    QCOMPARE(manager()->backlogCount(), 0);
    for (int i = 0; i < burst; ++i)
        QCOMPARE(xOf(view.single.at(i)), i);
    // The erase was sent last and has to arrive last; overtaking the backlog, it would come before
    // the stroke it removes.
    QCOMPARE(quint8(view.single.last().at(0)), quint8(12));
}

void TestBoardViewManager::readyViewTakesEveryType()
{
    RecordingView view;
    view.readyNow = true;
    view.setBoardId(3);
    manager()->onGraphData(drawing(3, 1, 50, 10));
    manager()->onGraphData(erase(3, 1, 50));
    manager()->onGraphData(pointer(3));
    // The records arrive during the calls themselves, with no turn of the event loop, and none is
    // held back.
    QCOMPARE(view.single.size(), 3);
    QCOMPARE(manager()->pendingPenCount(3), 0);
}

void TestBoardViewManager::heldUntilReadyAndReplayedOnce()
{
    // Two strokes arrive interleaved for board 7 before it has a view.
    manager()->onGraphData(drawing(7, 1, 50, 1));
    manager()->onGraphData(drawing(7, 2, 50, 2));
    manager()->onGraphData(drawing(7, 1, 50, 3));
    manager()->onGraphData(drawing(7, 1, 50, 4));
    QCOMPARE(manager()->pendingPenCount(7), 4);
    RecordingView view;
    view.setBoardId(7);
    view.setBoardId(7); // registered twice: still one connection
    manager()->onGraphData(drawing(7, 3, 50, 5)); // not ready yet: held too
    QVERIFY(view.single.isEmpty());
    view.becomeReady();
    // The five held records become three strokes in the order in which each stroke first appeared.
    // Unit 1 gathers x 1, 3 and 4 although unit 2 came in between; then follow unit 2 with x 2 and
    // unit 3 with x 5.
    QCOMPARE(view.strokes.size(), 3);
    QCOMPARE(view.strokes[0].size(), 3);
    QCOMPARE(xOf(view.strokes[0][0]), 1);
    QCOMPARE(xOf(view.strokes[0][1]), 3);
    QCOMPARE(xOf(view.strokes[0][2]), 4);
    QCOMPARE(xOf(view.strokes[1][0]), 2);
    QCOMPARE(xOf(view.strokes[2][0]), 5);
    // A second ready draws nothing twice.
    view.becomeReady();
    QCOMPARE(view.strokes.size(), 3);
    QCOMPARE(manager()->pendingPenCount(7), 0);
}

void TestBoardViewManager::heldEraseHidesItsStroke()
{
    manager()->onGraphData(drawing(8, 1, 50, 1));
    manager()->onGraphData(drawing(8, 2, 50, 2));
    manager()->onGraphData(erase(8, 1, 50));
    // Has the same unit and author as the second stroke on board 8. It must not hide that stroke,
    // and it stays held for board 9, which has no view.
    manager()->onGraphData(erase(9, 2, 50)); // another board's erase
    RecordingView view;
    view.setBoardId(8);
    view.becomeReady();
    QCOMPARE(view.strokes.size(), 1);
    QCOMPARE(xOf(view.strokes[0][0]), 2);
    QCOMPARE(manager()->pendingEraseCount(9), 1);
}

void TestBoardViewManager::pointerForUnreadyBoardDropped()
{
    RecordingView view;
    view.setBoardId(4);
    manager()->onGraphData(pointer(4));
    // A pointer is not kept for later: becoming ready brings neither a single record nor a stroke.
    view.becomeReady();
    QVERIFY(view.single.isEmpty());
    QVERIFY(view.strokes.isEmpty());
}

void TestBoardViewManager::shortRecordsDropped_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("header only") << QByteArray("\x0b\x02\x07", 3);
    // Each of these rows stops short of its type's full length: 30 bytes instead of 34, 11 instead
    // of 12 and 13 instead of 14.
    QTest::newRow("segment without its author") << segment(7, 1, 1);
    QTest::newRow("erase of 11 bytes") << erase(7, 1, 50).left(11);
    QTest::newRow("pointer of 13 bytes") << pointer(7).left(13);
}

void TestBoardViewManager::shortRecordsDropped()
{
    QFETCH(QByteArray, record);
    RecordingView view;
    // The view is ready, so a record that got through would show up in it at once instead of being
    // held.
    view.readyNow = true;
    view.setBoardId(7);
    LogCapture log;
    manager()->onGraphData(record);
    QVERIFY(view.single.isEmpty());
    QCOMPARE(manager()->pendingPenCount(7) + manager()->pendingEraseCount(7), 0);
    QCOMPARE(log.lines().filter("onGraphData").size(), 1);
}

void TestBoardViewManager::bulkSetsTheUnitCounter_data()
{
    QTest::addColumn<QList<int>>("ownUnits");
    QTest::addColumn<int>("counter");
    QTest::newRow("3, 9 and 5") << QList<int>{3, 9, 5} << 9;
    QTest::newRow("none of our own") << QList<int>{} << 0;
}

void TestBoardViewManager::bulkSetsTheUnitCounter()
{
    QFETCH(QList<int>, ownUnits);
    QFETCH(int, counter);
    // A leftover value that the bulk must replace, even when it holds none of our own strokes: the
    // next id is then 1, not 78.
    BoardGlobalData::getInstance()->setCurrentUnitId(77);
    QMultiMap<int, QByteArray> bulk;
    // Unit 20 belongs to another user. It is the highest in the bulk and must not raise our
    // counter; with units 3, 9 and 5 of our own the next id is 10.
    bulk.insert(60, segment(1, 20, 1));
    for (int unit : ownUnits)
        bulk.insert(kLocal, segment(1, unit, unit));
    manager()->synchronizeGraphEvent(bulk);
    QCOMPARE(BoardGlobalData::getInstance()->nextUnitId(), counter + 1);
}

void TestBoardViewManager::bulkSkipsErasedStrokes()
{
    RecordingView ready;
    ready.readyNow = true;
    ready.setBoardId(1);
    QMultiMap<int, QByteArray> bulk;
    // Each sender's newest record first, as the room wrapper collects them.
    bulk.insert(60, segment(1, 1, 1));
    bulk.insert(60, segment(1, 1, 2));
    bulk.insert(60, segment(1, 2, 3));
    bulk.insert(60, segment(2, 3, 4)); // for a board without a view: held
    bulk.insert(70, segment(2, 4, 5));
    // Matched by the author inside the id, 60, and not by the sender 80 under whom it is filed.
    bulk.insert(80, erase(1, 2, 60)); // another sender erased sender 60's stroke 2
    bulk.insert(80, erase(2, 4, 70));
    manager()->synchronizeGraphEvent(bulk);
    QCOMPARE(ready.strokes.size(), 1);
    QCOMPARE(ready.strokes[0].size(), 2);
    QCOMPARE(xOf(ready.strokes[0][0]), 1);
    QCOMPARE(xOf(ready.strokes[0][1]), 2);
    QCOMPARE(manager()->pendingPenCount(2), 1);
    // The erase on board 2 was used up by the stroke of sender 70, so just unit 3 remains held
    // there.
    QCOMPARE(manager()->pendingEraseCount(2), 0);
}

void TestBoardViewManager::replacedViewKeepsItsEntry()
{
    auto first = std::make_unique<RecordingView>();
    first->setBoardId(5);
    RecordingView second;
    second.readyNow = true;
    second.setBoardId(5);
    QCOMPARE(manager()->view(5), &second);
    // The first view no longer owns the entry for board 5, so its end must not take the second
    // view's entry with it.
    first.reset();
    QCOMPARE(manager()->view(5), &second);
    manager()->onGraphData(drawing(5, 1, 50, 1));
    QCOMPARE(second.single.size(), 1);
}

void TestBoardViewManager::rekeyedViewLeavesNoEntry()
{
    auto view = std::make_unique<RecordingView>();
    view->setBoardId(11);
    view->setBoardId(12);
    QCOMPARE(manager()->view(11), view.get());
    QCOMPARE(manager()->view(12), view.get());
    // The view is still registered under both ids. Its end must clear both, or the next record for
    // board 11 would go to a deleted object.
    view.reset();
    QVERIFY(!manager()->view(11));
    QVERIFY(!manager()->view(12));
    manager()->onGraphData(drawing(11, 1, 50, 1)); // held, not handed to a dead view
    QCOMPARE(manager()->pendingPenCount(11), 1);
}

void TestBoardViewManager::actionReachesEveryView()
{
    RecordingView a;
    RecordingView b;
    a.setBoardId(21);
    manager()->setAction(BoardActionPen);
    QCOMPARE(a.action(), int(BoardActionPen));
    b.setBoardId(22); // a view registered later starts with the current tool
    QCOMPARE(b.action(), int(BoardActionPen));
    manager()->clear();
    QCOMPARE(manager()->action(), int(BoardActionPen));
}

QTEST_MAIN(TestBoardViewManager)
#include "tst_boardviewmanager.moc"
