// Board objects and the room: the local objects are stored under their keys as another
// participant sees them, the others' records build objects here, and undo and board
// files bring objects back under new ids. The local user is the teacher of a classroom window
// the launcher opens, beside a student and an assistant puppet.
#include "guispy.h"
#include "boardcolor.h"
#include "boardeventhandler.h"
#include "boardglobaldata.h"
#include "boardinput.h"
#include "boardlineshapeobject.h"
#include "boardmediaobject.h"
#include "boardmediawidget.h"
#include "boardmultimedialayer.h"
#include "boardobjectlayer.h"
#include "boardpictureobject.h"
#include "boardplayermediaobject.h"
#include "boardscene.h"
#include "boardshapeobject.h"
#include "boardstickerobject.h"
#include "boardtextitem.h"
#include "boardtextobject.h"
#include "boardviewmanager.h"
#include "boardwritinglayer.h"
#include "boardcwview.h"
#include "canvasbgview.h"
#include "canvasview.h"
#include "classroomfixture.h"
#include "classroomwindow.h"
#include "coursewarebasewidget.h"
#include "logcapture.h"
#include "maintoolbarbutton.h"
#include "maintoolbarview.h"
#include "pixelcheck.h"
#include "plainboardview.h"
#include "boardsmoothwritingunit.h"
#include "boardstrokerecognition.h"
#include "recognizerclient.h"
#include "roomkeys.h"
#include "synctypeconvert.h"
#include "temphome.h"
#include "testservice.h"
#include "viewsize.h"
#include "zoneframewrapper.h"

#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

Q_DECLARE_METATYPE(QVector<KX::ShapeSyncPoint>)

using namespace KX;

namespace {
constexpr quint32 kRoom = 7326;
constexpr quint32 kLocal = 1326;
constexpr quint32 kStudent = 2326;
constexpr quint32 kAssistant = 3326;
constexpr qint16 kBoard = 7;
constexpr quint32 kKeyBase = 0x64000000u;

using CmdPtr = std::shared_ptr<BaseCmd>;

std::shared_ptr<BoardShapeSyncEvent> shapeRecord(qint16 id, int type, QVector<ShapeSyncPoint> points, int creator)
{
    auto e = std::make_shared<BoardShapeSyncEvent>(type >= 51 ? 4 : 3);
    e->object_id = id;
    e->creator_id = creator;
    e->type = type;
    e->width = 2;
    e->style = 1;
    e->color = 3;
    e->z = 4;
    e->points = points;
    return e;
}

template <typename T> T *as(BoardStandardObject *object) { return qobject_cast<T *>(object); }

} // namespace

class TestBoardObjects : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void textStoredOnceZGranted();
    void shapeStoredAtOnce();
    void shapeRecords_data();
    void shapeRecords();
    void remoteShapeAndItsDeletion();
    void pictureRecordWithAnotherAddress();
    void receivedTextAtTheBoardsScale_data();
    void receivedTextAtTheBoardsScale();
    void appliedRecords_data();
    void appliedRecords();
    void roomAddressesOnly_data();
    void roomAddressesOnly();
    void liveMediaByKey_data();
    void liveMediaByKey();
    void mediaSenders();
    void forgetAllKeepsObjects();
    void undoOfAnObject();
    void deletingObjects();
    void boardFileWithObjects();
    void damagedObjectRecords_data();
    void damagedObjectRecords();
    void coursewareBoardTakesTheRoomsShape();
    void recognisedStrokeReachesTheRoom_data();
    void recognisedStrokeReachesTheRoom();

private:
    // The records the puppet saw stored or deleted under that key since seq.
    QList<RoomRecord> keyRecords(quint32 key, int since = -1) const;
    CmdPtr storedAt(quint32 key, int since = -1) const;
    // Every earlier room change has reached the puppet once this marker has.
    bool flush();
    int lastSeq() const { return m_student->records().isEmpty() ? -1 : m_student->records().last().seq; }
    BoardEventHandler *handler() const { return m_view->eventHandler(); }
    ClassroomWindow *window() const { return ClassroomWindow::currentWindow(); }
    CanvasView *canvas() const { return window()->GetCanvasView(); }
    CoursewareBaseWidget *courseware() const { return canvas()->GetCourseware(quint16(kBoard)); }
    // A participant's record of an object on the board, stored in the room under the object's
    // key: the student's own through the student, the others' through the assistant, whom the
    // room lets store any. Back once the window has handed it to the board.
    template <typename T> bool liveRecord(const std::shared_ptr<T> &record, quint16 courseware = quint16(kBoard))
    {
        record->cw_id = courseware;
        RoomPuppet *sender = record->creator_id == int(kStudent) ? m_student : m_assistant;
        const quint32 key = kKeyBase + quint16(record->object_id);
        GuiSpy received(ZoneFrameWrapper::instance(), &ZoneFrameWrapper::signal_on_kv_op_notify);
        if (sender->kvSet(key, ConvertSyncCmdToJson(record.get())) != 0)
            return false;
        // The window took the same signal first: its slot has run once the spy has it.
        return QTest::qWaitFor(
            [&] {
                return std::any_of(received.begin(), received.end(),
                                   [key](const QVariantList &call) { return call.value(1).toUInt() == key; });
            },
            5000);
    }
    // The room's full state as the local user finds it on joining again: the student stored the
    // record while the local user was away, beside the class's board.
    template <typename T> bool fullState(const std::shared_ptr<T> &record);
    BoardScene *scene() const { return m_view->boardScene(); }
    // A button of the tool bar (1 the select tool, 700 undo, 701 redo), clicked; false when it
    // is not there to click.
    bool clickTool(int id) const
    {
        QWidget *button = canvas()->Toolbar() ? canvas()->Toolbar()->button(id) : nullptr;
        if (!button || !button->isVisible() || !button->isEnabled())
            return false;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        return true;
    }
    bool clickUndo(bool undo) const { return clickTool(undo ? 700 : 701); }
    // The medium's play button clicked where the board shows it; false when it is not shown.
    bool clickPlay(BoardMediaObject *media) const;
    // A stroke drawn with the mouse through those points and held at the last one, the button
    // still down; the hold timer of the layer's own recognition then goes off. The stroke's id.
    qint64 holdStroke(const QList<QPointF> &points);

    bool showWindow();
    bool takeBoard();

    classroomfixture::Classroom m_room; // its service also serves the class's documents
    TestService &m_service = m_room.service();
    RoomPuppet *m_student = nullptr;
    RoomPuppet *m_assistant = nullptr;
    PlainBoardView *m_view = nullptr; // the board of the canvas's courseware
    quint32 m_marker = 0x6400F000u;
    int m_zorder = 10;
};

