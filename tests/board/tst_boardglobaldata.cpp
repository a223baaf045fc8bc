// Board-wide state: tool settings, id counters and the id block, the pending z-order queue, roles
// read from the room, the AI label list, the folder name helper, the mouse clamp and the pen
// image cache.
#include "boardcolor.h"
#include "boardconstants.h"
#include "boardglobaldata.h"
#include "boardlayer.h"
#include "boardtestsupport.h"
#include "classroomfixture.h"
#include "logcapture.h"

#include <QCoreApplication>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QScrollBar>
#include <QtTest>

using namespace KX;
using BoardTest::TestObject;

namespace {
constexpr quint32 kRoom = 7301;
constexpr quint32 kIdRoom = 7304; // a room of its own: its id counter starts afresh
constexpr quint32 kLocal = 1001;
constexpr quint32 kTeacher = 2002;
constexpr quint32 kStudent = 2003;

// The list is read from beside the program. The tests write it there themselves, and cleanup()
// removes it so that the next case starts without one.
QString aiPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/AI.txt"); }
} // namespace

class TestBoardGlobalData : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void unitCounter();
    void idBlocksFromTheRoom();
    void settersSignalOnlyOnChange_data();
    void settersSignalOnlyOnChange();
    void roleDefaults();
    void pendingZInQueueOrder();
    void rolesFromTheRoom();
    void aiListFromFile();
    void aiListMissingFile();
    void safeFolderName_data();
    void safeFolderName();
    void mouseClamp();
    void penImageSizes();
    void cursors();

private:
    classroomfixture::Classroom m_room;
};

void TestBoardGlobalData::initTestCase() { QVERIFY(m_room.start()); }

// The cases without a class start from fresh settings; a class resets them when its window opens.
void TestBoardGlobalData::init() { BoardGlobalData::getInstance()->reset(); }

void TestBoardGlobalData::cleanup()
{
    // A failing check leaves a test at once, possibly while id answers are still held. The hold is
    // therefore lifted here, before the room ends, whether or not a test used it.
    zedur::hold_atomic_ids(m_room.frame(), false);
    m_room.end();
    QFile::remove(aiPath());
}

void TestBoardGlobalData::unitCounter()
{
    BoardGlobalData *data = BoardGlobalData::getInstance();
    QCOMPARE(data->nextUnitId(), 1);
    QCOMPARE(data->nextUnitId(), 2);
    QCOMPARE(data->nextUnitId(), 3);
    data->setCurrentUnitId(9);
    // The value set is the last id used, so the next one is 10 and not 9.
    QCOMPARE(data->nextUnitId(), 10);
    data->reset();
    QCOMPARE(data->nextUnitId(), 1);
}

