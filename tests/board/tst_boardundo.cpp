// The undo commands on their own: when they call back, with what, and the stroke's record.
#include "pundowbcmd.h"

#include <QBuffer>
#include <QDataStream>
#include <QUndoStack>
#include <QtEndian>
#include <QtTest>

#include <memory>

// Lets the shared pointer be stored in a QVariant, which the "cmd" column of objectRecords_data()
// and its QFETCH need.
Q_DECLARE_METATYPE(std::shared_ptr<PUndoWbCmd>)

namespace {
// Records what a command asks for. The erase bytes are kept by value, a null pointer becoming an
// empty array, and for an add just the number of segments is kept. A newUnit other than 0 is
// handed back through the unitId reference, as if the stroke had returned under a new id.
struct Calls : PUndoWbCmd::CallbackObj
{
    void doDeleteObj(const KX::BoardSyncEvent *, const QByteArray *erase) override
    {
        deletes << (erase ? *erase : QByteArray());
    }
    void doAddObj(const KX::BoardSyncEvent *, const QList<QByteArray> &segments, const PUndoWbCmd::ItemId &,
                  qint64 &unitId) override
    {
        adds << segments.size();
        if (newUnit)
            unitId = newUnit;
    }
    QList<QByteArray> deletes;
    QList<int> adds;
    qint64 newUnit = 0;
};

// Builds a 30-byte stroke segment, little-endian throughout: type 11 and version 2, the board at
// offset 2, the page at 5, the unit id at 8 and the two y values at 16 and 24. Bytes not written
// stay zero. The page sits at an odd offset, which qToLittleEndian() can write because it needs no
// alignment.
QByteArray segment(qint16 board, int page, int y1, int y2)
{
    uchar d[30] = {11, 2};
    qToLittleEndian<qint16>(board, d + 2);
    qToLittleEndian<qint16>(qint16(page), d + 5);
    qToLittleEndian<qint32>(5, d + 8);
    qToLittleEndian<qint32>(y1, d + 16);
    qToLittleEndian<qint32>(y2, d + 24);
    return QByteArray(reinterpret_cast<const char *>(d), 30);
}
} // namespace

class TestBoardUndo : public QObject
{
    Q_OBJECT
private slots:
    void itemIds();
    void pushCallsNothingUntilStarted();
    void deleteCounterpartReverses();
    void newUnitIdIsFollowed();
    void emptyStrokeRecord();
    void strokeRecordAndLowestPoint();
    void objectRecords_data();
    void objectRecords();
    void objectCommandFollowsItsRecord();
};

void TestBoardUndo::itemIds()
{
    const PUndoWbCmd::ItemId stroke(5, 1200, PUndoWbCmd::Stroke, true);
    // The unit id fills the upper 32 bits and the user id the lower ones, so 5 and 1200 give
    // 21474837680.
    QCOMPARE(stroke.uniqueId, (qint64(5) << 32) | 1200);
    const PUndoWbCmd::ItemId object(-3, PUndoWbCmd::Object, true);
    QCOMPARE(object.unitId, 0);
    // For the same id an add sorts before a delete. Both directions are checked, because a key
    // that is less than its counterpart both ways would break an ordered container.
    QVERIFY(PUndoWbCmd::ItemId(7, PUndoWbCmd::Object, true) < PUndoWbCmd::ItemId(7, PUndoWbCmd::Object, false));
    QVERIFY(!(PUndoWbCmd::ItemId(7, PUndoWbCmd::Object, false) < PUndoWbCmd::ItemId(7, PUndoWbCmd::Object, true)));
    // The id decides before the type does: -3 comes before -2 although the stroke type, 0, is the
    // lower one.
    QVERIFY(object < PUndoWbCmd::ItemId(-2, PUndoWbCmd::Stroke, true));
    QCOMPARE(stroke.toString(), QString("unitId=5,userId=1200,uniqueId=%1,type=0,isAdd=true").arg(stroke.uniqueId));
}

