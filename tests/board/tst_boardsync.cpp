// A board and the room: the local strokes, erases and pointer reach another participant as
// graph events, and that participant's reach the board. The local user is the teacher of a
// classroom window the launcher opens, beside a student puppet; the board is the class's own.
#include "boardcolor.h"
#include "classroomfixture.h"
#include "boardeventhandler.h"
#include "boardglobaldata.h"
#include "boardindicator.h"
#include "boardinput.h"
#include "boardobjectlayer.h"
#include "boardscene.h"
#include "boardviewmanager.h"
#include "logcapture.h"
#include "boardwritinglayer.h"
#include "plainboardview.h"
#include "synctypeconvert.h"
#include "viewsize.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <QtTest>

#include <memory>
#include <optional>

using namespace KX;

namespace {
constexpr quint32 kRoom = 7316;
constexpr quint32 kLocal = 1316;
constexpr quint32 kStudent = 2316;
constexpr qint16 kBoard = 1; // the class's board

int lastSeq(RoomPuppet *p) { return p->records().isEmpty() ? -1 : p->records().last().seq; }

const uchar *raw(const QByteArray &b) { return reinterpret_cast<const uchar *>(b.constData()); }

QByteArray segment(qint16 board, qint32 unit, QPoint p1, QPoint p2, int colour = 2)
{
    uchar d[30] = {11, 2};
    qToLittleEndian<qint16>(board, d + 2);
    d[4] = 1;
    d[7] = uchar(colour);
    qToLittleEndian<qint32>(unit, d + 8);
    qToLittleEndian<qint32>(p1.x(), d + 12);
    qToLittleEndian<qint32>(p1.y(), d + 16);
    qToLittleEndian<qint32>(p2.x(), d + 20);
    qToLittleEndian<qint32>(p2.y(), d + 24);
    d[28] = 50;
    return QByteArray(reinterpret_cast<const char *>(d), 30);
}

QByteArray pointer(qint16 board, QPoint p)
{
    uchar d[14] = {1, 1};
    qToLittleEndian<qint16>(board, d + 2);
    qToLittleEndian<qint32>(p.x(), d + 6);
    qToLittleEndian<qint32>(p.y(), d + 10);
    return QByteArray(reinterpret_cast<const char *>(d), 14);
}
} // namespace

class TestBoardSync : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void wirePoint_data();
    void wirePoint();
    void objectKeys();
    void localDragReachesTheRoom();
    void widthCodes_data();
    void widthCodes();
    void localEraseAndPointer();
    void remoteStrokesAndErase();
    void remotePointer();
    void grantedIdsAndZ();
    void drawingPastTheIdBlock();
    void redoWithoutAnIdWaitsForOne();
    void undoAndRedoOfAStroke();
    void othersStrokeErasedWithoutUndo();
    void movedStrokeUndoneInOneStep();
    void pushAfterUndoDropsTheTail();
    void emptyBoardFile();
    void boardFileRoundTrip();
    void damagedBoardFiles_data();
    void damagedBoardFiles();

private:
    QList<RoomRecord> graphsSince(int seq) const;
    QList<int> reportedEvents() const;
    quint32 rejoinAfterABlockOf(quint32 amount);
    bool open();
    bool choose(int toolId, int action)
    {
        return classroomfixture::chooseTool(ClassroomWindow::currentWindow()->GetCanvasView(), m_view, toolId, action);
    }

    classroomfixture::Classroom m_room;
    RoomPuppet *m_student = nullptr;
    PlainBoardView *m_view = nullptr; // the class's board of the open window
    quint32 m_case = 0;
};

void TestBoardSync::initTestCase()
{
    qRegisterMetaType<BoardWritingData>();
    SetLocalViewSize(1920, 1080);
    QVERIFY(m_room.start());
}

// The teacher's window opened by the launcher; back once its board is shown at 1920 x 1080 and
// can write.
bool TestBoardSync::open()
{
    m_view = qobject_cast<PlainBoardView *>(m_room.openBoard(9));
    return m_view && m_view->boardId() == kBoard
        && QTest::qWaitFor([&] { return m_view->boardScene()->writingLayer()->canvas() != nullptr; }, 5000);
}