void TestBoardObjects::initTestCase()
{
    qRegisterMetaType<BoardStandardObject *>();
    SetLocalViewSize(1920, 1080);
    QVERIFY(m_room.start());
    m_room.begin(kLocal);
    m_room.course.room = kRoom;
    m_room.course.hostUid = int(kLocal);
    m_student = m_room.addPuppet(kStudent, 6, QStringLiteral("Lin"));
    m_assistant = m_room.addPuppet(kAssistant, 12, QStringLiteral("Mo"));
    QVERIFY(m_student && m_assistant);
    // The launcher opens the teacher's class: the join's full state readies its boards and the
    // teacher claims a block of object ids, which the room grants.
    QVERIFY(m_room.openLive(9));
    QTRY_VERIFY(BoardGlobalData::getInstance()->hasIdRange());
    QVERIFY(BoardEventHandler::isSyncReady());
}

void TestBoardObjects::cleanupTestCase()
{
    m_view = nullptr;
    m_room.end();
}

// The window shown with its canvas at 1920 x 1080.
bool TestBoardObjects::showWindow()
{
    if (!window())
        return false;
    window()->show();
    if (!QTest::qWaitForWindowExposed(window()))
        return false;
    window()->resize(QSize(1920, 1080) + window()->size() - window()->canvasBGView()->size());
    return QTest::qWaitFor([&] { return canvas()->size() == QSize(1920, 1080); }, 5000);
}

// The board of the courseware the room keeps for the teacher, shown in front at the canvas's size.
bool TestBoardObjects::takeBoard()
{
    m_view = nullptr;
    if (!QTest::qWaitFor([&] { return courseware() && canvas()->GetCurrDisplayWidget() == courseware(); }, 5000))
        return false;
    auto *board = qobject_cast<BoardCWView *>(courseware());
    m_view = board ? board->GetPlainBoardView() : nullptr;
    return m_view && m_view->boardId() == kBoard
        && QTest::qWaitFor([&] { return m_view->size() == QSize(1920, 1080); }, 5000);
}

void TestBoardObjects::init()
{
    // A full state applied by the case before drops the block; the room's next grant is awaited.
    QTRY_VERIFY(BoardGlobalData::getInstance()->hasIdRange());
    QVERIFY(showWindow());
    // The teacher's board as the room keeps it for them, in front of what the class has open.
    CWMetaSyncCmd meta;
    meta.cw_id = kBoard;
    // Above the board the teacher's window raises when the case before closed its courseware.
    meta.cw_zorder = m_zorder += 10;
    meta.cw_type = CoursewareBoard;
    meta.uid = int(kLocal);
    meta.cw_name = QStringLiteral("board");
    QCOMPARE(m_assistant->kvSet(RoomKey::coursewareMetaKey(quint16(kBoard)), ConvertSyncCmdToJson(&meta)), 0);
    QVERIFY(takeBoard());
}

void TestBoardObjects::cleanup()
{
    m_view = nullptr;
    // The assistant closes the courseware for the class: its state key goes, then its meta key.
    m_assistant->kvDelete(quint32(kBoard));
    m_assistant->kvDelete(RoomKey::coursewareMetaKey(quint16(kBoard)));
    QTRY_VERIFY(!courseware());
    BoardViewManager::getInstance()->clear();
}

template <typename T> bool TestBoardObjects::fullState(const std::shared_ptr<T> &record)
{
    record->cw_id = kBoard;
    const int since = lastSeq();
    m_view = nullptr;
    classroomfixture::closeOpenWindow();
    const auto gone = m_student->waitFor(QStringLiteral("on_del_user"), [since](const RoomRecord &r) {
        return r.seq > since && r.user.uid == kLocal;
    });
    if (!gone)
        return false;
    // The class's board as its teacher opened it: the assistant keeps it in the room for them.
    auto meta = std::make_shared<CWMetaSyncCmd>();
    meta->cw_id = kBoard;
    meta->cw_zorder = m_zorder += 10; // above the board the window raised before
    meta->cw_type = CoursewareBoard;
    meta->cw_flags = 1; // the class's board: no other is made
    meta->uid = int(kLocal);
    meta->cw_name = QStringLiteral("board");
    const quint32 key = kKeyBase + quint16(record->object_id);
    constexpr quint32 metaKey = 0x01000007u;
    // The room takes each before the call returns.
    if (m_assistant->kvSet(metaKey, ConvertSyncCmdToJson(meta.get())) != 0
        || m_student->kvSet(key, ConvertSyncCmdToJson(record.get())) != 0)
        return false;
    // The launcher opens the class again; the window takes the room's state.
    return m_room.openLive(9) && showWindow() && takeBoard();
}

QList<RoomRecord> TestBoardObjects::keyRecords(quint32 key, int since) const
{
    QList<RoomRecord> out;
    for (const RoomRecord &r : m_student->records("on_kv_op_notify")) {
        if (r.seq > since && quint32(r.args.value(1)) == key)
            out.append(r);
    }
    return out;
}

CmdPtr TestBoardObjects::storedAt(quint32 key, int since) const
{
    const QList<RoomRecord> got = keyRecords(key, since);
    if (got.isEmpty() || got.last().args.value(0) != MultiSdk::kv_op_set)
        return nullptr;
    return ConvertJsonToSyncCmd(got.last().data);
}

bool TestBoardObjects::flush()
{
    const quint32 key = ++m_marker;
    ZoneFrameWrapper::instance()->KVDelete(key);
    return bool(m_student->waitFor("on_kv_op_notify",
                                   [key](const RoomRecord &r) { return quint32(r.args.value(1)) == key; }));
}

bool TestBoardObjects::clickPlay(BoardMediaObject *media) const
{
    BoardMediaWidget *card = media ? media->mediaWidget() : nullptr;
    QWidget *face = card ? card->widget() : nullptr;
    QPushButton *play = nullptr;
    for (QPushButton *button : face ? face->findChildren<QPushButton *>() : QList<QPushButton *>()) {
        if (button->objectName().endsWith(QLatin1String("PlayButton")))
            play = button;
    }
    if (!play || !play->isVisible())
        return false;
    const QPointF inCard = play->mapTo(face, play->rect().center());
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, m_view->mapFromScene(card->mapToScene(inCard)));
    return true;
}

qint64 TestBoardObjects::holdStroke(const QList<QPointF> &points)
{
    BoardWritingLayer *layer = scene()->writingLayer();
    BoardStrokeRecognition *recognition = layer->recognition();
    QWidget *port = m_view->viewport();
    const auto at = [&](const QPointF &p) { return m_view->mapFromScene(p); };
    BoardInput::mouse(port, QEvent::MouseButtonPress, at(points.first()), Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i < points.size(); ++i) {
        for (int k = 1; k <= 8; ++k) {
            const QPointF p = points[i - 1] + (points[i] - points[i - 1]) * (k / 8.0);
            BoardInput::mouse(port, QEvent::MouseMove, at(p), Qt::NoButton, Qt::LeftButton);
        }
    }
    BoardSmoothWritingUnit *unit = layer->currentMouseUnit();
    QTimer *timer = recognition ? recognition->timer() : nullptr;
    if (!unit || !timer || !timer->isActive())
        return 0;
    const qint64 stroke = qint64(unit->uniqueId());
    // The hand stays still: the hold goes off now rather than after its interval.
    timer->stop();
    QMetaObject::invokeMethod(timer, "timeout");
    return stroke;
}