void TestBoardUndo::pushCallsNothingUntilStarted()
{
    Calls calls;
    QUndoStack stack;
    auto *cmd = new PUndoWbPenCmd(false, 5, 1200, {segment(7, 0, 10, 20)}, &calls);
    // QUndoStack::push() calls redo() at once. A command that has not been started must let that
    // call pass, or the stroke would be added a second time. The stack owns the command from here
    // on.
    stack.push(cmd);
    QVERIFY(calls.adds.isEmpty() && calls.deletes.isEmpty());
    cmd->setStarted();
    stack.undo();
    QCOMPARE(calls.deletes.size(), 1);
    const QByteArray erase = calls.deletes.first();
    // The erase record is 12 bytes: the type 12, the version, the board at offset 2 and the 64-bit
    // unique id at offset 4.
    QCOMPARE(erase.size(), 12);
    QCOMPARE(int(erase.at(0)), 12);
    QCOMPARE(int(erase.at(1)), 2); // the first segment's version
    QCOMPARE(qFromLittleEndian<qint16>(reinterpret_cast<const uchar *>(erase.constData()) + 2), qint16(7));
    QCOMPARE(qFromLittleEndian<qint64>(reinterpret_cast<const uchar *>(erase.constData()) + 4), cmd->getItemId().uniqueId);
    stack.redo();
    QCOMPARE(calls.adds, QList<int>{1});
}

void TestBoardUndo::deleteCounterpartReverses()
{
    Calls calls;
    PUndoWbPenCmd add(false, 5, 1200, {segment(7, 0, 10, 20)}, &calls);
    // clone(false) makes the command that deletes the same stroke, so redo() and undo() swap their
    // callbacks. The clone must be started on its own before it calls anything.
    std::unique_ptr<PUndoWbCmd> remove(add.clone(false));
    QVERIFY(!remove->getItemId().isAdd);
    remove->setStarted();
    remove->redo();
    QCOMPARE(calls.deletes.size(), 1);
    remove->undo();
    QCOMPARE(calls.adds.size(), 1);
}

void TestBoardUndo::newUnitIdIsFollowed()
{
    Calls calls;
    calls.newUnit = 9;
    PUndoWbPenCmd cmd(false, 5, 1200, {segment(7, 0, 10, 20)}, &calls);
    cmd.setStarted();
    // The callback returns unit 9, and the command takes it over: the unique id becomes (9 << 32)
    // + 1200 = 38654706864 and the erase record is rebuilt with it. Otherwise the next undo would
    // erase an id that is no longer on the board.
    cmd.redo();
    QCOMPARE(cmd.getItemId().unitId, 9);
    QCOMPARE(cmd.getItemId().uniqueId, (qint64(9) << 32) | 1200);
    QVERIFY(cmd.getItemId().isAdd);
    const QByteArray *erase = cmd.getDelGraphEvent();
    QCOMPARE(qFromLittleEndian<qint64>(reinterpret_cast<const uchar *>(erase->constData()) + 4), (qint64(9) << 32) | 1200);

    // A delete command that got its stroke back under a new id still deletes on redo.
    std::unique_ptr<PUndoWbCmd> remove(cmd.clone(false));
    remove->setStarted();
    calls.newUnit = 11;
    remove->undo();
    QCOMPARE(remove->getItemId().unitId, 11);
    QVERIFY(!remove->getItemId().isAdd);
    remove->redo();
    QCOMPARE(calls.deletes.size(), 1);
}

void TestBoardUndo::emptyStrokeRecord()
{
    PUndoWbPenCmd cmd(false, 1, 2, {}, nullptr);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    cmd.writeRecord(out);
    // Two big-endian 32-bit zeros: kind 0 for a stroke, then a count of no segments.
    QCOMPARE(bytes, QByteArray::fromHex("0000000000000000"));
    QCOMPARE(cmd.getMaxY(), 0);
    // Without a first segment to take the version from, the erase record falls back to version 1.
    QCOMPARE(int(cmd.getDelGraphEvent()->at(1)), 1);
}

void TestBoardUndo::strokeRecordAndLowestPoint()
{
    PUndoWbPenCmd cmd(false, 5, 2, {segment(7, 0, 100, 5000), segment(7, 2, 300, 200)}, nullptr);
    // A page counts 10800 units, so 2 * 10800 + 300 = 21900. The second segment runs upwards from
    // 300 to 200, so both of its ends have to be looked at, and the 5000 on page 0 is higher up.
    QCOMPARE(cmd.getMaxY(), 21900); // page 2, 300 down
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    cmd.writeRecord(out);
    // 8 bytes of kind and count plus two segments of 30. The fields are read back through a
    // big-endian stream, so the record does not simply copy the little-endian segment bytes.
    QCOMPARE(bytes.size(), 68);
    QDataStream in(bytes);
    qint32 kind, n;
    qint8 type, version;
    qint16 board;
    in >> kind >> n >> type >> version >> board;
    QCOMPARE(kind, 0);
    QCOMPARE(n, 2);
    QCOMPARE(int(type), 11);
    QCOMPARE(int(version), 2);
    QCOMPARE(board, qint16(7));
}