void TestBoardSync::init()
{
    // Each case in a room of its own: what the case before stored is not in its state.
    m_room.begin(kLocal);
    m_room.course.room = kRoom * 100 + ++m_case;
    m_room.course.hostUid = int(kLocal);
    m_student = m_room.addPuppet(kStudent, 6, QStringLiteral("Lin"));
    QVERIFY(m_student);
    QVERIFY(open());
}

void TestBoardSync::cleanup()
{
    zedur::hold_atomic_ids(m_room.frame(), false);
    m_view = nullptr;
    m_student = nullptr;
    m_room.end();
    BoardViewManager::getInstance()->clear();
}

QList<RoomRecord> TestBoardSync::graphsSince(int seq) const
{
    QList<RoomRecord> out;
    for (const RoomRecord &r : m_student->records("on_graph_data")) {
        if (r.seq > seq)
            out.append(r);
    }
    return out;
}

QList<int> TestBoardSync::reportedEvents() const
{
    QList<int> out;
    for (const TestService::Request &r : m_room.service().requests("/event/report"))
        out << QJsonDocument::fromJson(r.body).object().value("event_id").toInt();
    return out;
}

void TestBoardSync::wirePoint_data()
{
    QTest::addColumn<QPointF>("local");
    QTest::addColumn<QPoint>("wire");
    QTest::newRow("show marker") << QPointF(-1, -1) << QPoint(-1, -1);
    QTest::newRow("hide marker") << QPointF(-2, -2) << QPoint(-2, -2);
    QTest::newRow("x below 0 is scaled") << QPointF(-1, 5) << QPoint(-10, 50);
    QTest::newRow("middle") << QPointF(960, 540) << QPoint(9600, 5400);
    QTest::newRow("truncated") << QPointF(0.15, 0.15) << QPoint(1, 1);
}

void TestBoardSync::wirePoint()
{
    QFETCH(QPointF, local);
    QFETCH(QPoint, wire);
    QCOMPARE(toWirePoint(local), wire);
}

void TestBoardSync::objectKeys()
{
    QCOMPARE(BoardEventSender::objectKey(32767), 0x64007FFFu);
    QCOMPARE(BoardEventSender::objectKey(qint16(0x8000)), 0x64008000u);
    QCOMPARE(BoardEventSender::objectKey(-1), 0x6400FFFFu);
    quint16 w = 0;
    quint16 h = 0;
    toWireSize(QSizeF(192, 108), &w, &h);
    QCOMPARE(w, quint16(1920));
    QCOMPARE(h, quint16(1080));
}

void TestBoardSync::localDragReachesTheRoom()
{
    const int before = m_student->records().isEmpty() ? -1 : m_student->records().last().seq;
    QVERIFY(choose(2, BoardActionPen));
    // The second point goes onto the next page: both stay relative to the first one's page.
    BoardInput::drag(m_view, {QPoint(100, 100), QPoint(200, 150), QPoint(300, 500), QPoint(400, 1070)});
    QTRY_COMPARE(graphsSince(before).size(), 3);
    const QList<RoomRecord> got = graphsSince(before);
    for (const RoomRecord &r : got) {
        QCOMPARE(r.args.value(0), qint64(kLocal));
        QCOMPARE(r.data.size(), 30);
        QCOMPARE(int(r.data.at(0)), 11);
        QCOMPARE(int(r.data.at(4)), 4);
        QCOMPARE(qFromLittleEndian<qint16>(raw(r.data) + 2), kBoard);
        QCOMPARE(int(r.data.at(28)), 2); // width 4
    }
    QCOMPARE(qFromLittleEndian<qint32>(raw(got[0].data) + 12), 1000);
    QCOMPARE(qFromLittleEndian<qint32>(raw(got[0].data) + 16), 1000);
    QCOMPARE(qFromLittleEndian<qint32>(raw(got[1].data) + 24), 5000);
    QCOMPARE(m_view->eventHandler()->currentStroke().size(), 0); // closed with the release
}

void TestBoardSync::widthCodes_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("code");
    QTest::newRow("mouse 4") << 4 << 4.0 << 2;
    QTest::newRow("mouse 5") << 4 << 5.0 << 0;
    QTest::newRow("pen 3.3") << 1 << 3.3 << 41;
}