void TestBoardObjects::textStoredOnceZGranted()
{
    const int since = lastSeq();
    m_view->setAction(BoardActionText);
    BoardInput::click(m_view, QPoint(300, 540));
    QCOMPARE(handler()->objectIds().size(), 1);
    const qint16 id = handler()->objectIds().first();
    auto *text = as<BoardTextObject>(handler()->object(id));
    QVERIFY(text && text->isBusy());
    // The first character announces it; the second comes before the room answered.
    for (const QString &c : {QStringLiteral("h"), QStringLiteral("i")}) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, c);
        scene()->sendEvent(text->editor(), &press);
    }
    QCOMPARE(text->text(), QStringLiteral("hi"));
    QTRY_VERIFY(text->z() != -1);
    QVERIFY(flush());
    const quint32 key = kKeyBase + quint16(id);
    QCOMPARE(keyRecords(key, since).size(), 1);
    const auto event = std::dynamic_pointer_cast<BoardTextSyncEvent>(storedAt(key, since));
    QVERIFY(event);
    QCOMPARE(event->z, text->z());
    QCOMPARE(event->cw_id, qint32(kBoard));
    QCOMPARE(event->value, QString("hi"));
    // Where the click put it on a board 1920 pixels wide: ten units a pixel.
    QCOMPARE(event->pos_x, 3010);
    QCOMPARE(event->pos_y, 5105);
    QCOMPARE(event->creator_id, qint32(kLocal));
    QCOMPARE(handler()->undoStack()->count(), 1);
    // Escape ends the editing; moved afterwards with the tool bar's select tool: the same step
    // keeps the newer state.
    QTest::keyClick(m_view, Qt::Key_Escape);
    QVERIFY(!text->isBusy());
    QVERIFY(m_view->action() == BoardActionSelect || clickTool(1));
    QCOMPARE(m_view->action(), int(BoardActionSelect));
    const QPoint grip = m_view->mapFromScene(text->editor()->sceneBoundingRect().center());
    BoardInput::drag(m_view, {grip, grip + QPoint(50, 20), grip + QPoint(100, 40)});
    QCOMPARE(handler()->undoStack()->count(), 1);
    const PUndoWbCmd *step = handler()->command(PUndoWbCmd::ItemId(id, PUndoWbCmd::Object, true));
    QVERIFY(step);
    QCOMPARE(static_cast<const BoardTextSyncEvent *>(step->syncEvent())->pos_x, 4010);
    QCOMPARE(static_cast<const BoardTextSyncEvent *>(step->syncEvent())->pos_y, 5505);
}

void TestBoardObjects::shapeStoredAtOnce()
{
    const int since = lastSeq();
    m_view->setAction(BoardActionShape);
    BoardInput::drag(m_view, {QPoint(200, 200), QPoint(300, 260), QPoint(400, 300)});
    QCOMPARE(handler()->objectIds().size(), 1);
    const qint16 id = handler()->objectIds().first();
    QVERIFY(m_student->waitFor("on_kv_op_notify", [&](const RoomRecord &r) {
        return r.seq > since && quint32(r.args.value(1)) == kKeyBase + quint16(id);
    }));
    const auto first = std::dynamic_pointer_cast<BoardShapeSyncEvent>(
        ConvertJsonToSyncCmd(keyRecords(kKeyBase + quint16(id), since).first().data));
    QVERIFY(first);
    QCOMPARE(first->z, -1);
    QCOMPARE(first->cw_id, qint32(kBoard));
    QCOMPARE(int(first->object_type), 3);
    QCOMPARE(first->points.size(), 2);
    QCOMPARE(first->points.first().x, 2000);
    QCOMPARE(first->points.last().y, 3000);
    // Stored again once the room granted its z-order.
    QTRY_VERIFY(storedAt(kKeyBase + quint16(id), since)
                && std::dynamic_pointer_cast<BoardShapeSyncEvent>(storedAt(kKeyBase + quint16(id), since))->z != -1);
}

void TestBoardObjects::shapeRecords_data()
{
    // A polyline comes back from the room's record of the local user's own, undone and redone;
    // the others are drawn with the shape tool (one point: a click).
    QTest::addColumn<QVector<ShapeSyncPoint>>("polyline");
    QTest::addColumn<QList<QPoint>>("drag");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("objectType"); // 0: not stored
    QTest::newRow("polyline") << QVector<ShapeSyncPoint>{{0, 1000, 1000}, {0, 1500, 1400}, {0, 2000, 1000}}
                              << QList<QPoint>() << 3 << 4;
    QTest::newRow("line") << QVector<ShapeSyncPoint>() << QList<QPoint>{{200, 200}, {300, 260}, {400, 300}} << 2 << 3;
    QTest::newRow("a click of the shape tool") << QVector<ShapeSyncPoint>() << QList<QPoint>{{500, 500}} << 0 << 0;
}

void TestBoardObjects::shapeRecords()
{
    QFETCH(QVector<ShapeSyncPoint>, polyline);
    QFETCH(QList<QPoint>, drag);
    QFETCH(int, points);
    QFETCH(int, objectType);
    QSignalSpy added(scene(), &BoardScene::elementAdded);
    int since = lastSeq();
    if (!polyline.isEmpty()) {
        QVERIFY(liveRecord(shapeRecord(330, 52, polyline, int(kLocal))));
        QVERIFY(clickUndo(true));
        QTRY_VERIFY(!handler()->object(330));
        added.clear();
        since = lastSeq();
        QVERIFY(clickUndo(false));
    } else {
        QVERIFY(clickTool(4) || m_view->action() == BoardActionShape);
        QTRY_COMPARE(m_view->action(), int(BoardActionShape));
        if (drag.size() == 1)
            BoardInput::click(m_view, drag.first());
        else
            BoardInput::drag(m_view, drag);
    }
    QVERIFY(flush());
    // The shape tool's shape is on the board from the press on.
    QTRY_COMPARE(added.count(), 1);
    const qint16 id = qint16(added.first().first().value<BoardStandardObject *>()->objectId());
    const CmdPtr stored = storedAt(kKeyBase + quint16(id), since);
    QCOMPARE(stored != nullptr, objectType != 0);
    QCOMPARE(handler()->undoStack()->count(), objectType != 0 ? 1 : 0);
    if (!stored)
        return;
    const auto event = std::dynamic_pointer_cast<BoardShapeSyncEvent>(stored);
    QVERIFY(event);
    QCOMPARE(int(event->object_type), objectType);
    QCOMPARE(event->object_id, id);
    QCOMPARE(event->points.size(), points);
}