// The teacher's class asks the room for its block of object ids on joining; the next block is
// asked for once, while a few ids are left, and waits until the current one is spent; a spent
// block without a next one gives 0 until the room's answer comes. Another participant takes ids
// in between, so each block starts where the room's counter stood.
void TestBoardGlobalData::idBlocksFromTheRoom()
{
    BoardGlobalData *data = BoardGlobalData::getInstance();
    m_room.begin(kLocal);
    m_room.course.room = kIdRoom;
    // The local user is the host here, the one whose class asks for the block of ids.
    m_room.course.hostUid = int(kLocal);
    RoomPuppet *student = m_room.addPuppet(kStudent, 6, QStringLiteral("student"));
    QVERIFY(student);
    // Using up 99 ids makes the class's first block start at 100, so the test would notice ids
    // that simply began at 1.
    QCOMPARE(student->requestIds(MultiSdk::atomic_board_object_ids, 99), 0); // ids 1 ... 99
    QVERIFY(student->waitFor("on_atomic_id_notify"));
    ZoneFrameWrapper *wrapper = ZoneFrameWrapper::instance();
    GuiSpy granted(wrapper, &ZoneFrameWrapper::signal_on_atomic_id_notify);
    // Searches the answers recorded so far and those still arriving, so a grant that came before
    // the call is found as well.
    const auto grantedFrom = [&granted](uint base) {
        return QTest::qWaitFor([&] {
            for (const QVariantList &call : granted) {
                if (call.value(0).toUInt() == MultiSdk::atomic_board_object_ids && call.value(1).toUInt() == base)
                    return true;
            }
            return false;
        });
    };
    LogCapture log;
    // Each request for a block leaves one log line with its amount, so the number of such lines is
    // the number of requests.
    const auto asked = [&log] { return log.lines().filter(QStringLiteral("TEST_WB:amount=10000")).size(); };

    // The first block is held on its way, as on a slow link.
    QCOMPARE(zedur::hold_atomic_ids(m_room.frame(), true), 0);
    QVERIFY(m_room.openLive(9));
    QTRY_COMPARE(asked(), 1);
    QVERIFY(!data->hasIdRange());
    // 0 stands for "no id yet". Callers have to wait for objectIdsAvailable and ask again.
    QCOMPARE(data->nextObjectId(), 0);
    QSignalSpy available(data, &BoardGlobalData::objectIdsAvailable);
    QVERIFY(zedur::hold_atomic_ids(m_room.frame(), false) >= 1);
    QTRY_COMPARE(available.count(), 1);
    QVERIFY(data->hasIdRange());
    // The block's first number, 100, is not handed out: a block of 10000 gives 9999 usable ids,
    // 101 to 10099.
    QCOMPARE(data->nextObjectId(), 101); // the block 100 ... 10099
    QCOMPARE(data->nextObjectId(), 102);
    QCOMPARE(asked(), 1);

    // The student's 50 ids push the next block to 10150, so the change of block shows as a gap.
    QCOMPARE(student->requestIds(MultiSdk::atomic_board_object_ids, 50), 0); // 10100 ... 10149
    QVERIFY(student->waitFor("on_atomic_id_notify", [](const RoomRecord &r) { return r.args.value(1) == 10100; }));
    // The id whose handing out triggers the request for the next block.
    const int asking = 10099 - BoardGlobalData::kIdsLeftWhenAsking;
    int id = 102;
    // Each call in the condition uses up an id. The loop stops at the target or at the first
    // number out of sequence, and the check after it tells which of the two happened.
    while (id < asking - 1 && data->nextObjectId() == id + 1)
        ++id;
    QCOMPARE(id, asking - 1);
    QCOMPARE(asked(), 1);
    QCOMPARE(data->nextObjectId(), asking);
    // The request goes out during the call that hands out this id, so the log has it without
    // waiting.
    QCOMPARE(asked(), 2);
    QVERIFY(grantedFrom(10150));
    QCOMPARE(available.count(), 1); // kept for when this block is spent
    // The next block has already been granted, yet the current one is used to its end first.
    for (id = asking + 1; id <= 10099; ++id)
        QCOMPARE(data->nextObjectId(), id);
    // From 10099 straight to 10151: the student holds 10100 to 10149, and 10150 is the new block's
    // own first number. No further request is made.
    QCOMPARE(data->nextObjectId(), 10151);
    QCOMPARE(asked(), 2);

    // The next answer is held: the block runs out without one.
    QCOMPARE(zedur::hold_atomic_ids(m_room.frame(), true), 0);
    id = 10151;
    // The block from 10150 holds 10000 numbers and so ends at 20149.
    while (id < 20149 && data->nextObjectId() == id + 1)
        ++id;
    QCOMPARE(id, 20149);
    QCOMPARE(asked(), 3);
    // Asking again with a spent block gives 0 each time and sends no second request while one is
    // under way.
    QCOMPARE(data->nextObjectId(), 0);
    QCOMPARE(data->nextObjectId(), 0);
    QCOMPARE(asked(), 3);
    QVERIFY(zedur::hold_atomic_ids(m_room.frame(), false) >= 1);
    // The signal came for the first block and comes now after running dry, but not for the block
    // that arrived while ids were left.
    QTRY_COMPARE(available.count(), 2);
    QCOMPARE(data->nextObjectId(), 20151);
}

void TestBoardGlobalData::settersSignalOnlyOnChange_data()
{
    QTest::addColumn<QString>("setter");
    QTest::addColumn<QVariant>("same");
    QTest::addColumn<QVariant>("other");
    // The "same" value of each row is what reset() leaves behind, since init() resets the settings
    // before each row. A changed default would break these rows.
    QTest::newRow("writing width") << QStringLiteral("writingWidth") << QVariant(4) << QVariant(6);
    QTest::newRow("writing color") << QStringLiteral("writingColor") << QVariant(castToColor(2))
                                   << QVariant(castToColor(1));
    QTest::newRow("text color") << QStringLiteral("textColor") << QVariant(castToColor(2))
                                << QVariant(QColor(Qt::red));
}