void TestBoardSync::widthCodes()
{
    QFETCH(int, flags);
    QFETCH(double, width);
    QFETCH(int, code);
    const int before = m_student->records().isEmpty() ? -1 : m_student->records().last().seq;
    BoardWritingData d;
    d.flags = flags;
    d.width = width;
    d.color = castToColor(2);
    d.unitId = 9;
    d.creatorId = kLocal;
    d.from = QPointF(10, 1090); // page 1
    d.to = QPointF(20, 2200);   // on page 2, sent relative to page 1
    m_view->eventHandler()->onWritingWrited(d);
    QVERIFY(m_student->waitFor("on_graph_data", [&](const RoomRecord &r) { return r.seq > before; }));
    const QByteArray got = graphsSince(before).first().data;
    QCOMPARE(int(quint8(got.at(28))), code);
    QCOMPARE(int(got.at(7)), 2);
    QCOMPARE(qFromLittleEndian<qint16>(raw(got) + 5), qint16(1));
    QCOMPARE(qFromLittleEndian<qint32>(raw(got) + 16), 100);
    QCOMPARE(qFromLittleEndian<qint32>(raw(got) + 28 - 4), 11200);
}

void TestBoardSync::localEraseAndPointer()
{
    int before = m_student->records().isEmpty() ? -1 : m_student->records().last().seq;
    QVERIFY(choose(6, BoardActionPointer));
    QTest::mouseMove(m_view->viewport(), QPoint(960, 540));
    BoardInput::mouse(m_view->viewport(), QEvent::MouseMove, QPoint(480, 270), Qt::NoButton, Qt::NoButton);
    QVERIFY(choose(1, BoardActionSelect));
    // The hide is the last pointer record sent.
    QTRY_VERIFY(graphsSince(before).size() >= 3
                && qFromLittleEndian<qint32>(raw(graphsSince(before).last().data) + 10) == -2);
    QList<RoomRecord> got = graphsSince(before);
    const QByteArray show = got.first().data;
    QCOMPARE(show.size(), 14);
    QCOMPARE(qFromLittleEndian<qint32>(raw(show) + 6), -1);
    const QByteArray hide = got.last().data;
    QCOMPARE(qFromLittleEndian<qint32>(raw(hide) + 10), -2);
    bool moved = false;
    for (const RoomRecord &r : got)
        moved |= qFromLittleEndian<qint32>(raw(r.data) + 6) == 4800 && qFromLittleEndian<qint32>(raw(r.data) + 10) == 2700;
    QVERIFY(moved);

    // A stroke of the pen, rubbed out with the eraser.
    QVERIFY(choose(2, BoardActionPen));
    BoardInput::drag(m_view, {QPoint(100, 700), QPoint(200, 700), QPoint(300, 700)});
    BoardWritingLayer *layer = m_view->boardScene()->writingLayer();
    QCOMPARE(layer->units().size(), 1);
    const quint64 stroke = layer->units().first()->uniqueId();
    QVERIFY(m_student->waitFor("on_graph_data", [&](const RoomRecord &r) {
        return r.seq > before && r.data.size() == 30 && qFromLittleEndian<qint32>(raw(r.data) + 8) == qint32(stroke >> 32);
    }));
    QVERIFY(m_student->settle());
    before = lastSeq(m_student);
    QVERIFY(choose(5, BoardActionEraser));
    BoardInput::drag(m_view, {QPoint(200, 650), QPoint(200, 700), QPoint(200, 750)});
    QTRY_VERIFY(!layer->unit(stroke));
    QVERIFY(m_student->waitFor("on_graph_data", [&](const RoomRecord &r) { return r.seq > before && r.data.size() == 12; }));
    QByteArray erase;
    for (const RoomRecord &r : graphsSince(before)) {
        if (r.data.size() == 12)
            erase = r.data;
    }
    QCOMPARE(int(erase.at(0)), 12);
    QCOMPARE(qFromLittleEndian<qint64>(raw(erase) + 4), qint64(stroke));
    QCOMPARE(qFromLittleEndian<qint16>(raw(erase) + 2), kBoard);
}