void TestBoardObjects::remoteShapeAndItsDeletion()
{
    // The student stores and deletes the shape; the window hands both to the courseware's board.
    const auto record = shapeRecord(220, 4, {{0, 1000, 1000}, {1, 3000, 2000}}, int(kStudent));
    record->cw_id = kBoard;
    QCOMPARE(m_student->kvSet(kKeyBase + 220, ConvertSyncCmdToJson(record.get())), 0);
    QTRY_VERIFY(handler()->object(220));
    auto *shape = as<BoardRectangleShapeObject>(handler()->object(220));
    QVERIFY(shape);
    QCOMPARE(shape->creatorId(), int(kStudent));
    const QVector<QPointF> points = shape->points();
    QCOMPARE(points.size(), 2);
    QCOMPARE(shape->toScene(points.first()), QPointF(100, 100));
    QCOMPARE(shape->toScene(points.last()), QPointF(300, 200 + 1080));
    QCOMPARE(shape->penColor(), castToColor(BoardColor(3)));
    QCOMPARE(handler()->undoStack()->count(), 0);

    const QPointer<BoardStandardObject> gone = shape;
    QCOMPARE(m_student->kvDelete(kKeyBase + 220), 0);
    QTRY_VERIFY(!handler()->object(220));
    QTRY_VERIFY(!gone);
    QCOMPARE(handler()->undoStack()->count(), 0);
}

// The student's picture stored again at another address shows that picture, fetched once each.
void TestBoardObjects::pictureRecordWithAnotherAddress()
{
    TempHome home; // the pictures' cache
    m_service.setFile("/pic/first.png", PixelCheck::pngBytes(QSize(40, 20), Qt::red));
    m_service.setFile("/pic/second.png", PixelCheck::pngBytes(QSize(40, 20), Qt::blue));
    auto record = std::make_shared<BoardPictureSyncEvent>();
    record->object_id = 321;
    record->creator_id = int(kStudent);
    record->z = 5;
    record->width = 4000;
    record->height = 2000;
    for (const auto &[path, colour] : {std::make_pair(QByteArray("/pic/first.png"), QColor(Qt::red)),
                                       std::make_pair(QByteArray("/pic/second.png"), QColor(Qt::blue))}) {
        record->path = m_service.httpUrl() + QString::fromLatin1(path.mid(1));
        QVERIFY(liveRecord(record));
        auto *picture = as<BoardPictureObject>(handler()->object(321));
        QVERIFY(picture);
        QCOMPARE(picture->url(), record->path);
        QTRY_VERIFY_WITH_TIMEOUT(picture->hasImage() && !picture->image()->isNull()
                                     && picture->image()->pixelColor(20, 10) == colour,
                                 5000);
        int gets = 0;
        for (const TestService::Request &r : m_service.requests(path))
            gets += r.method == "GET" ? 1 : 0;
        QCOMPARE(gets, 1);
    }
    QCOMPARE(handler()->objectIds(), QList<qint16>{321});
}

void TestBoardObjects::receivedTextAtTheBoardsScale_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QSize>("arrivesAt"); // the canvas when the record comes
    QTest::addColumn<QSize>("shownAt");
    QTest::addColumn<QPointF>("at"); // where 2000, 3000 of 19200 x 10800 is on that board
    QTest::addColumn<qreal>("scale"); // of the sender's 1920 pixels wide board
    QTest::newRow("as large as the sender's") << 341 << QSize(1920, 1080) << QSize(1920, 1080) << QPointF(200, 300)
                                              << 1.0;
    QTest::newRow("smaller than the sender's") << 342 << QSize(1000, 562) << QSize(1000, 562)
                                               << QPointF(104.17, 156.11) << 0.5208;
    QTest::newRow("shrunk while shown") << 343 << QSize(1920, 1080) << QSize(1000, 562) << QPointF(104.17, 156.11)
                                        << 0.5208;
    QTest::newRow("grown while shown") << 344 << QSize(1280, 720) << QSize(1600, 900) << QPointF(166.67, 250)
                                       << 0.8333;
}

void TestBoardObjects::receivedTextAtTheBoardsScale()
{
    QFETCH(int, id);
    QFETCH(QSize, arrivesAt);
    QFETCH(QSize, shownAt);
    QFETCH(QPointF, at);
    QFETCH(qreal, scale);
    // The window resized as a user or the window manager does: the canvas and its board follow.
    const auto canvasTo = [this](const QSize &size) {
        window()->resize(size + window()->size() - window()->canvasBGView()->size());
        return QTest::qWaitFor([&] { return canvas()->size() == size && m_view->size() == size; }, 5000);
    };
    QVERIFY(canvasTo(arrivesAt));
    // The student's text as a board 1920 pixels wide stores it.
    auto record = std::make_shared<BoardTextSyncEvent>();
    record->cw_id = kBoard;
    record->object_id = qint16(id);
    record->creator_id = int(kStudent);
    record->z = 9;
    record->pos_x = 2000;
    record->pos_y = 3000;
    record->width = 1890;
    record->height = 790;
    record->color = 3;
    record->value = QStringLiteral("Hi class");
    record->font_size = 50;
    QCOMPARE(m_student->kvSet(kKeyBase + quint32(id), ConvertSyncCmdToJson(record.get())), 0);
    QTRY_VERIFY(handler()->object(qint16(id)));
    auto *text = as<BoardTextObject>(handler()->object(qint16(id)));
    QVERIFY(text);
    QVERIFY(canvasTo(shownAt));
    QCOMPARE(text->fontPixelSize(), 50);

    // The board is 1920 units wide on every canvas: the text keeps its share of it both ways.
    const QSizeF own = text->editor()->boundingRect().size();
    const QRectF shown = text->editor()->sceneBoundingRect();
    QVERIFY2(qAbs(shown.width() - own.width() * scale) <= 1 && qAbs(shown.height() - own.height() * scale) <= 1,
             qPrintable(QStringLiteral("shown %1 x %2, expected %3 x %4").arg(shown.width()).arg(shown.height())
                            .arg(own.width() * scale).arg(own.height() * scale)));
    const BoardPosition shownPos = m_view->fromScenePos(text->toScene(text->boardPos()));
    QCOMPARE(shownPos.page, 0);
    QVERIFY2((shownPos.point - at).manhattanLength() <= 2,
             qPrintable(QStringLiteral("at %1, %2").arg(shownPos.point.x()).arg(shownPos.point.y())));
    // And drawn so: its glyphs as tall as 50 px letters at the canvas's scale.
    QCoreApplication::processEvents();
    const QImage frame = m_view->grab().toImage();
    const QRect ink = PixelCheck::boundsNear(frame, m_view->mapFromScene(shown).boundingRect(), castToColor(BoardColor(3)), 60);
    QVERIFY2(ink.height() >= 50 * scale * 0.4 && ink.height() <= 50 * scale * 1.2 && ink.width() >= ink.height(),
             qPrintable(QStringLiteral("ink %1 x %2 at a scale of %3").arg(ink.width()).arg(ink.height()).arg(scale)));
    QCOMPARE(m_student->kvDelete(kKeyBase + quint32(id)), 0);
    QTRY_VERIFY(!handler()->object(qint16(id)));
}