void TestBoardGlobalData::settersSignalOnlyOnChange()
{
    QFETCH(QString, setter);
    QFETCH(QVariant, same);
    QFETCH(QVariant, other);
    BoardGlobalData *data = BoardGlobalData::getInstance();
    std::function<void(const QVariant &)> set;
    // The signal to watch is known only once the row is read, so the spy is created in the
    // matching branch.
    std::unique_ptr<QSignalSpy> spy;
    if (setter == QLatin1String("writingWidth")) {
        set = [data](const QVariant &v) { data->setWritingWidth(v.toInt()); };
        spy.reset(new QSignalSpy(data, &BoardGlobalData::writingWidthChanged));
    } else if (setter == QLatin1String("writingColor")) {
        set = [data](const QVariant &v) { data->setWritingColor(v.value<QColor>()); };
        spy.reset(new QSignalSpy(data, &BoardGlobalData::writingColorChanged));
    } else {
        set = [data](const QVariant &v) { data->setTextColor(v.value<QColor>()); };
        spy.reset(new QSignalSpy(data, &BoardGlobalData::textColorChanged));
    }
    set(same);
    QCOMPARE(spy->count(), 0);
    set(other);
    QCOMPARE(spy->count(), 1);
    set(other);
    QCOMPARE(spy->count(), 1);
}

void TestBoardGlobalData::roleDefaults()
{
    BoardGlobalData *data = BoardGlobalData::getInstance();
    QSignalSpy width(data, &BoardGlobalData::writingWidthChanged);
    QSignalSpy color(data, &BoardGlobalData::writingColorChanged);
    QCOMPARE(data->writingColor(), QColor(QStringLiteral("#3381FF")));
    data->setTextSize(20);
    data->setWritingWidth(8);
    // Drops the signal caused by setWritingWidth(8), so that the count at the end covers
    // applyRoleDefaults() alone.
    width.clear();
    data->applyRoleDefaults(true);
    QCOMPARE(data->textSize(), 50);
    QCOMPARE(data->writingWidth(), 4);
    QCOMPARE(data->writingColor(), castToColor(1));
    QCOMPARE(data->textColor(), castToColor(1));
    data->applyRoleDefaults(false);
    QCOMPARE(data->writingColor(), castToColor(2));
    // The width went from 8 to 4 and the colour from code 2 to 1 and back, all without a signal:
    // whoever shows these values must read them again after applyRoleDefaults().
    QCOMPARE(width.count(), 0);
    QCOMPARE(color.count(), 0);
}

// Objects waiting for their z value are served in the order they were added, one for each call.
void TestBoardGlobalData::pendingZInQueueOrder()
{
    BoardGlobalData *data = BoardGlobalData::getInstance();
    QGraphicsScene scene;
    BoardLayer layer(true, &scene);
    auto *first = new TestObject(&layer);
    auto *gone = new TestObject(&layer);
    auto *deleted = new TestObject(&layer);
    auto *second = new TestObject(&layer);
    QSignalSpy firstModified(first, &BoardStandardObject::modified);
    QSignalSpy secondModified(second, &BoardStandardObject::modified);
    data->addPendingZObject(first);
    data->addPendingZObject(gone);
    data->addPendingZObject(deleted);
    data->addPendingZObject(second);
    gone->destroy();
    delete deleted; // without destroy(): it must not stay queued either
    // Of the four queued objects, both the destroyed and the deleted one have left the queue. A
    // deleted object still in it would be a dangling pointer at the next update.
    QCOMPARE(data->pendingZObjectCount(), 2);

    LogCapture log;
    data->updatePendingZObject(40);
    data->updatePendingZObject(41);
    QCOMPARE(first->z(), 40);
    // The value goes both to the board's own z() and to the graphics item, whose zValue() decides
    // the drawing order.
    QCOMPARE(first->zValue(), 40.0);
    QCOMPARE(second->z(), 41);
    QCOMPARE(firstModified.count(), 1);
    QCOMPARE(secondModified.count(), 1);
    // The queue is empty now, so 42 reaches no object and leaves one log line.
    data->updatePendingZObject(42);
    QCOMPARE(second->z(), 41);
    QCOMPARE(log.lines().filter(QStringLiteral("z=42")).size(), 1);
}