void TestBoardSync::remoteStrokesAndErase()
{
    BoardWritingLayer *layer = m_view->boardScene()->writingLayer();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(m_student->sendGraph(1, segment(kBoard, 1, {1000 + i * 1000, 1000}, {2000 + i * 1000, 1000})), 0);
    QCOMPARE(m_student->sendGraph(1, segment(kBoard, 2, {1000, 5000}, {3000, 5000}, 1)), 0);
    QCOMPARE(m_student->sendGraph(1, segment(kBoard + 1, 3, {1000, 5000}, {3000, 5000})), 0); // another board
    const quint64 first = (quint64(1) << 32) | kStudent;
    const quint64 second = (quint64(2) << 32) | kStudent;
    QTRY_VERIFY(layer->unit(second));
    QCOMPARE(layer->units().size(), 2);
    QCOMPARE(layer->unit(first)->lines().size(), 3);
    QCOMPARE(layer->unit(first)->lines().first(), QLineF(100, 100, 200, 100));
    BoardWritingIndicator *indicator = m_view->boardScene()->writingIndicator(int(kStudent));
    QVERIFY(indicator && indicator->isVisible());
    QCOMPARE(indicator->name(), QString("Lin"));
    // Received records are applied in slices: the other board's may come in a later one.
    QTRY_COMPARE(BoardViewManager::getInstance()->pendingPenCount(kBoard + 1), 1);

    QSignalSpy erased(m_view->boardScene(), &BoardScene::writingErased);
    uchar e[12] = {12, 1};
    qToLittleEndian<qint16>(kBoard, e + 2);
    qToLittleEndian<qint64>(qint64(first), e + 4);
    QCOMPARE(m_student->sendGraph(1, QByteArray(reinterpret_cast<const char *>(e), 12)), 0);
    QTRY_VERIFY(!layer->unit(first));
    QVERIFY(layer->unit(second));
    QCOMPARE(erased.count(), 0); // not sent back
}

void TestBoardSync::remotePointer()
{
    BoardScene *scene = m_view->boardScene();
    QCOMPARE(m_student->sendGraph(0, pointer(kBoard, {-1, -1})), 0);
    QTRY_VERIFY(scene->mouseIndicator()->isVisible());
    QCOMPARE(m_student->sendGraph(0, pointer(kBoard, {9600, 5400})), 0);
    QTRY_COMPARE(scene->mouseIndicator()->pos(), QPointF(960 - 16, 540 - 16));
    QCOMPARE(m_student->sendGraph(0, pointer(kBoard, {-2, -2})), 0);
    QTRY_VERIFY(!scene->mouseIndicator()->isVisible());
}

// The local user closes the class; the block of that many ids the room grants the same account
// on another visit is claimed there, as the classroom claims a grant; the launcher opens the
// class again and the window takes the room's state. The block's first id, 0 when a step failed.
quint32 TestBoardSync::rejoinAfterABlockOf(quint32 amount)
{
    int since = lastSeq(m_student);
    m_view = nullptr;
    classroomfixture::closeOpenWindow();
    if (!m_student->waitFor("on_del_user", [&](const RoomRecord &r) { return r.seq > since && r.user.uid == kLocal; }))
        return 0;
    // The closed window left no block behind.
    if (BoardGlobalData::getInstance()->hasIdRange())
        return 0;
    quint32 base = 0;
    {
        RoomPuppet visit(m_room.course.room, kLocal, 9, QStringLiteral("local"));
        if (!visit.join() || visit.requestIds(0, amount) != 0)
            return 0;
        const auto grant = visit.waitFor("on_atomic_id_notify");
        if (!grant || grant->args.value(0) != 0)
            return 0;
        base = quint32(grant->args.value(1));
        BoardTagSyncEvent tag;
        tag.object_id = qint16(quint16(base));
        tag.base = qint32(base);
        tag.limit = qint32(grant->args.value(2));
        tag.creator_id = int(kLocal);
        if (visit.kvSet(0x64000000u + base, ConvertSyncCmdToJson(&tag)) != 0 || !visit.settle())
            return 0;
        since = lastSeq(m_student);
        visit.leave();
    }
    if (!m_student->waitFor("on_del_user", [&](const RoomRecord &r) { return r.seq > since && r.user.uid == kLocal; }))
        return 0;
    return open() ? base : 0;
}

// The room's grants reach the board through the window: a spent block asks for the next, and a
// new shape asks for its z-order.
void TestBoardSync::grantedIdsAndZ()
{
    BoardGlobalData *data = BoardGlobalData::getInstance();
    // The one id of the last block is the block's own claim: nothing is left to give.
    const quint32 spent = rejoinAfterABlockOf(1);
    QVERIFY(spent > 0);
    QTRY_VERIFY(data->hasIdRange());
    int id = 0;
    QTRY_VERIFY((id = data->nextObjectId()) > 0);
    QVERIFY(quint32(id) > spent);
    QVERIFY(choose(4, BoardActionShape));
    BoardInput::drag(m_view, {QPoint(300, 300), QPoint(350, 330), QPoint(400, 360)});
    const QList<qint16> ids = m_view->eventHandler()->objectIds();
    QCOMPARE(ids.size(), 1);
    BoardStandardObject *shape = m_view->eventHandler()->object(ids.first());
    QVERIFY(shape);
    QTRY_VERIFY(shape->z() != -1);
}