void TestBoardObjects::appliedRecords_data()
{
    QTest::addColumn<QString>("before"); // what is registered under the id first
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("creator");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("undoSteps");
    QTest::newRow("unknown shape kind") << "" << 7 << int(kStudent) << "" << 0;
    QTest::newRow("another class is replaced") << "sticker" << 1 << int(kStudent) << "KX::BoardLineShapeObject" << 0;
    QTest::newRow("existing shape keeps its class") << "circle" << 2 << int(kStudent) << "KX::BoardCircleShapeObject"
                                                    << 0;
    QTest::newRow("own shape is an undo step") << "" << 51 << int(kLocal) << "KX::BoardPolylineShapeObject" << 1;
}

void TestBoardObjects::appliedRecords()
{
    QFETCH(QString, before);
    QFETCH(int, type);
    QFETCH(int, creator);
    QFETCH(QString, after);
    QFETCH(int, undoSteps);
    const qint16 id = -5; // bit 15 set
    if (before == "sticker") {
        auto sticker = std::make_shared<BoardStickerSyncEvent>();
        sticker->object_id = id;
        sticker->creator_id = int(kStudent);
        sticker->width = 500;
        sticker->height = 500;
        QVERIFY(liveRecord(sticker));
        QVERIFY(as<BoardStickerObject>(handler()->object(id)));
    } else if (before == "circle") {
        QVERIFY(liveRecord(shapeRecord(id, 3, {{0, 0, 0}, {0, 900, 900}}, int(kStudent))));
    }
    QVERIFY(liveRecord(shapeRecord(id, type, {{0, 1000, 1000}, {0, 2000, 2000}}, creator)));
    BoardStandardObject *object = handler()->object(id);
    QCOMPARE(object ? QString(object->metaObject()->className()) : QString(), after);
    QCOMPARE(handler()->undoStack()->count(), undoSteps);
    // A second record of the same object updates it and its one step.
    QVERIFY(liveRecord(shapeRecord(id, type, {{0, 1500, 1000}, {0, 2000, 2500}}, creator)));
    QCOMPARE(handler()->undoStack()->count(), undoSteps);
    if (object)
        QCOMPARE(handler()->object(id), object);
    // The room's key deletion of the negative id, by whoever stored it, finds it again.
    RoomPuppet *storedBy = creator == int(kStudent) ? m_student : m_assistant;
    QCOMPARE(storedBy->kvDelete(kKeyBase | quint16(id)), 0);
    QTRY_VERIFY(!handler()->object(id));
}

void TestBoardObjects::roomAddressesOnly_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("taken");
    QTest::newRow("https") << "https://127.0.0.1:1/pic.png" << true;
    QTest::newRow("http") << "http://example.invalid/a.png" << true;
    QTest::newRow("local file") << "file:///etc/passwd" << false;
    QTest::newRow("plain path") << "/home/teacher/secret.png" << false;
    QTest::newRow("another scheme") << "smb://host/share/x.png" << false;
}

void TestBoardObjects::roomAddressesOnly()
{
    QFETCH(QString, address);
    QFETCH(bool, taken);
    LogCapture log;
    auto picture = std::make_shared<BoardPictureSyncEvent>();
    picture->object_id = 230;
    picture->creator_id = int(kStudent);
    picture->z = 5;
    picture->width = 1920;
    picture->height = 1080;
    picture->path = address;
    QVERIFY(liveRecord(picture));
    auto *shown = as<BoardPictureObject>(handler()->object(230));
    QVERIFY(shown);
    QCOMPARE(shown->url(), taken ? address : QString());
    QCOMPARE(shown->size(), QSizeF(192, 108));

    auto audio = std::make_shared<BoardAudioSyncEvent>();
    audio->object_id = 231;
    audio->creator_id = int(kStudent);
    audio->url = address;
    QVERIFY(liveRecord(audio));
    auto *media = as<BoardAudioMediaObject>(handler()->object(231));
    QVERIFY(media);
    QCOMPARE(media->url(), taken ? address : QString());
    const QString lines = log.lines().join("\n");
    QCOMPARE(lines.count("not a web address"), taken ? 0 : 2);
    // Nor is a refused address written at the levels the program logs by default (the
    // fixture's debug lines echo every received record).
    QStringList logged = log.lines();
    logged.erase(std::remove_if(logged.begin(), logged.end(),
                                [](const QString &line) { return line.contains(QLatin1String("[LV:LOG_LEVEL_DEBUG]")); }),
                 logged.end());
    QVERIFY(!logged.join("\n").contains(address) || taken);
}

void TestBoardObjects::liveMediaByKey_data()
{
    QTest::addColumn<bool>("live");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("moves");
    QTest::addColumn<bool>("plays");
    QTest::addColumn<int>("duration"); // the second record's -1 is never taken
    QTest::newRow("live seek") << true << 1 << true << true << 300;
    QTest::newRow("live change") << true << 2 << false << true << 300;
    QTest::newRow("live modify") << true << 0 << false << false << 300;
    // The window opened again builds the video anew from the second record alone.
    QTest::newRow("full state seek") << false << 1 << true << true << 0;
    QTest::newRow("full state modify") << false << 0 << true << true << 0;
}

void TestBoardObjects::liveMediaByKey()
{
    QFETCH(bool, live);
    QFETCH(int, key);
    QFETCH(bool, moves);
    QFETCH(bool, plays);
    QFETCH(int, duration);
    auto first = std::make_shared<BoardVideoSyncEvent>();
    first->object_id = 240;
    first->creator_id = int(kStudent);
    first->pos = 10;
    first->time = 300;
    first->name = QStringLiteral("lesson.mp4");
    QVERIFY(fullState(first));
    auto *video = as<BoardVideoMediaObject>(handler()->object(240));
    QVERIFY(video);
    QCOMPARE(video->playPosition(), 10);
    QCOMPARE(video->duration(), 300);

    auto next = std::make_shared<BoardVideoSyncEvent>(*first);
    next->key = key;
    next->pos = 42;
    next->play = true;
    next->time = -1; // ignored
    if (live) {
        QVERIFY(liveRecord(next));
    } else {
        // The window opened again builds the video from the room's state.
        QVERIFY(fullState(next));
        video = as<BoardVideoMediaObject>(handler()->object(240));
        QVERIFY(video);
    }
    QCOMPARE(video->playPosition(), moves ? 42 : 10);
    QCOMPARE(video->isPlaying(), plays);
    QCOMPARE(video->duration(), duration);
}