void TestBoardGlobalData::rolesFromTheRoom()
{
    m_room.begin(kLocal);
    m_room.course.room = kRoom;
    m_room.course.hostUid = int(kTeacher);
    RoomPuppet *teacher = m_room.addPuppet(kTeacher, 9, QStringLiteral("Teacher Wang"));
    QVERIFY(teacher);
    QVERIFY(m_room.addPuppet(kStudent, 6, QStringLiteral("student")));
    QVERIFY(m_room.openLive(6));
    BoardGlobalData *data = BoardGlobalData::getInstance();
    QCOMPARE(data->getUserId(), int(kLocal));
    QVERIFY(data->isLocalUser(int(kLocal)));
    QVERIFY(!data->isTeacher(-1));
    // The local user has joined with role 6, the same as the student, while the teacher has role
    // 9.
    QVERIFY(!data->isTeacher(int(kLocal)));
    QVERIFY(data->isTeacher(int(kTeacher)));
    QVERIFY(!data->isTeacher(int(kStudent)));
    QVERIFY(!data->isTeacher(4040)); // not in the room
    QCOMPARE(data->getUserName(int(kTeacher)), QStringLiteral("Teacher Wang"));
    // A user who is not in the room gives an empty name, not an error.
    QCOMPARE(data->getUserName(4040), QString());
    // A student may touch only what it made.
    QVERIFY(data->isLocalTeacherOrSelf(int(kLocal)));
    QVERIFY(!data->isLocalTeacherOrSelf(int(kTeacher)));

    QVERIFY(!data->isUserAuthorized(int(kStudent)));
    QCOMPARE(teacher->setState(MultiSdk::op_set_user_bits, kStudent, MultiSdk::auth), 0);
    // The teacher's change travels through the room, so the new right shows up only after a while
    // and has to be waited for.
    QTRY_VERIFY(data->isUserAuthorized(int(kStudent)));
}