// The user draws on when the block of ids runs out: the next block is asked for in time, each
// shape is stored under a key of its own, and none under id 0.
void TestBoardSync::drawingPastTheIdBlock()
{
    // The room's state leaves two ids of the local user's block: its claim takes the first.
    const quint32 base = rejoinAfterABlockOf(3);
    QVERIFY(base > 0);
    QTRY_VERIFY(BoardGlobalData::getInstance()->hasIdRange());
    const int since = lastSeq(m_student);
    QVERIFY(choose(4, BoardActionShape));
    constexpr int kShapes = 5;
    for (int i = 0; i < kShapes; ++i)
        BoardInput::drag(m_view, {QPoint(100 + 150 * i, 200), QPoint(150 + 150 * i, 260), QPoint(200 + 150 * i, 300)});
    const auto storedShapes = [&] {
        QSet<quint32> keys;
        for (const RoomRecord &r : m_student->records("on_kv_op_notify")) {
            if (r.seq <= since || r.args.value(0) != MultiSdk::kv_op_set)
                continue;
            const auto shape = std::dynamic_pointer_cast<BoardShapeSyncEvent>(ConvertJsonToSyncCmd(r.data));
            if (shape) {
                keys.insert(quint32(r.args.value(1)));
                if (shape->object_id == 0 || quint32(r.args.value(1)) == BoardEventSender::objectKey(0))
                    return QSet<quint32>{0};
            }
        }
        return keys;
    };
    QTRY_COMPARE(storedShapes().size(), kShapes);
    QVERIFY(!storedShapes().contains(0));
    QList<qint16> ids = m_view->eventHandler()->objectIds();
    QCOMPARE(ids.size(), kShapes);
    QVERIFY(!ids.contains(0));
    // The last two ids of the block went first.
    QVERIFY(ids.contains(qint16(base + 1)) && ids.contains(qint16(base + 2)));
}

// A shape redone while no id is left comes back at once, is stored once the next block gives it
// an id, and stays the one step of the undo stack.
void TestBoardSync::redoWithoutAnIdWaitsForOne()
{
    // The room's state leaves the local user one id; the next block is held on the way, as on a
    // slow link.
    QCOMPARE(zedur::hold_atomic_ids(m_room.frame(), true), 0);
    const quint32 base = rejoinAfterABlockOf(2);
    QVERIFY(base > 0);
    QTRY_VERIFY(BoardGlobalData::getInstance()->hasIdRange());
    QVERIFY(choose(4, BoardActionShape));
    BoardInput::drag(m_view, {QPoint(300, 300), QPoint(350, 330), QPoint(400, 360)});
    QUndoStack *stack = m_view->eventHandler()->undoStack();
    QCOMPARE(stack->count(), 1);
    QCOMPARE(m_view->eventHandler()->objectIds(), QList<qint16>{qint16(base + 1)}); // the block spent
    QTest::keyClick(m_view, Qt::Key_Z, Qt::ControlModifier); // the tool bar's undo, a moment later
    QTRY_VERIFY(m_view->eventHandler()->objectIds().isEmpty());
    QVERIFY(m_student->settle());
    const int since = m_student->records().isEmpty() ? -1 : m_student->records().last().seq;
    QTest::keyClick(m_view, Qt::Key_Y, Qt::ControlModifier);
    QTRY_COMPARE(stack->index(), 1); // redone by the tool bar's redo
    // The redone shape waits for an id: the room grants the held block.
    QVERIFY(zedur::hold_atomic_ids(m_room.frame(), false) >= 1);
    const auto storedShape = [&]() -> std::optional<RoomRecord> {
        for (const RoomRecord &r : m_student->records("on_kv_op_notify")) {
            if (r.seq > since && r.args.value(0) == MultiSdk::kv_op_set
                && std::dynamic_pointer_cast<BoardShapeSyncEvent>(ConvertJsonToSyncCmd(r.data)))
                return r;
        }
        return std::nullopt;
    };
    QTRY_VERIFY(storedShape());
    const RoomRecord stored = *storedShape();
    const auto shape = std::dynamic_pointer_cast<BoardShapeSyncEvent>(ConvertJsonToSyncCmd(stored.data));
    QVERIFY(shape->object_id != 0 && (quint32(quint16(shape->object_id)) > base + 1 || quint32(quint16(shape->object_id)) < base));
    QCOMPARE(quint32(stored.args.value(1)), BoardEventSender::objectKey(shape->object_id));
    QCOMPARE(m_view->eventHandler()->objectIds(), QList<qint16>{shape->object_id});
    // Still the one step: the redone command took the new id.
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->index(), 1);
    QTest::keyClick(m_view, Qt::Key_Z, Qt::ControlModifier); // the tool bar's undo, a moment later
    QTRY_VERIFY(m_view->eventHandler()->objectIds().isEmpty());
    QVERIFY(m_student->waitFor("on_kv_op_notify", [&](const RoomRecord &r) {
        return r.seq > stored.seq && r.args.value(0) == MultiSdk::kv_op_delete
            && quint32(r.args.value(1)) == BoardEventSender::objectKey(shape->object_id);
    }));
}