void TestBoardUndo::objectRecords_data()
{
    QTest::addColumn<std::shared_ptr<PUndoWbCmd>>("cmd");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("maxY");
    Calls *none = nullptr;
    // Gives each kind of object the same place, so that the expected values below differ by the
    // kind's own rules alone.
    const auto place = [](KX::BoardSyncEvent &e) {
        e.cw_id = 7;
        e.cw_sync_type = 1; // never written
        e.page = 2;
        e.object_id = -4;
        e.z = 9;
    };
    KX::BoardTextSyncEvent text;
    place(text);
    text.pos_y = 100;
    text.height = 50;
    text.value = QStringLiteral("ab");
    // Lowest point: 2 * 10800 for the page + 100 + 50 = 21750. The picture below follows the same
    // sum, while the sticker leaves the page out and gives 100 + 50 = 150.
    QTest::newRow("text: pages count") << std::shared_ptr<PUndoWbCmd>(new PUndoWbTextCmd(text, none)) << 1
                                       << 63 << 21750;
    KX::BoardPictureSyncEvent picture;
    place(picture);
    picture.pos_y = 100;
    picture.height = 50;
    picture.path = QStringLiteral("p");
    QTest::newRow("picture: pages count") << std::shared_ptr<PUndoWbCmd>(new PUndoWbPictureCmd(picture, none)) << 4
                                          << 63 << 21750;
    KX::BoardStickerSyncEvent sticker;
    place(sticker);
    sticker.pos_y = 100;
    sticker.height = 50;
    QTest::newRow("sticker: the page is left out")
        << std::shared_ptr<PUndoWbCmd>(new PUndoWbStickerCmd(sticker, none)) << 3 << 58 << 150;
    KX::BoardShapeSyncEvent shape(4);
    place(shape);
    // The second point is the lower one: 10800 + 200 = 11000 against 9000 on page 0. The two
    // points add 12 bytes each to the 61 of the shape without points, which makes 85.
    shape.points = {{0, 5, 9000}, {1, 5, 200}};
    QTest::newRow("shape: its lowest point") << std::shared_ptr<PUndoWbCmd>(new PUndoWbShapeCmd(shape, none)) << 2
                                             << 85 << 11000;
    KX::BoardShapeSyncEvent empty;
    QTest::newRow("shape without points") << std::shared_ptr<PUndoWbCmd>(new PUndoWbShapeCmd(empty, none)) << 2
                                          << 61 << 0;
}

void TestBoardUndo::objectRecords()
{
    QFETCH(std::shared_ptr<PUndoWbCmd>, cmd);
    QFETCH(int, kind);
    QFETCH(int, size);
    QFETCH(int, maxY);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    cmd->writeRecord(out);
    QCOMPARE(bytes.size(), size);
    QCOMPARE(qFromBigEndian<qint32>(bytes.constData()), kind);
    QCOMPARE(cmd->getMaxY(), maxY);
    const PUndoWbCmd::ItemId id = cmd->getItemId();
    QCOMPARE(id.type, PUndoWbCmd::Object);
    // An object's unique id is its signed object id, so -4 stays -4 and is not packed with a user
    // id as a stroke's is.
    QCOMPARE(id.uniqueId, qint64(cmd->syncEvent()->object_id));
}

void TestBoardUndo::objectCommandFollowsItsRecord()
{
    Calls calls;
    KX::BoardTextSyncEvent text;
    text.object_id = 12;
    text.value = QStringLiteral("old");
    PUndoWbTextCmd cmd(text, &calls);
    text.value = QStringLiteral("new");
    cmd.update(&text);
    KX::BoardShapeSyncEvent other;
    // Taking an event of another class would make the cast below read the wrong type, so update()
    // leaves the record as it is for a shape and for null.
    cmd.update(&other); // another kind is not taken
    cmd.update(nullptr);
    QCOMPARE(static_cast<const KX::BoardTextSyncEvent *>(cmd.syncEvent())->value, QStringLiteral("new"));
    // Re-keyed, the record names the new id too.
    cmd.setItemId(PUndoWbCmd::ItemId(-2, PUndoWbCmd::Object, true));
    QCOMPARE(cmd.syncEvent()->object_id, qint16(-2));
    // The deletion carries the record as it now stands, with the updated text and the new id, but
    // not a started state.
    std::unique_ptr<PUndoWbCmd> deletion(cmd.clone(false));
    QVERIFY(!deletion->getItemId().isAdd);
    QCOMPARE(deletion->getItemId().uniqueId, qint64(-2));
    QCOMPARE(static_cast<const KX::BoardTextSyncEvent *>(deletion->syncEvent())->value, QStringLiteral("new"));
    QVERIFY(!deletion->isStarted());
}

QTEST_MAIN(TestBoardUndo)
#include "tst_boardundo.moc"