void TestBoardGlobalData::aiListFromFile()
{
    QFile file(aiPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("circle\n\n  line  \n");
    file.close();
    BoardGlobalData *data = BoardGlobalData::getInstance();
    // Nothing is read until getAIList() is called, so the list counts as missing even though the
    // file exists.
    QVERIFY(!data->hasAIList());
    // Lines are trimmed and empty ones kept, while the final line break adds no entry: the text
    // gives "circle", "" and "line".
    QCOMPARE(data->getAIList(), QStringList({QStringLiteral("circle"), QString(), QStringLiteral("line")}));
    QVERIFY(data->hasAIList());
    // Until a choice is made, the first entry of the list is the choice.
    QCOMPARE(data->getAIChoice(), QStringLiteral("circle"));
    data->setAIChoice(QStringLiteral("line"));
    QCOMPARE(data->getAIChoice(), QStringLiteral("line"));
}

void TestBoardGlobalData::aiListMissingFile()
{
    BoardGlobalData *data = BoardGlobalData::getInstance();
    // cleanup() removes the file after each case and init() resets the data, so nothing is left
    // over from the previous test.
    QVERIFY(data->getAIList().isEmpty());
    QVERIFY(!data->hasAIList());
    // Every call tries the file again while the list is empty.
    QFile file(aiPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("star");
    file.close();
    QCOMPARE(data->getAIList(), QStringList{QStringLiteral("star")});
}

void TestBoardGlobalData::safeFolderName_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("circle") << QStringLiteral("circle");
    // Only the slash is replaced here. Dots stay when there is more to the name, since ".._x" is
    // an ordinary folder name.
    QTest::newRow("parent then x") << QStringLiteral("../x") << QStringLiteral(".._x");
    QTest::newRow("two parts") << QStringLiteral("a/b") << QStringLiteral("a_b");
    QTest::newRow("backslash") << QStringLiteral("a\\b") << QStringLiteral("a_b");
    QTest::newRow("dot") << QStringLiteral(".") << QStringLiteral("_");
    // A name made of dots alone would mean the folder itself or its parent, so each dot is
    // replaced: ".." becomes "__".
    QTest::newRow("dot dot") << QStringLiteral("..") << QStringLiteral("__");
    QTest::newRow("control") << QStringLiteral("a\tb\nc") << QStringLiteral("a_b_c");
    QTest::newRow("absolute") << QStringLiteral("/etc") << QStringLiteral("_etc");
    // An empty label still gets a name; otherwise its snapshots would land in the base folder
    // itself.
    QTest::newRow("empty") << QString() << QStringLiteral("_");
}

void TestBoardGlobalData::safeFolderName()
{
    QFETCH(QString, label);
    QFETCH(QString, name);
    QCOMPARE(KX::safeFolderName(label), name);
    // The snapshot folder is always one level inside the base folder.
    const QString base = QDir::cleanPath(BoardConstants::strokeSnapshotBaseFolder());
    const QString folder = QDir::cleanPath(BoardConstants::strokeSnapshotFolder(label));
    QCOMPARE(QFileInfo(folder).dir().path(), base);
}

void TestBoardGlobalData::mouseClamp()
{
    QGraphicsScene scene(0, 0, 2000, 2000);
    QGraphicsView view(&scene);
    view.resize(400, 300);
    view.show();
    // The scroll ranges follow from the laid out window, so the view has to be on screen before
    // the bars are set.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.horizontalScrollBar()->setValue(0);
    view.verticalScrollBar()->setValue(200);
    // The expected points below hold only for this scroll position, so it is confirmed first.
    QCOMPARE(view.verticalScrollBar()->value(), 200);
    QCOMPARE(view.horizontalScrollBar()->value(), 0);

    QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseMove);
    // The event's widget leads to the view whose visible area sets the limits.
    event.setWidget(view.viewport());
    event.setScenePos(QPointF(-5, 250));
    event.setLastScenePos(QPointF(500, 100));
    clampSceneMouseEvent(&event);
    // x goes from -5 up to the margin of 10, while y = 250 lies within the visible part and stays.
    QCOMPARE(event.scenePos(), QPointF(10, 250));
    // Visible area (0, 200) 400 x 300 less 10 on each side.
    QCOMPARE(event.lastScenePos(), QPointF(390, 210));

    QGraphicsSceneMouseEvent lone(QEvent::GraphicsSceneMouseMove);
    lone.setScenePos(QPointF(-5, 250));
    clampSceneMouseEvent(&lone);
    // Without a widget there is no visible area to clamp to, and the position becomes the origin,
    // even y, which was fine before.
    QCOMPARE(lone.scenePos(), QPointF(0, 0));
}

void TestBoardGlobalData::penImageSizes()
{
    BoardPenImageCache *cache = BoardPenImageCache::getInstance();
    QCOMPARE(QPixmap(BoardPenImageCache::resourcePath(2)).size(), QSize(64, 64));
    // The picture is 64 by 64, but an empty size gives 32 by 32, the same as leaving the size out.
    QCOMPARE(cache->getPixmap(2, QSize()).size(), QSize(32, 32));
    QCOMPARE(cache->getPixmap(2, QSize(20, 20)).size(), QSize(20, 20));
    // Asked again after the 20 by 20 request, which must not have replaced the picture of the
    // usual size.
    QCOMPARE(cache->getPixmap(2).size(), QSize(32, 32));
    for (int key = 10; key <= 17; ++key)
        QVERIFY2(!cache->getPixmap(key).isNull(), qPrintable(BoardPenImageCache::resourcePath(key)));
    // A key without a picture gives a null pixmap even when a size is asked for.
    QVERIFY(cache->getPixmap(99, QSize(20, 20)).isNull());
}

void TestBoardGlobalData::cursors()
{
    BoardPenImageCache *cache = BoardPenImageCache::getInstance();
    // The cache is shared by the whole program, so this has to be the first request for cursor 1
    // in the run; an earlier one would have fixed another hot spot.
    const QCursor eraser = cache->getCursor(1, QPoint(0, 16));
    QCOMPARE(eraser.pixmap().size(), QSize(32, 32));
    QCOMPARE(eraser.hotSpot(), QPoint(0, 16));
    // Cached by key: a later hot spot does not change it.
    QCOMPARE(cache->getCursor(1, QPoint(5, 5)).hotSpot(), QPoint(0, 16));
    QVERIFY(cache->getCursor(99, QPoint()).pixmap().isNull());
}

QTEST_MAIN(TestBoardGlobalData)
#include "tst_boardglobaldata.moc"