void TestBoardSync::undoAndRedoOfAStroke()
{
    BoardWritingLayer *layer = m_view->boardScene()->writingLayer();
    QVERIFY(choose(2, BoardActionPen));
    QVERIFY(!m_view->canUndo());
    int before = lastSeq(m_student);
    BoardInput::drag(m_view, {QPoint(100, 100), QPoint(200, 150), QPoint(300, 200)});
    QVERIFY(m_view->canUndo());
    const quint64 oldId = layer->units().first()->uniqueId();
    QTRY_COMPARE(graphsSince(before).size(), 2); // the stroke has reached the room
    before = lastSeq(m_student);
    m_view->requestUndo(true);
    QVERIFY(layer->units().isEmpty());
    QVERIFY(m_view->canRedo());
    QVERIFY(m_student->waitFor("on_graph_data", [&](const RoomRecord &r) { return r.seq > before; }));
    QByteArray erase = graphsSince(before).first().data;
    QCOMPARE(erase.size(), 12);
    QCOMPARE(qFromLittleEndian<qint64>(raw(erase) + 4), qint64(oldId));

    before = lastSeq(m_student);
    m_view->requestUndo(false);
    QCOMPARE(layer->units().size(), 1);
    const quint64 newId = layer->units().first()->uniqueId();
    QVERIFY(newId != oldId);
    QCOMPARE(layer->units().first()->lines().size(), 2);
    QVERIFY(m_student->waitFor("on_graph_data", [&](const RoomRecord &r) { return r.seq > before + 1; }));
    QTRY_COMPARE(graphsSince(before).size(), 2);
    const QList<RoomRecord> again = graphsSince(before);
    for (const RoomRecord &r : again)
        QCOMPARE(quint64(qFromLittleEndian<qint32>(raw(r.data) + 8)), newId >> 32);
    // Undone again, the stroke goes under its new id.
    before = lastSeq(m_student);
    // The keys are the tool bar's undo button's, which clicks itself a moment later.
    QTest::keyClick(m_view, Qt::Key_Z, Qt::ControlModifier);
    QTRY_VERIFY(layer->units().isEmpty());
    QVERIFY(m_student->waitFor("on_graph_data", [&](const RoomRecord &r) { return r.seq > before; }));
    QCOMPARE(qFromLittleEndian<qint64>(raw(graphsSince(before).first().data) + 4), qint64(newId));
}

void TestBoardSync::othersStrokeErasedWithoutUndo()
{
    BoardWritingLayer *layer = m_view->boardScene()->writingLayer();
    QCOMPARE(m_student->sendGraph(1, segment(kBoard, 31, {1000, 1000}, {2000, 1000})), 0);
    const quint64 id = (quint64(31) << 32) | kStudent;
    QTRY_VERIFY(layer->unit(id));
    const int before = lastSeq(m_student);
    LogCapture log;
    layer->unit(id)->remove();
    QVERIFY(m_student->waitFor("on_graph_data", [&](const RoomRecord &r) { return r.seq > before; }));
    QVERIFY(log.lines().join("\n").contains("itemid cmd is not found"));
    QCOMPARE(m_view->eventHandler()->undoStack()->count(), 0);
}