void TestBoardObjects::mediaSenders()
{
    QVERIFY(clickTool(1) || m_view->action() == BoardActionSelect);
    // Another user's medium, the local user's own audio and video, as the room keeps them.
    auto remote = std::make_shared<BoardAudioSyncEvent>();
    remote->object_id = 250;
    remote->creator_id = int(kStudent);
    QVERIFY(liveRecord(remote));
    auto audio = std::make_shared<BoardAudioSyncEvent>();
    audio->object_id = 251;
    audio->creator_id = int(kLocal);
    audio->pos_x = 6000;
    QVERIFY(liveRecord(audio));
    auto video = std::make_shared<BoardVideoSyncEvent>();
    video->object_id = 252;
    video->creator_id = int(kLocal);
    video->pos_y = 5000;
    video->name = QStringLiteral("lesson.mp4");
    QVERIFY(liveRecord(video));
    QVERIFY(BoardEventHandler::isSyncReady());
    QVERIFY(flush());
    m_room.settle(); // the boards have taken in the new media before the user gets at them
    const int since = lastSeq();

    // Another user's medium never speaks for it, even when played here.
    auto *theirs = as<BoardAudioMediaObject>(handler()->object(250));
    QVERIFY(theirs);
    QVERIFY(clickPlay(theirs));
    // The local one speaks for itself once the room's full state is on the boards.
    auto *mine = as<BoardAudioMediaObject>(handler()->object(251));
    QVERIFY(mine);
    QVERIFY(clickPlay(mine));
    QVERIFY(mine->isPlaying());
    QVERIFY(flush());
    QVERIFY(keyRecords(kKeyBase + 250, since).isEmpty());
    QCOMPARE(keyRecords(kKeyBase + 251, since).size(), 1);
    const auto played = std::dynamic_pointer_cast<BoardAudioSyncEvent>(storedAt(kKeyBase + 251, since));
    QVERIFY(played && played->play);
    QCOMPARE(played->key, 2);

    // Playing the local video opens its player, which stores itself and asks for no z-order;
    // the audio stops, and says so.
    auto *film = as<BoardVideoMediaObject>(handler()->object(252));
    QVERIFY(film);
    QSignalSpy added(scene(), &BoardScene::elementAdded);
    const int pending = BoardGlobalData::getInstance()->pendingZObjectCount();
    const int beforeFilm = lastSeq();
    QVERIFY(clickPlay(film));
    QTRY_COMPARE(added.count(), 1);
    auto *player = qobject_cast<BoardPlayerMediaObject *>(added.first().first().value<BoardStandardObject *>());
    QVERIFY(player);
    QCOMPARE(BoardGlobalData::getInstance()->pendingZObjectCount(), pending);
    QVERIFY(flush());
    const auto stored = std::dynamic_pointer_cast<BoardPlayerSyncEvent>(storedAt(kKeyBase + player->objectId(), since));
    QVERIFY(stored);
    QCOMPARE(stored->key, 2);
    QCOMPARE(stored->mid, 252);
    const auto stopped = std::dynamic_pointer_cast<BoardAudioSyncEvent>(storedAt(kKeyBase + 251, beforeFilm));
    QVERIFY(stopped && !stopped->play && !mine->isPlaying());
    QVERIFY(keyRecords(kKeyBase + 250, since).isEmpty());
    QCOMPARE(handler()->undoStack()->count(), 0);
}

void TestBoardObjects::forgetAllKeepsObjects()
{
    QVERIFY(liveRecord(shapeRecord(260, 1, {{0, 0, 0}, {0, 900, 900}}, int(kStudent))));
    QVERIFY(liveRecord(shapeRecord(-261, 2, {{0, 0, 0}, {0, 900, 900}}, int(kStudent))));
    const int since = lastSeq();
    courseware()->ClearSyncState(); // the courseware closed
    QVERIFY(flush());
    for (quint32 key : {kKeyBase + 260, kKeyBase + quint16(qint16(-261))}) {
        QCOMPARE(keyRecords(key, since).size(), 1);
        QCOMPARE(keyRecords(key, since).first().args.value(0), qint64(MultiSdk::kv_op_delete));
    }
    QVERIFY(handler()->object(260) && handler()->object(-261));
    QVERIFY(handler()->object(260)->isVisible());
}

void TestBoardObjects::undoOfAnObject()
{
    QVERIFY(liveRecord(shapeRecord(270, 4, {{0, 1000, 1000}, {0, 3000, 3000}}, int(kLocal))));
    QCOMPARE(handler()->undoStack()->count(), 1);
    int since = lastSeq();
    QVERIFY(clickUndo(true));
    QVERIFY(!handler()->object(270));
    QVERIFY(flush());
    QCOMPARE(keyRecords(kKeyBase + 270, since).size(), 1);
    QCOMPARE(keyRecords(kKeyBase + 270, since).first().args.value(0), qint64(MultiSdk::kv_op_delete));

    since = lastSeq();
    QVERIFY(clickUndo(false));
    const QList<qint16> ids = handler()->objectIds();
    QCOMPARE(ids.size(), 1);
    const qint16 renewed = ids.first();
    QVERIFY(renewed != 270);
    QVERIFY(as<BoardRectangleShapeObject>(handler()->object(renewed)));
    QVERIFY(flush());
    QVERIFY(keyRecords(kKeyBase + 270, since).isEmpty());
    const auto stored = std::dynamic_pointer_cast<BoardShapeSyncEvent>(storedAt(kKeyBase + quint16(renewed), since));
    QVERIFY(stored);
    QCOMPARE(stored->object_id, renewed);
    QCOMPARE(stored->cw_id, qint32(kBoard));
    // The command follows the new id: undone again, the new key goes.
    since = lastSeq();
    QVERIFY(clickUndo(true));
    QVERIFY(flush());
    QCOMPARE(keyRecords(kKeyBase + quint16(renewed), since).size(), 1);
    QVERIFY(handler()->objectIds().isEmpty());
}

void TestBoardObjects::deletingObjects()
{
    QVERIFY(liveRecord(shapeRecord(-280, 4, {{0, 1000, 1000}, {0, 3000, 3000}}, int(kLocal))));
    QVERIFY(liveRecord(shapeRecord(281, 4, {{0, 5000, 1000}, {0, 7000, 3000}}, int(kStudent))));
    QCOMPARE(handler()->undoStack()->count(), 1);
    const int since = lastSeq();
    handler()->object(-280)->remove();
    QCOMPARE(handler()->undoStack()->count(), 2); // its delete counterpart
    handler()->object(281)->remove();
    QCOMPARE(handler()->undoStack()->count(), 2);
    QVERIFY(flush());
    QCOMPARE(keyRecords(kKeyBase + quint16(qint16(-280)), since).size(), 1);
    QCOMPARE(keyRecords(kKeyBase + 281, since).size(), 1);
    QVERIFY(handler()->objectIds().isEmpty());
    // Undoing the deletion brings it back under a new id.
    QVERIFY(clickUndo(true));
    QCOMPARE(handler()->objectIds().size(), 1);
    QVERIFY(handler()->objectIds().first() != -280);
}