void TestBoardSync::movedStrokeUndoneInOneStep()
{
    BoardWritingLayer *layer = m_view->boardScene()->writingLayer();
    QVERIFY(choose(2, BoardActionPen));
    BoardInput::drag(m_view, {QPoint(100, 100), QPoint(200, 100), QPoint(300, 200)});
    const quint64 oldId = layer->units().first()->uniqueId();
    QVERIFY(choose(1, BoardActionSelect));
    BoardInput::drag(m_view, {QPoint(150, 100), QPoint(165, 120), QPoint(180, 140)});
    QCOMPARE(layer->units().size(), 1);
    QVERIFY(layer->units().first()->uniqueId() != oldId);
    QCOMPARE(m_view->eventHandler()->undoStack()->count(), 3); // the stroke, its erase, the new one
    m_view->requestUndo(true);
    QCOMPARE(m_view->eventHandler()->undoStack()->index(), 1);
    QCOMPARE(layer->units().size(), 1);
    QCOMPARE(layer->units().first()->lines().first().p1(), QPointF(100, 100)); // back in place
    m_view->requestUndo(false);
    QCOMPARE(m_view->eventHandler()->undoStack()->index(), 3);
    QCOMPARE(layer->units().first()->lines().first().p1(), QPointF(130, 140));
}

void TestBoardSync::pushAfterUndoDropsTheTail()
{
    QVERIFY(choose(2, BoardActionPen));
    for (int i = 0; i < 3; ++i)
        BoardInput::drag(m_view, {QPoint(100, 100 + i * 100), QPoint(300, 100 + i * 100)});
    QList<qint64> ids;
    for (BoardAbstractWritingUnit *unit : m_view->boardScene()->writingLayer()->units())
        ids << qint64(unit->uniqueId());
    std::sort(ids.begin(), ids.end());
    m_view->requestUndo(true);
    m_view->requestUndo(true);
    BoardInput::drag(m_view, {QPoint(500, 500), QPoint(700, 500)});
    BoardEventHandler *handler = m_view->eventHandler();
    QCOMPARE(handler->undoStack()->count(), 2);
    QVERIFY(handler->command(PUndoWbCmd::ItemId(ids[0], PUndoWbCmd::Stroke, true)));
    // The two undone strokes left the document with the commands that held them.
    QVERIFY(!handler->command(PUndoWbCmd::ItemId(ids[1], PUndoWbCmd::Stroke, true)));
    QVERIFY(!handler->command(PUndoWbCmd::ItemId(ids[2], PUndoWbCmd::Stroke, true)));
}

void TestBoardSync::emptyBoardFile()
{
    const QString folder = qEnvironmentVariable("TAVRIN_TESTDATA_DIR", QDir::currentPath() + "/testdata");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/empty.bs";
    QCOMPARE(m_view->saveDataToFile(path), 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().toHex(), QByteArray("0000000100000010c4ca4238a0b923820dcc509a6f75849b"));
    QCOMPARE(m_view->saveDataToFile(folder), -2); // a folder cannot be written
    QCOMPARE(m_view->loadDataFromFile(folder + "/missing.bs", false), -1);
}

void TestBoardSync::boardFileRoundTrip()
{
    QTemporaryDir dir;
    BoardWritingLayer *layer = m_view->boardScene()->writingLayer();
    QVERIFY(choose(2, BoardActionPen));
    BoardInput::drag(m_view, {QPoint(100, 100), QPoint(200, 150), QPoint(300, 200)});
    BoardInput::drag(m_view, {QPoint(100, 900), QPoint(200, 1000)});
    BoardInput::drag(m_view, {QPoint(500, 500), QPoint(600, 500)});
    // The third stroke is erased again: not part of the document.
    QList<BoardAbstractWritingUnit *> units = layer->units();
    std::sort(units.begin(), units.end(), [](auto *a, auto *b) { return a->uniqueId() < b->uniqueId(); });
    const qint64 erasedId = qint64(units.last()->uniqueId());
    const int drawn = lastSeq(m_student);
    units.last()->remove();
    // Its erase has reached the room before the records of the loads are counted.
    QVERIFY(m_student->waitFor("on_graph_data", [&](const RoomRecord &r) {
        return r.seq > drawn && r.data.size() == 12 && qFromLittleEndian<qint64>(raw(r.data) + 4) == erasedId;
    }));
    const QString path = dir.filePath("board.bs");
    QCOMPARE(m_view->saveDataToFile(path), 10000); // the lowest point: y 1000 of page 0
    const QList<quint64> before = [&] {
        QList<quint64> ids;
        for (auto *u : layer->units())
            ids << u->uniqueId();
        return ids;
    }();
    QCOMPARE(before.size(), 2);

    int seq = lastSeq(m_student);
    const int reportsBefore = reportedEvents().count(10044);
    QCOMPARE(m_view->loadDataFromFile(path, true), 10000);
    // A load shared with the room is reported to the service.
    QTRY_COMPARE(reportedEvents().count(10044), reportsBefore + 1);
    QCOMPARE(layer->units().size(), 2);
    for (auto *u : layer->units()) {
        QVERIFY(!before.contains(u->uniqueId())); // new unit ids
        QVERIFY(u->isVisible());
    }
    QCOMPARE(m_view->eventHandler()->undoStack()->count(), 2);
    // The room saw the old strokes erased and the loaded ones sent (pointer records of the
    // drags may come between them: only erases and segments are counted).
    const auto countSince = [&](int from, bool erase) {
        int n = 0;
        for (const RoomRecord &r : graphsSince(from))
            n += (erase ? r.data.size() == 12 : r.data.size() >= 30) ? 1 : 0;
        return n;
    };
    QTRY_COMPARE(countSince(seq, true), 2);
    QTRY_COMPARE(countSince(seq, false), 3);

    // Without sync the room hears only the erases of the old content.
    seq = lastSeq(m_student);
    QCOMPARE(m_view->loadDataFromFile(path, false), 10000);
    QTRY_COMPARE(countSince(seq, true), 2);
    QCOMPARE(countSince(seq, false), 0);
    QCOMPARE(layer->units().size(), 2);
    QVERIFY(m_view->canUndo());
    QCOMPARE(reportedEvents().count(10044), reportsBefore + 1); // a local load is not reported
}

void TestBoardSync::damagedBoardFiles_data()
{
    QTest::addColumn<QByteArray>("tail");    // what follows a correct header
    QTest::addColumn<bool>("badDigest");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("strokes");
    QByteArray one;
    QDataStream s(&one, QIODevice::WriteOnly);
    s << qint32(0) << qint32(1) << qint8(11) << qint8(2) << qint16(0) << qint8(1) << qint16(0) << qint8(2) << qint32(4)
      << qint32(1000) << qint32(2000) << qint32(3000) << qint32(4000) << qint8(2) << qint8(0);
    QTest::newRow("wrong digest") << one << true << -1 << 1;
    QTest::newRow("cut in the second record") << (one + one.left(20)) << false << 4000 << 1;
    QByteArray huge;
    QDataStream h(&huge, QIODevice::WriteOnly);
    h << qint32(0) << qint32(0x7fffffff);
    QTest::newRow("huge count") << (one + huge) << false << 4000 << 1;
    QByteArray unknown;
    QDataStream u(&unknown, QIODevice::WriteOnly);
    u << qint32(9);
    QTest::newRow("unknown kind ends the load") << (one + unknown + one) << false << 4000 << 1;
}

void TestBoardSync::damagedBoardFiles()
{
    QFETCH(QByteArray, tail);
    QFETCH(bool, badDigest);
    QFETCH(int, result);
    QFETCH(int, strokes);
    // One stroke on the board before the load.
    QVERIFY(choose(2, BoardActionPen));
    BoardInput::drag(m_view, {QPoint(100, 100), QPoint(200, 150)});
    BoardWritingLayer *layer = m_view->boardScene()->writingLayer();
    const quint64 drawn = layer->units().first()->uniqueId();
    QTemporaryDir dir;
    QFile file(dir.filePath("damaged.bs"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out << qint32(1) << (badDigest ? QByteArray(16, 'x') : QByteArray::fromHex("c4ca4238a0b923820dcc509a6f75849b"));
    file.write(header + tail);
    file.close();
    QCOMPARE(m_view->loadDataFromFile(file.fileName(), false), result);
    QCOMPARE(layer->units().size(), strokes);
    QCOMPARE(layer->unit(drawn) != nullptr, badDigest); // a file that is not one leaves the board
}

QTEST_MAIN(TestBoardSync)
#include "tst_boardsync.moc"