void TestBoardObjects::boardFileWithObjects()
{
    QTemporaryDir dir;
    m_view->setAction(BoardActionPen);
    BoardInput::drag(m_view, {QPoint(100, 100), QPoint(200, 150)});
    auto text = std::make_shared<BoardTextSyncEvent>();
    text->object_id = 290;
    text->creator_id = int(kLocal);
    text->z = 8;
    text->pos_x = 2000;
    text->pos_y = 3000;
    text->height = 600;
    text->value = QStringLiteral("Ünïcode text");
    text->font_size = 40;
    QVERIFY(liveRecord(text));
    QVERIFY(liveRecord(shapeRecord(291, 51, {{0, 1000, 1000}, {1, 3000, 3000}, {1, 5000, 1000}}, int(kLocal))));
    auto sticker = std::make_shared<BoardStickerSyncEvent>();
    sticker->object_id = 292;
    sticker->creator_id = int(kLocal);
    sticker->type = 1;
    sticker->width = 1000;
    sticker->height = 1000;
    sticker->pos_y = 500;
    QVERIFY(liveRecord(sticker));
    for (int z : {3, 1, 2}) {
        auto picture = std::make_shared<BoardPictureSyncEvent>();
        picture->object_id = qint16(293 + z);
        picture->creator_id = int(kLocal);
        picture->z = z;
        picture->width = 1920;
        picture->height = 1080;
        picture->path = QStringLiteral("https://127.0.0.1:1/%1.png").arg(z);
        QVERIFY(liveRecord(picture));
    }
    // Someone else's object is not part of the document.
    QVERIFY(liveRecord(shapeRecord(299, 1, {{0, 0, 0}, {0, 900, 900}}, int(kStudent))));
    QCOMPARE(handler()->undoStack()->count(), 7);
    const QString path = dir.filePath("objects.bs");
    QCOMPARE(m_view->saveDataToFile(path), 13800); // the polyline's lowest point on page 1

    const int since = lastSeq();
    QCOMPARE(m_view->loadDataFromFile(path, true), 13800);
    QCOMPARE(handler()->undoStack()->count(), 7);
    QVERIFY(flush());
    // The old copies left the room, the new ones are stored under new ids as the local user's.
    for (qint16 old : {290, 291, 292})
        QCOMPARE(keyRecords(kKeyBase + old, since).last().args.value(0), qint64(MultiSdk::kv_op_delete));
    QList<qint16> fresh = handler()->objectIds();
    fresh.removeAll(299);
    QCOMPARE(fresh.size(), 6);
    for (qint16 id : fresh) {
        QVERIFY(id < 290 || id > 298);
        QCOMPARE(handler()->object(id)->creatorId(), int(kLocal));
    }
    const auto isText = [&](qint16 id) { return as<BoardTextObject>(handler()->object(id)) != nullptr; };
    const qint16 textId = *std::find_if(fresh.begin(), fresh.end(), isText);
    QCOMPARE(as<BoardTextObject>(handler()->object(textId))->text(), QStringLiteral("Ünïcode text"));
    const auto storedText = std::dynamic_pointer_cast<BoardTextSyncEvent>(storedAt(kKeyBase + quint16(textId), since));
    QVERIFY(storedText);
    QCOMPARE(storedText->z, 8);
    QCOMPARE(storedText->creator_id, qint32(kLocal));
    // Each picture stores itself once the room granted it a z-order; they went on in their
    // z-order, so they asked, and were granted, in that order.
    QList<qint16> pictures;
    for (qint16 id : fresh) {
        if (as<BoardPictureObject>(handler()->object(id)))
            pictures << id;
    }
    QCOMPARE(pictures.size(), 3);
    QMap<int, QString> byZ;
    for (qint16 id : pictures) {
        QTRY_VERIFY(storedAt(kKeyBase + quint16(id), since));
        const auto stored = std::dynamic_pointer_cast<BoardPictureSyncEvent>(storedAt(kKeyBase + quint16(id), since));
        QVERIFY(stored->z >= 0);
        byZ.insert(stored->z, stored->path.section('/', -1));
    }
    QCOMPARE(byZ.values(), QStringList({"1.png", "2.png", "3.png"}));

    // Loaded again without sync: the room only hears the first copy go.
    QList<QPointer<BoardStandardObject>> copies;
    for (qint16 id : fresh)
        copies << handler()->object(id);
    const int again = lastSeq();
    QCOMPARE(m_view->loadDataFromFile(path, false), 13800);
    QVERIFY(flush());
    int sets = 0;
    int deletes = 0;
    for (const RoomRecord &r : m_student->records("on_kv_op_notify")) {
        if (r.seq <= again || quint32(r.args.value(1)) >= 0x6400F000u)
            continue;
        (r.args.value(0) == MultiSdk::kv_op_set ? sets : deletes) += 1;
    }
    QCOMPARE(sets, 0);
    QCOMPARE(deletes, 6);
    QCOMPARE(handler()->undoStack()->count(), 7);
    // Gone, though the board's own numbering may give their ids again.
    for (const QPointer<BoardStandardObject> &copy : copies)
        QTRY_VERIFY(!copy);
    QCOMPARE(m_view->boardScene()->writingLayer()->units().size(), 1);
}

void TestBoardObjects::damagedObjectRecords_data()
{
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<int>("objects");
    const auto header = [](QDataStream &s, qint32 kind, qint8 objectType) {
        s << kind << qint32(0) << qint32(1) << qint32(5) << qint32(1) << qint32(7) << qint32(0) << objectType
          << qint32(2) << qint16(0) << qint16(9) << qint32(1);
    };
    QByteArray sticker;
    {
        QDataStream s(&sticker, QIODevice::WriteOnly);
        header(s, 3, 8);
        s << qint32(1) << qint8(2) << qint16(100) << qint16(100) << qint32(10) << qint32(20);
    }
    QTest::newRow("whole") << sticker << 1;
    QTest::newRow("cut in the second") << (sticker + sticker.left(30)) << 1;
    QByteArray hugeShape;
    {
        QDataStream s(&hugeShape, QIODevice::WriteOnly);
        header(s, 2, 3);
        s << qint32(1) << qint32(2) << qint32(1) << qint32(3) << qint32(0x7fffffff);
    }
    QTest::newRow("huge point count") << (sticker + hugeShape) << 1;
    QByteArray hugeText;
    {
        QDataStream s(&hugeText, QIODevice::WriteOnly);
        header(s, 1, 1);
        s << qint32(0) << qint32(0) << qint16(0) << qint16(0) << qint8(0) << quint32(0x7ffffffe);
    }
    QTest::newRow("huge text length") << (sticker + hugeText) << 1;
}

void TestBoardObjects::damagedObjectRecords()
{
    QFETCH(QByteArray, tail);
    QFETCH(int, objects);
    QTemporaryDir dir;
    QFile file(dir.filePath("damaged.bs"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out << qint32(1) << QByteArray::fromHex("c4ca4238a0b923820dcc509a6f75849b");
    file.write(header + tail);
    file.close();
    m_view->loadDataFromFile(file.fileName(), false);
    QCOMPARE(handler()->objectIds().size(), objects);
}

void TestBoardObjects::coursewareBoardTakesTheRoomsShape()
{
    // The assistant opens a PDF for the class; the file cannot be fetched at first, so the
    // courseware has no pages when the student's shape for its board comes.
    constexpr quint16 kPdf = 12;
    TempHome home; // the fetched file's cache
    m_service.setFile("/files/pages.pdf", classroomfixture::samplePdf(3));
    // Shared with the service's hook, which outlives the case.
    auto served = std::make_shared<bool>(false);
    m_service.setFileHook("/files/pages.pdf", [served](const TestService::Request &, TestService::Reply &reply) {
        if (!*served) {
            reply.status = 503;
            reply.body = "busy";
        }
    });
    CWMetaSyncCmd meta;
    meta.cw_id = kPdf;
    meta.cw_zorder = m_zorder += 10; // in front
    meta.cw_type = CoursewarePdf;
    meta.uid = int(kLocal);
    meta.cw_name = QStringLiteral("pages.pdf");
    meta.cw_ori_url = m_service.httpUrl() + QStringLiteral("files/pages.pdf");
    QCOMPARE(m_assistant->kvSet(RoomKey::coursewareMetaKey(kPdf), ConvertSyncCmdToJson(&meta)), 0);
    QTRY_VERIFY(canvas()->GetCourseware(kPdf));
    CoursewareBaseWidget *pdf = canvas()->GetCourseware(kPdf);
    QCOMPARE(pdf->GetType(), int(CoursewarePdf));
    QPushButton *retry = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((retry = pdf->findChild<QPushButton *>(QStringLiteral("DownloadViewRetryBtn")))
                                 && retry->isVisible(),
                             10000);

    auto record = shapeRecord(320, 3, {{1, 2000, 2000}, {1, 6000, 5000}}, int(kStudent));
    QVERIFY(liveRecord(record, kPdf));
    QVERIFY(!pdf->GetBoardView());

    // Fetched again: the pages come, and with them the held shape.
    *served = true;
    QTest::mouseClick(retry, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(pdf->GetBoardView() && pdf->GetBoardView()->eventHandler()->object(320), 10000);
    BoardView *board = pdf->GetBoardView();
    auto *circle = as<BoardCircleShapeObject>(board->eventHandler()->object(320));
    QVERIFY(circle);
    const BoardPosition first = board->fromScenePos(circle->toScene(circle->points().first()));
    QCOMPARE(first.page, 1);
    QCOMPARE(first.point, QPointF(200, 200)); // 2000, 2000 on a board 1920 pixels wide
    // The room's later change of the same object reaches it at once.
    record->points = {{1, 3000, 2000}, {1, 6000, 5000}};
    QVERIFY(liveRecord(record, kPdf));
    QCOMPARE(board->eventHandler()->object(320), circle);
    QCOMPARE(board->fromScenePos(circle->toScene(circle->points().first())).point.x(), 300.0);
    QCOMPARE(m_assistant->kvDelete(RoomKey::coursewareMetaKey(kPdf)), 0);
}

void TestBoardObjects::recognisedStrokeReachesTheRoom_data()
{
    QTest::addColumn<QList<QPointF>>("stroke");
    QTest::addColumn<int>("objectType");
    QTest::newRow("rectangle") << QList<QPointF>{{120, 110}, {520, 112}, {522, 362}, {118, 358}, {120, 112}} << 3;
    QList<QPointF> star;
    for (int i = 0; i <= 10; ++i) {
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double radius = i % 2 ? 60 : 150;
        star << QPointF(400 + radius * std::cos(angle), 400 + radius * std::sin(angle));
    }
    QTest::newRow("star sticker") << star << 8;
}

// A stroke held still on the board: the writing layer's own recognition, with the recogniser
// library beside the test programs, replaces it by an object, and the room sees both.
void TestBoardObjects::recognisedStrokeReachesTheRoom()
{
    QFETCH(QList<QPointF>, stroke);
    QFETCH(int, objectType);
    BoardWritingLayer *layer = scene()->writingLayer();
    QTRY_VERIFY(layer->canvas());
    QVERIFY(clickTool(2) || m_view->action() == BoardActionPen);
    QTRY_COMPARE(m_view->action(), int(BoardActionPen));
    QVERIFY(layer->recognition() && layer->recognition()->client());
    QSignalSpy added(scene(), &BoardScene::elementAdded);
    const int since = lastSeq();
    const qint64 unit = holdStroke(stroke);
    QVERIFY(unit);
    QCOMPARE(added.count(), 1);
    BoardStandardObject *object = added.first().first().value<BoardStandardObject *>();
    QVERIFY(object);
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, m_view->mapFromScene(stroke.last()));
    QVERIFY(!layer->unit(quint64(unit)));
    const qint16 id = qint16(object->objectId());

    QVERIFY(m_student->waitFor("on_graph_data", [&](const RoomRecord &r) {
        const auto *d = reinterpret_cast<const uchar *>(r.data.constData());
        return r.seq > since && r.data.size() == 12 && qFromLittleEndian<qint64>(d + 4) == unit;
    }));
    if (objectType == 8)
        QTRY_VERIFY(object->z() != -1); // a sticker waits for its z-order like a text
    QTRY_VERIFY(storedAt(kKeyBase + quint16(id), since));
    const auto stored = std::dynamic_pointer_cast<BoardSyncEvent>(storedAt(kKeyBase + quint16(id), since));
    QCOMPARE(int(stored->object_type), objectType);
    QCOMPARE(stored->cw_id, qint32(kBoard));
    QCOMPARE(stored->creator_id, qint32(kLocal));
    if (auto *shape = qobject_cast<BoardShapeObject *>(object))
        QCOMPARE(std::dynamic_pointer_cast<BoardShapeSyncEvent>(stored)->type, shape->shapeType());
    // The held stroke never became a step of its own: the object is the one step.
    QCOMPARE(handler()->undoStack()->count(), 1);
}

QTEST_MAIN(TestBoardObjects)
#include "tst_boardobjects.moc"
