// Room commands reaching the classroom: courseware metas and states, the first full state,
// deleted keys, control messages with their senders, stroke events and id blocks. The local
// window and puppets of the room stand-in share one room.
#include "guispy.h"
#include "boardglobaldata.h"
#include "boardindicator.h"
#include "boardscene.h"
#include "boardview.h"
#include "boardviewmanager.h"
#include "boardwritinglayer.h"
#include "canvasview.h"
#include "classroomfixture.h"
#include "classroomwindow.h"
#include "coursewarebasewidget.h"
#include "klocale.h"
#include "logcapture.h"
#include "maintoolbarview.h"
#include "pcoursemanager.h"
#include "pkkvhandler.h"
#include "pkobject.h"
#include "ploginmanager.h"
#include "pstagemanager.h"
#include "roomkeys.h"
#include "roompuppet.h"
#include "serverconfig.h"
#include "synctypeconvert.h"
#include "temphome.h"
#include "toastwidget.h"
#include "testservice.h"
#include "wyxlog.h"
#include "zoneframefeed.h"
#include "zoneframewrapper.h"

#include <QDir>
#include <QTemporaryDir>
#include <QPushButton>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace KX;
using namespace classroomfixture;

namespace {
// The ids are fixed because some expected data spells them out: the stroke tables end in c8000000,
// which is 200 as a little-endian 32-bit value, and the hand-written away message carries uid 300.
// Changing a constant here means changing those literals too.
const quint32 kLocal = 100;
const quint32 kTeacher = 200;
const quint32 kStudent = 300;
// Each test case gets a room of its own: the room keeps its keys for those who join later.
quint32 s_room = 7200;
const char kCourse[] = "c-cmds";
// The deck the teacher's metas name, served by the test service.
QString s_deckUrl;

// The converter is given a base pointer, so it has to go by the command's real type. Callers may
// therefore pass any derived command by reference without losing its fields.
QByteArray json(const BaseCmd &cmd) { return ConvertSyncCmdToJson(&cmd); }

// The default url is read at each call, not once at start-up. That matters because s_deckUrl is
// empty until initTestCase fills it in.
QByteArray metaJson(int id, int z, const QString &url = s_deckUrl, int flags = 0, int type = CoursewarePdf)
{
    CWMetaSyncCmd meta;
    meta.cw_id = id;
    meta.cw_zorder = z;
    meta.cw_type = type;
    meta.cw_flags = flags;
    meta.uid = int(kTeacher);
    meta.cw_name = QStringLiteral("deck %1").arg(id);
    meta.cw_ori_url = url;
    return json(meta);
}

// A board-object command of a courseware: an id block claim, the smallest of them.
QByteArray boardJson(int cwId, int objectId, qint32 creator, int zorder = 0, int limit = 0)
{
    // With the default limit of 0 the command only serves to name a courseware and an object. The
    // full-state case passes 499 with object 300 to make a real range, 300 to 499, for the local
    // user. Object ids are narrowed to 16 bits, so keep them below 32768.
    BoardTagSyncEvent tag;
    tag.cw_id = cwId;
    tag.cw_zorder = zorder;
    tag.object_id = qint16(objectId);
    tag.creator_id = creator;
    tag.base = objectId;
    tag.limit = limit;
    return json(tag);
}

QByteArray totalJson(int maxId)
{
    CWTotalStateSyncCmd total;
    total.max_id = maxId;
    return json(total);
}

// A writing segment as a participant sends it: type 11, its version, then its fields.
QByteArray segment(int version, int size = 30)
{
    // Each byte from 4 on holds 0x40 plus its own index, so a misplaced copy shows at once: byte 4
    // is 0x44 and byte 29 is 0x5d. The expected rows of strokeEvent_data are written out from this
    // pattern.
    QByteArray d(size, '\0');
    d[0] = 11;
    d[1] = char(version);
    for (int i = 2; i < size; ++i)
        d[i] = char(i == 2 || i == 3 ? 0 : 0x40 + i); // board 0, then recognisable bytes
    return d;
}
} // namespace

// Most cases have one shape: init makes a fresh room with a teacher and a student puppet, openAs
// joins the local window, a puppet or the window acts, and the test waits for the effect before
// comparing. To show that something did not happen, a case first waits for a later message or log
// line, because an immediate check would pass before the first message was even handled.
class TestRoomCommands : public QObject
{
    Q_OBJECT
private:
    MultiSdk::IZoneFrame *frame() const { return ZoneFrameWrapper::instance()->GetZoneFrame(); }

    void settle() { m_room.settle(); }

    // The launcher opens the class as the given identity; back once the full state is applied
    // and both puppets are known.
    ClassroomWindow *openAs(int identity, const QString &mainFile = QString())
    {
        // Assigned on every call, also when empty, so that a main file set by an earlier case
        // cannot reach the next one. It must be in place before openLive starts the class.
        m_room.course.mainFile = mainFile;
        // A failed start yields null with only a warning, since a QVERIFY in here could not end
        // the calling test. Each caller therefore checks the pointer itself before using it.
        ClassroomWindow *window = m_room.openLive(identity);
        if (!window)
            qWarning() << "not ready";
        return window;
    }

    bool knows(quint32 uid)
    {
        // The details filled into info are dropped; only whether the local side already knows the
        // participant counts. Contest tests need this, as a puppet's own join can finish before
        // the local window hears of it.
        MultiSdk::UserInfo info;
        return ZoneFrameWrapper::instance()->GetUserInfo(uid, &info);
    }

    // Waits up to five seconds for a puppet to be told that the key was set. It returns a copy of
    // the record, or an empty optional on timeout, so callers must test the result before reading
    // its data.
    std::optional<RoomRecord> keySeen(RoomPuppet &puppet, quint32 key)
    {
        std::optional<RoomRecord> found;
        (void)QTest::qWaitFor(
            [&] {
                // The loop does not stop at a match, so when a key was set several times the
                // newest record wins. Argument 0 is the operation and argument 1 the key; deletes
                // of the same key are passed over.
                for (const RoomRecord &r : puppet.records(QStringLiteral("on_kv_op_notify"))) {
                    if (r.args.value(0) == MultiSdk::kv_op_set && quint32(r.args.value(1)) == key)
                        found = r;
                }
                return bool(found);
            },
            5000);
        return found;
    }

    // m_room has to be declared before m_service: members are initialised in declaration order,
    // and the reference is taken from the room object.
    Classroom m_room;
    TestService &m_service = m_room.service();
    // Valid only between init and cleanup. They are replaced for every case and every data row.
    RoomPuppet *m_teacher = nullptr;
    RoomPuppet *m_student = nullptr;

private slots:
    // Runs once, before any data function. The service must be started before files are served or
    // their urls asked for, and puppetMeta_data relies on that since it builds a url before init
    // has made a room.
    void initTestCase()
    {
        QVERIFY(m_room.start());
        m_room.course.id = QString::fromLatin1(kCourse);
        m_room.course.name = QStringLiteral("Commands");
        m_room.course.hostUid = int(kTeacher);
        for (const char *name : {"deck.pdf", "lesson.pdf", "a.pdf"})
            m_room.serveFile(QString::fromLatin1(name), samplePdf());
        s_deckUrl = m_room.fileUrl(QStringLiteral("deck.pdf"));
    }

    void init()
    {
        // Qt calls this before each data row as well, so every row plays in a new room, the first
        // being 7201. s_room keeps the current number, which contestStartAndStop uses to bring in
        // a further participant.
        m_room.begin(kLocal);
        m_room.course.room = ++s_room;
        // The second argument is the identity, in the same numbers openAs takes: 9 for a teacher,
        // 6 for a student.
        m_teacher = m_room.addPuppet(kTeacher, 9, QStringLiteral("teacher"));
        m_student = m_room.addPuppet(kStudent, 6, QStringLiteral("student"));
        QVERIFY(m_teacher && m_student);
    }

    void cleanup()
    {
        // The room is ended first and the pointers dropped after it, so a puppet of a finished
        // case cannot be used by mistake in the next.
        m_room.end();
        m_teacher = m_student = nullptr;
    }

    // The local teacher opens a courseware: the others learn its meta and the new total.
    void teacherOpensCourseware()
    {
        ClassroomWindow *window = openAs(9);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        CoursewareInfo info;
        // Id and z-order are drawn from the shared counters before opening, as the values sent to
        // the others are compared with them below.
        info.id = NextCoursewareId();
        info.zorder = NextZOrder();
        info.type = CoursewarePdf;
        info.file_name = QStringLiteral("lesson.pdf");
        info.original_file_url = m_room.fileUrl(info.file_name);
        canvas->OpenAndSyncCW(info);
        // Compared without waiting: the new courseware has to be in front as soon as OpenAndSyncCW
        // returns, not only after the room has echoed it.
        QCOMPARE(canvas->GetCurrDisplayWidget(), canvas->GetCourseware(info.id));

        // The check is made on what the student puppet received, so it covers the whole way out:
        // the key, the JSON and the delivery by the room.
        const auto meta = keySeen(*m_student, RoomKey::coursewareMetaKey(info.id));
        QVERIFY(meta);
        // cmd owns the parsed command and read only points into it, so cmd has to outlive the
        // comparisons. The cast gives null, and the test fails, if the JSON turns out to be
        // another kind of command.
        const auto cmd = ConvertJsonToSyncCmd(meta->data);
        const auto *read = dynamic_cast<const CWMetaSyncCmd *>(cmd.get());
        QVERIFY(read);
        QCOMPARE(read->cw_zorder, int(info.zorder));
        QCOMPARE(read->cw_name, info.file_name);
        QVERIFY(read->cw_package_url.isEmpty());
        const auto total = keySeen(*m_student, RoomKey::kCoursewareTotalKey);
        QVERIFY(total);
        const auto totalCmd = ConvertJsonToSyncCmd(total->data);
        QVERIFY(dynamic_cast<const CWTotalStateSyncCmd *>(totalCmd.get()));
        // The new courseware took the next free id, so the announced total must be exactly that
        // id.
        QCOMPARE(dynamic_cast<const CWTotalStateSyncCmd *>(totalCmd.get())->max_id, int(info.id));
    }

    void puppetMeta_data()
    {
        // A negative value is a marker, not an offset: puppetMeta turns it into z-order 1. The
        // offsets cannot be turned into final z-orders here, because the top is known only once
        // the window is open.
        QTest::addColumn<int>("zAbove"); // added to the current top z-order; negative: z-order 1
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("logged");
        const QString served = m_room.fileUrl(QStringLiteral("a.pdf"));
        QTest::newRow("above the top") << 5 << served << true << true << QString();
        QTest::newRow("below the top") << -1 << served << true << false
                                       << QStringLiteral("Handle cw meta data exception, zorder id not max!!");
        // An empty url is accepted while a url with a scheme other than a web one is refused, so
        // the refusal must not be widened to "no valid url". Metas without a url are also how
        // whiteboards are announced in the cases below.
        QTest::newRow("no url") << 5 << QString() << true << true << QString();
        QTest::newRow("file url") << 5 << QStringLiteral("file:///etc/passwd") << false << false
                                  << QStringLiteral("cw meta refused, not a web url:cw_id=11");
        QTest::newRow("other scheme") << 5 << QStringLiteral("smb://host/share/a.pdf") << false << false
                                      << QStringLiteral("cw meta refused, not a web url:cw_id=11");
    }

    // A teacher puppet's meta: shown when above the top, hidden behind it otherwise.
    void puppetMeta()
    {
        QFETCH(int, zAbove);
        QFETCH(QString, url);
        QFETCH(bool, opened);
        QFETCH(bool, shown);
        QFETCH(QString, logged);
        ClassroomWindow *window = openAs(6);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        CoursewareBaseWidget *before = canvas->GetCurrDisplayWidget();
        QVERIFY(before);
        // Capture starts after the window is open and before the meta is sent, so the expected
        // line can only come from this meta or what follows it.
        LogCapture log;
        // Worked out at this point because opening the class has already moved the top. With a top
        // of 2, for example, the offset 5 gives 7.
        const int z = zAbove < 0 ? 1 : GetMaxZOrder() + zAbove;
        QCOMPARE(m_teacher->kvSet(RoomKey::coursewareMetaKey(11), metaJson(11, z, url)), 0);
        // A refused meta leaves no widget to wait for, so its log line serves as the sign that it
        // was handled. Without that wait the absence check below would pass at once and prove
        // nothing.
        if (opened)
            QTRY_VERIFY(canvas->GetCourseware(11));
        else
            QTRY_VERIFY(log.contains(logged));
        QCOMPARE(canvas->GetCourseware(11) != nullptr, opened);
        // The extra test of opened keeps a refused row from counting as shown should both sides of
        // the comparison be null.
        QCOMPARE(canvas->GetCurrDisplayWidget() == canvas->GetCourseware(11) && opened, shown);
        if (!shown)
            QCOMPARE(canvas->GetCurrDisplayWidget(), before);
        if (!logged.isEmpty())
            QVERIFY(log.contains(logged));
        // The counter stands at 10 while no meta has been accepted, so 11 is the first id that
        // moves it. A refused meta must leave it alone, or ids handed out later would skip
        // numbers.
        QCOMPARE(GetMaxCoursewareId(), opened ? quint16(11) : quint16(10));
    }

    // Board objects never bring their courseware to the front, whatever their z-order says.
    void boardCommandKeepsTheDisplay()
    {
        ClassroomWindow *window = openAs(6);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        QCOMPARE(m_teacher->kvSet(RoomKey::coursewareMetaKey(11), metaJson(11, GetMaxZOrder() + 1)), 0);
        QTRY_COMPARE(canvas->GetCurrDisplayWidget(), canvas->GetCourseware(11));
        // Taken once courseware 11 is in front, so that a change caused by the board command,
        // which claims z-order 999, would show in the comparison at the end.
        const quint16 top = GetMaxZOrder();
        QCOMPARE(m_teacher->kvSet(RoomKey::boardObjectKey(9), boardJson(1, 9, kTeacher, 999)), 0);
        // Keys arrive in order: once the next meta is here, the board command was handled.
        QCOMPARE(m_teacher->kvSet(RoomKey::coursewareMetaKey(12), metaJson(12, 1)), 0);
        // Courseware 12 has z-order 1, below the top, so this marker itself changes neither the
        // display nor the highest z-order.
        QTRY_VERIFY(canvas->GetCourseware(12));
        QCOMPARE(canvas->GetCurrDisplayWidget(), canvas->GetCourseware(11));
        QCOMPARE(GetMaxZOrder(), top);
    }

    // An empty room: the default whiteboard, then the course's main courseware on top of it.
    void fullStateWithoutMetas()
    {
        ClassroomWindow *window = openAs(6, QStringLiteral("lesson.pdf"));
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        // Ids follow the order of opening: the whiteboard takes 1 and the main courseware 2.
        CoursewareBaseWidget *board = canvas->GetCourseware(1);
        CoursewareBaseWidget *main = canvas->GetCourseware(2);
        QVERIFY(board);
        QVERIFY(main);
        QVERIFY(main->GetZOrder() > board->GetZOrder());
        QCOMPARE(canvas->GetCurrDisplayWidget(), main);
        // With nothing stored in the room the window publishes both metas itself, even though it
        // joined as a student. The teacher puppet seeing the two keys proves that.
        QVERIFY(keySeen(*m_teacher, RoomKey::coursewareMetaKey(1)));
        QVERIFY(keySeen(*m_teacher, RoomKey::coursewareMetaKey(2)));
    }

    // A student who entered before the teacher opened its own board and main courseware; the
    // teacher's metas of the same ids then say which is in front, by their z-order.
    void knownCoursewareComesToTheFront()
    {
        ClassroomWindow *window = openAs(6, QStringLiteral("lesson.pdf"));
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        // These pointers are kept for the whole case. Comparing the display with them later shows
        // that a meta for an id already open moves the existing widget instead of opening a second
        // one.
        CoursewareBaseWidget *board = canvas->GetCourseware(1);
        CoursewareBaseWidget *main = canvas->GetCourseware(2);
        QVERIFY(board);
        QVERIFY(main);
        QCOMPARE(canvas->GetCurrDisplayWidget(), main);
        const int top = GetMaxZOrder();
        QCOMPARE(m_teacher->kvSet(RoomKey::coursewareMetaKey(1), metaJson(1, top + 1, QString(), 0x1, CoursewareBoard)), 0);
        QTRY_COMPARE(canvas->GetCurrDisplayWidget(), board);
        // It has to be top + 2, since the board took top + 1 just before. The same value would not
        // lie above the board.
        QCOMPARE(m_teacher->kvSet(RoomKey::coursewareMetaKey(2), metaJson(2, top + 2, m_room.fileUrl(QStringLiteral("lesson.pdf")), 0x2)), 0);
        QTRY_COMPARE(canvas->GetCurrDisplayWidget(), main);
        QCOMPARE(int(GetMaxZOrder()), top + 2);
        // A meta below the top changes nothing.
        QCOMPARE(m_teacher->kvSet(RoomKey::coursewareMetaKey(1), metaJson(1, 1, QString(), 0x1, CoursewareBoard)), 0);
        QCOMPARE(m_teacher->kvSet(RoomKey::coursewareMetaKey(12), metaJson(12, 1)), 0);
        // Courseware 12 is the marker that the low board meta before it was handled; with z-order
        // 1 it stays behind and does not disturb the last comparison.
        QTRY_VERIFY(canvas->GetCourseware(12));
        QCOMPARE(canvas->GetCurrDisplayWidget(), main);
    }

    // One state with the duplicates a long class leaves: the highest key of a kind counts.
    void fullStateKeepsTheLastOfAKind()
    {
        // Filled in any order, the map hands its entries out by ascending key, so the teacher
        // stores them in key order.
        QMap<uint, QByteArray> state;
        state.insert(RoomKey::coursewareMetaKey(1), metaJson(1, 3, QString(), 0x1, CoursewareBoard));
        // The highest z-order of the three metas, 7 against 3 and 5, belongs to neither the
        // highest id nor the last key. Courseware 11 in front therefore shows that z-order
        // decides.
        state.insert(RoomKey::coursewareMetaKey(11), metaJson(11, 7));
        state.insert(RoomKey::coursewareMetaKey(12), metaJson(12, 5));
        // The larger number sits under the lower key on purpose. The expected maximum of 30 shows
        // that the last key is taken and not the largest value, which would give 40.
        state.insert(RoomKey::kCoursewareTotalKey, totalJson(40));
        state.insert(RoomKey::kCoursewareTotalKey + 1, totalJson(30));
        // JSON cut off in the middle: it must be logged and skipped without stopping the rest of
        // the state from being applied.
        state.insert(RoomKey::coursewareStateKey(5), QByteArray("{\"type\":5,\"data\":"));
        // Answer-sheet boards: only the higher id's commands are kept.
        state.insert(RoomKey::boardObjectKey(20), boardJson(1000, 20, kTeacher));
        // The ids run 1000, 1001, 1001, 1000 in key order. The switch to 1001 has to drop what was
        // kept for 1000, and the late 1000 must not switch back, which leaves the two commands of
        // 1001.
        state.insert(RoomKey::boardObjectKey(21), boardJson(1001, 21, kTeacher));
        state.insert(RoomKey::boardObjectKey(22), boardJson(1001, 22, kTeacher));
        state.insert(RoomKey::boardObjectKey(23), boardJson(1000, 23, kTeacher));
        // The local user's own objects and block: its ids go on from there.
        state.insert(RoomKey::boardObjectKey(300), boardJson(1, 300, kLocal, 0, 499));
        state.insert(RoomKey::pkPackageKey(1), QByteArray("\x01first", 6));
        state.insert(RoomKey::pkPackageKey(2), QByteArray("\x02last", 5));
        PKMetaSyncCmd pk;
        // A default PK meta stands for a contest that is on: the window ends up with a contest
        // object and the button lit. Contrast contestStartAndStop, where available set to false
        // gives the object without the lit button.
        state.insert(RoomKey::kPKMetaKey, json(pk));

        // The teacher left it all in the room before the local student joins.
        for (auto it = state.constBegin(); it != state.constEnd(); ++it)
            QCOMPARE(m_teacher->kvSet(it.key(), it.value()), 0);
        // Without this the local window could join while some keys were still on their way and get
        // them as single updates, not as part of the full state.
        QVERIFY(m_teacher->settle());
        LogCapture log;
        // The whole state is parsed and applied inside this call, which is why the log capture has
        // to exist before it.
        ClassroomWindow *window = openAs(6);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        QVERIFY(log.contains(QStringLiteral("parse kv sync json data failed: {\"type\":5,\"data\":")));
        QVERIFY(canvas->GetCourseware(1));
        QVERIFY(canvas->GetCourseware(12));
        QCOMPARE(canvas->GetCurrDisplayWidget(), canvas->GetCourseware(11));
        // 7 is the z-order of courseware 11, and the 30 below is the total under the higher key.
        // It outranks 12, the highest id among the metas.
        QCOMPARE(GetMaxZOrder(), quint16(7));
        QCOMPARE(GetMaxCoursewareId(), quint16(30));
        QCOMPARE(canvas->GetAnswerSheetBoardId(), quint16(1001));
        QCOMPARE(int(canvas->GetAnswerSheetBoardData().size()), 2);
        QVERIFY(canvas->GetPKObject());
        // Every package, by its number, before the meta.
        QCOMPARE(canvas->GetPKObject()->handler()->packages().keys(), QList<int>({1, 2}));
        QVERIFY(canvas->IsPKButtonOn());
        // Comes from object 300 alone: its creator is the local user and it carries the range 300
        // to 499. The other board objects belong to the teacher.
        QVERIFY(BoardGlobalData::getInstance()->hasIdRange());
    }

    void deletedKey_data()
    {
        // The top byte of a key is its kind, the number each row name starts with, and the low
        // bytes say which item is meant: 0x0000000C is kind 0 for id 12, the courseware deletedKey
        // opens, and 0x080003E9 is kind 8 for 1001.
        QTest::addColumn<uint>("key");
        QTest::addColumn<bool>("coursewareStays");
        QTest::addColumn<bool>("layoutStays");
        QTest::addColumn<bool>("contestStays");
        // Empty in every row, so each of them takes the branch that forbids the line "answer sheet
        // closed". No answer sheet is opened in this setup, so even the delete for 1001 has none
        // to close.
        QTest::addColumn<QString>("logged");
        QTest::newRow("0: its courseware") << 0x0000000Cu << false << true << true << QString();
        QTest::newRow("0: another id") << 0x0000000Du << true << true << true << QString();
        QTest::newRow("1: meta, not handled") << 0x0100000Cu << true << true << true << QString();
        QTest::newRow("3: a page of the courseware") << 0x0300700Cu << true << true << true << QString();
        QTest::newRow("5: enlarged tiles") << 0x05000000u << true << false << true << QString();
        // What these two close is shown by the tools' own tests; the rest of the canvas stays.
        QTest::newRow("7: praise ranking") << 0x07000000u << true << true << true << QString();
        QTest::newRow("8: the answer sheet") << 0x080003E9u << true << true << true << QString();
        QTest::newRow("8: another page") << 0x08000002u << true << true << true << QString();
        QTest::newRow("9: contest meta") << 0x09000000u << true << true << false << QString();
        QTest::newRow("0x64: a board object") << 0x64000007u << true << true << true << QString();
    }

    void deletedKey()
    {
        QFETCH(uint, key);
        QFETCH(bool, coursewareStays);
        QFETCH(bool, layoutStays);
        QFETCH(bool, contestStays);
        QFETCH(QString, logged);
        ClassroomWindow *window = openAs(6);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        // Courseware, enlarged tile and contest are all set up for every row. Each delete then has
        // two or more things it must leave alone, not just the one it may remove.
        QCOMPARE(m_teacher->kvSet(RoomKey::coursewareMetaKey(12), metaJson(12, GetMaxZOrder() + 1)), 0);
        UserCameraStateCmd tiles;
        tiles.data.append(BigViewState{int(kStudent), 1, 2, 0, 1, 300, 200, 0});
        QCOMPARE(m_teacher->kvSet(RoomKey::kUserCameraKey, json(tiles)), 0);
        PKMetaSyncCmd pk;
        QCOMPARE(m_teacher->kvSet(RoomKey::kPKMetaKey, json(pk)), 0);
        PBigViewEntry entry;
        // All three must be there before the delete is sent, or a slow set-up would look like
        // something the delete removed. Only the return value of getBigViewRect matters; entry is
        // a place for its output.
        QTRY_VERIFY(canvas->GetCourseware(12) && canvas->IsPKButtonOn()
                    && PCourseManager::getInstance()->getBigViewRect(int(kStudent), entry));

        LogCapture log;
        QCOMPARE(m_teacher->kvDelete(key), 0);
        // What the delete closes is gone once the room's next message has come through.
        QVERIFY(m_room.passedThrough(m_teacher));
        // Widgets closed with deleteLater live on until their deferred delete event is delivered.
        // Sending those events now makes the state below final, so plain comparisons are enough.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(canvas->GetCourseware(12) != nullptr, coursewareStays);
        QCOMPARE(PCourseManager::getInstance()->getBigViewRect(int(kStudent), entry), layoutStays);
        QCOMPARE(canvas->IsPKButtonOn(), contestStays);
        QCOMPARE(canvas->GetPKObject() != nullptr, contestStays);
        QVERIFY(canvas->GetCourseware(1));
        if (!logged.isEmpty())
            QVERIFY(log.contains(logged));
        else
            QVERIFY(!log.contains(QStringLiteral("answer sheet closed")));
    }

    // Deleting the rotation key stops the rotation here, without writing anything back.
    void deletedRotationStopsWithoutWriting()
    {
        // The local user is a teacher here, the identity that drives the class, so a write back to
        // the room is a real possibility to rule out.
        ClassroomWindow *window = openAs(9);
        QVERIFY(window);
        PStageManager *stage = PStageManager::getInstance();
        RotateStageData rotation;
        rotation.is_on = true;
        rotation.time = 30;
        QCOMPARE(m_teacher->kvSet(RoomKey::kRotateStageKey, json(rotation)), 0);
        QTRY_VERIFY(stage->isRotating());
        QCOMPARE(m_teacher->kvDelete(RoomKey::kRotateStageKey), 0);
        // Waits for the delete itself to reach the student, so that the clear below also removes
        // its record. That record carries the same key and would fail the loop at the end.
        QVERIFY(m_student->waitFor(QStringLiteral("on_kv_op_notify"), [](const RoomRecord &r) {
            return r.args.value(0) == MultiSdk::kv_op_delete && quint32(r.args.value(1)) == RoomKey::kRotateStageKey;
        }));
        m_student->clear();
        QTRY_VERIFY(!stage->isRotating());
        // A control message after it: once that is here, a write would have been too.
        QCOMPARE(frame()->send_ctrl_msg(0, 0, reinterpret_cast<const unsigned char *>("x"), 1), 0);
        // The message goes out on the local window's own connection, behind anything the window
        // may have written, so its arrival ends the wait for such a write.
        QVERIFY(m_student->waitFor(QStringLiteral("on_ctrl_message")));
        for (const RoomRecord &r : m_student->records(QStringLiteral("on_kv_op_notify")))
            QVERIFY(quint32(r.args.value(1)) != RoomKey::kRotateStageKey);
    }

    void ctrlSender_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("fromStudent");
        QTest::addColumn<bool>("fromTeacher");
        // Takes the command by value, so each row gets its own copy with the uid set and the
        // temporary passed in can be of any command type that has a uid.
        const auto withUid = [](auto cmd, qint32 uid) {
            cmd.uid = uid;
            return json(cmd);
        };
        const int s = int(kStudent);
        QTest::newRow("2 hand-up, the student's") << withUid(HandupCmd(), s) << true << false;
        // Only ever received, so written here by hand.
        QTest::newRow("43 away, the student's")
            << QByteArray("{\"type\":43,\"data\":{\"uid\":300,\"state\":1}}") << true << false;
        QTest::newRow("7 praise") << withUid(PraiseCmd(), s) << false << true;
        QTest::newRow("8 echo") << withUid(ReportEchoCmd(), int(kLocal)) << false << true;
        QTest::newRow("13 score") << withUid(ScoreSyncCmd(), quint32(s)) << false << true;
        QTest::newRow("20 gadget closed") << json(GadgetDestroyCmd()) << false << true;
        QTest::newRow("21 dice") << json(DiceGadgetPlayCmd()) << false << true;
        QTest::newRow("23 race finished") << withUid(RaceGadgetFinishCmd(), s) << false << true;
        QTest::newRow("24 timer") << json(TimerGadgetStartCmd()) << false << true;
        QTest::newRow("46 pre-open camera") << json(PreOpenCameraCmd()) << false << true;
        // The same object serves two rows. Each row keeps the bytes made at that moment, so
        // setting student to 1 afterwards does not touch the first. That one field turns a start,
        // which is the teacher's, into a press, which is the student's.
        RaceGadgetStartCmd start;
        start.uid = s;
        QTest::newRow("22 race start") << json(start) << false << true;
        start.student = 1;
        QTest::newRow("22 race press, the student's") << json(start) << true << false;
        // The same type is judged by its state: a card with state 1 is accepted from both senders,
        // one with state 2 only from the teacher.
        AnswerCardSyncCmd card;
        card.state = 1;
        QTest::newRow("12 card committed") << json(card) << true << true;
        card.state = 2;
        QTest::newRow("12 card other state") << json(card) << false << true;
        PPTTriggerSyncCommand trigger;
        // No courseware 77 is opened in these tests, so an accepted trigger has no slides to act
        // on.
        trigger.cw_id = 77;
        QTest::newRow("30 slide trigger") << json(trigger) << false << true;
        QTest::newRow("45 device state") << json(UserDeviceAuthorizationStateCmd()) << true << true;
    }

    // Every sender rule, fed to the dispatch as from a student and from a teacher.
    void ctrlSender()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, fromStudent);
        QFETCH(bool, fromTeacher);
        ClassroomWindow *window = openAs(6);
        QVERIFY(window);
        const auto cmd = ConvertJsonToSyncCmd(body);
        QVERIFY(cmd);
        // One body is sent by both puppets in turn, and acts picks the expectation for the current
        // one. The rule is checked twice: directly in the window's table, then by sending the
        // message through the room.
        for (RoomPuppet *sender : {m_student, m_teacher}) {
            const bool acts = sender == m_student ? fromStudent : fromTeacher;
            const QString who = QStringLiteral("sender %1").arg(sender->uid());
            // The window's own table, also for what a room would pass unchecked.
            QVERIFY2(ClassroomWindow::AcceptsCtrlSender(sender->uid(), *cmd) == acts, qPrintable(who));
            // A new capture and an emptied record list for each sender, so that a refusal of the
            // student's message is not counted against the teacher's.
            LogCapture log;
            sender->clear();
            // Returns 0 for a message that will be refused too: the code covers the sending only,
            // and a refusal shows up later as on_error or in the log. Hence the wait before either
            // is looked at.
            QCOMPARE(sender->sendCtrl(0, 0, body), 0);
            QVERIFY(m_room.passedThrough(sender));
            const QString refused =
                QStringLiteral("ctrl message refused:sender_id=%1,type=%2").arg(sender->uid()).arg(cmd->type);
            if (acts) {
                QVERIFY2(!log.contains(refused), qPrintable(who));
                QVERIFY2(sender->records(QStringLiteral("on_error")).isEmpty(), qPrintable(who));
            } else {
                // Refused by the room (the sender is told) or, past it, by the window.
                QVERIFY2(log.contains(refused) || !sender->records(QStringLiteral("on_error")).isEmpty(), qPrintable(who));
            }
        }
    }

    // Junk from a participant, stored in the room before the join and then sent as a flood, costs
    // the log a few cut lines, not its own size.
    void junkFloodKeepsTheLogSmall()
    {
        // Counts UTF-8 bytes, not characters, and leaves line ends out. Close enough for limits of
        // 200 KiB against megabytes of input.
        const auto bytesOf = [](const QStringList &lines) {
            qint64 n = 0;
            for (const QString &line : lines)
                n += line.toUtf8().size();
            return n;
        };
        const QByteArray junk(60000, 'j');
        // 100 values of a little over 60000 bytes make about 6 MB in the room. The number at the
        // end makes each value different, so none can pass as a repeat of another.
        for (int i = 0; i < 100; ++i)
            QCOMPARE(m_teacher->kvSet(RoomKey::coursewareMetaKey(quint16(1000 + i)), junk + QByteArray::number(i)), 0);
        QVERIFY(m_teacher->settle());
        LogCapture log;
        ClassroomWindow *window = openAs(6);
        QVERIFY(window);
        const qint64 atJoin = bytesOf(log.lines());
        // 200 * 1024 is 204800 bytes, about a thirtieth of the stored junk. A log that copied even
        // four of the values in full would exceed it.
        QVERIFY2(atJoin < 200 * 1024, qPrintable(QString::number(atJoin)));
        const QStringList parsed = log.lines().filter(QStringLiteral("parse kv sync json data failed: "));
        // Needed before the next check, whose failure text reads the first element of this list.
        QVERIFY(!parsed.isEmpty());
        // 60001 is the 60000 bytes of junk plus a one-digit number, so the cut line still gives
        // the full length and a hash that tells one value from another.
        QVERIFY2(log.contains(QStringLiteral("...(len=60001,md5=48e7cd853746c2e1aaf973f0ec09b568)")),
                 qPrintable(parsed.first().left(400)));

        // The join and the flood are measured apart, each against the full limit.
        log.clear();
        for (int i = 0; i < 200; ++i)
            QCOMPARE(m_teacher->sendCtrl(0, 0, junk), 0);
        settle();
        // Waiting for a first parse line makes sure the flood has reached the window; an empty log
        // would pass the size check for the wrong reason. The settle after it lets the remaining
        // messages add their lines before the count.
        QTRY_VERIFY(!log.lines().filter(QStringLiteral("parse ctrl json data failed: ")).isEmpty());
        settle();
        const qint64 flood = bytesOf(log.lines());
        QVERIFY2(flood < 200 * 1024, qPrintable(QString::number(flood)));
    }

    // A student holding the board may run slide triggers; an unknown sender may do nothing managed.
    void boardHolderAndStrangers()
    {
        ClassroomWindow *window = openAs(6);
        QVERIFY(window);
        PPTTriggerSyncCommand trigger;
        trigger.cw_id = 77;
        // Checked before the grant as well, so that the later success can be put down to the board
        // right and not to a rule that lets any student through.
        QVERIFY(!ClassroomWindow::AcceptsCtrlSender(kStudent, trigger));
        QCOMPARE(m_teacher->setState(MultiSdk::op_set_user_bits, kStudent, MultiSdk::auth), 0);
        // The grant travels through the room. The window judges senders by its own user list, so
        // the trigger may only be sent once the bit has arrived there.
        QTRY_VERIFY(([&] {
            MultiSdk::UserInfo info;
            return ZoneFrameWrapper::instance()->GetUserInfo(kStudent, &info) && (info.state_bits & MultiSdk::auth);
        }()));
        LogCapture log;
        QCOMPARE(m_student->sendCtrl(0, 0, json(trigger)), 0);
        QVERIFY(m_room.passedThrough(m_student));
        QVERIFY(!log.contains(QStringLiteral("ctrl message refused")));
        // No refusal in the log would also be true of a message that got lost. This line shows
        // that the trigger was acted on and got as far as looking for courseware 77.
        QVERIFY(log.contains(QStringLiteral("not found,cw_id=77")));
        PraiseCmd praise;
        // 4242 never joined the room, so there is no user information to base a permission on, and
        // the answer has to be no.
        QVERIFY(!ClassroomWindow::AcceptsCtrlSender(4242, praise));
    }

    // Through the room: what the room refuses never arrives, what it passes acts.
    void roomPassesWhatTheTableAccepts()
    {
        ClassroomWindow *window = openAs(6);
        QVERIFY(window);
        ZoneFrameWrapper *room = ZoneFrameWrapper::instance();
        // The spies are connected before the first message is sent, since a signal emitted earlier
        // would go unrecorded.
        GuiSpy praised(room, &ZoneFrameWrapper::signal_on_user_praised);
        GuiSpy handup(room, &ZoneFrameWrapper::signal_on_user_handup);
        GuiSpy devices(room, &ZoneFrameWrapper::signal_on_user_dev_auth_state_changed);
        PraiseCmd praise;
        praise.uid = int(kStudent);
        (void)m_student->sendCtrl(0, 0, json(praise));
        HandupCmd hand;
        hand.uid = int(kStudent);
        QCOMPARE(m_student->sendCtrl(0, 0, json(hand)), 0);
        // The hand-up follows the praise from the same student. Once it is here the praise would
        // have been too, which gives the count of zero below its meaning.
        QTRY_COMPARE(handup.size(), 1);
        QCOMPARE(handup.first().first().toUInt(), kStudent);
        QCOMPARE(praised.size(), 0);
        QCOMPARE(m_teacher->sendCtrl(0, 0, json(praise)), 0);
        QTRY_COMPARE(praised.size(), 1);
        QCOMPARE(praised.first().first().toUInt(), kStudent);
        // The body holds no uid, yet the signal has to report 300: the student is identified by
        // the sender of the message, not by its content.
        QCOMPARE(m_student->sendCtrl(0, 0, "{\"type\":45,\"data\":{\"state_bits\":5}}"), 0);
        QTRY_COMPARE(devices.size(), 1);
        QCOMPARE(devices.first().at(0).toUInt(), kStudent);
        QCOMPARE(devices.first().at(1).toUInt(), 5u);
    }

    // The echo report is the local user's, and only in a live class.
    void echoReport()
    {
        QPointer<ClassroomWindow> window = openAs(6);
        QVERIFY(window);
        ReportEchoCmd echo;
        echo.uid = int(kLocal);
        QCOMPARE(m_teacher->sendCtrl(0, 0, json(echo)), 0);
        QTRY_COMPARE(m_service.requests("/course/room/echo/report").size(), 1);
        // Another user's echo, then the local user's again: once that second report is here, one
        // for the other user would have been made before it.
        echo.uid = int(kStudent);
        QCOMPARE(m_teacher->sendCtrl(0, 0, json(echo)), 0);
        echo.uid = int(kLocal);
        QCOMPARE(m_teacher->sendCtrl(0, 0, json(echo)), 0);
        QTRY_COMPARE(m_service.requests("/course/room/echo/report").size(), 2);
        // The wait above ends as soon as two reports exist, so a third could still be under way.
        // Letting the teacher's messages pass through and counting again rules that out.
        QVERIFY(m_room.passedThrough(m_teacher));
        QCOMPARE(m_service.requests("/course/room/echo/report").size(), 2);
    }

    void strokeEvent_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("expected"); // empty: dropped
        // A stroke comes out as 34 bytes, the 30 of a full segment and 4 for the author. Version 2
        // fills all 30; version 1 fills 28, and the last two stay zero even when the sender
        // supplied them. That is why the 30-byte and the 28-byte version 1 rows expect the same
        // result.
        const QByteArray v2 = segment(2);
        const QByteArray v1 = segment(1);
        const QByteArray v0 = segment(0);
        // The segment's bytes, then the teacher (200) as author, little-endian.
        QTest::newRow("version 2") << v2
                                   << QByteArray::fromHex("0b020000"
                                                          "4445464748494a4b4c4d4e4f505152535455565758595a5b5c5d"
                                                          "c8000000");
        QTest::newRow("version 1: bytes 28-29 zero") << v1
                                                     << QByteArray::fromHex("0b010000"
                                                                            "4445464748494a4b4c4d4e4f5051525354555657"
                                                                            "58595a5b"
                                                                            "0000"
                                                                            "c8000000");
        QTest::newRow("version 1 of 28 bytes") << v1.left(28)
                                               << QByteArray::fromHex("0b010000"
                                                                      "4445464748494a4b4c4d4e4f5051525354555657"
                                                                      "58595a5b"
                                                                      "0000"
                                                                      "c8000000");
        // The type stays 11, the version byte becomes 2 and the other 28 bytes are zero. Only the
        // author at the end comes from the event, so an unknown version is neither dropped nor
        // read.
        QTest::newRow("version 0: nothing copied") << v0
                                                   << QByteArray::fromHex("0b02"
                                                                          "00000000000000000000000000000000000000000000"
                                                                          "000000000000"
                                                                          "c8000000");
        // One byte below each limit: version 2 needs 30 bytes and version 1 needs 28. The third
        // row stops after the type, so not even the version can be read.
        QTest::newRow("version 2, short") << v2.left(29) << QByteArray();
        QTest::newRow("version 1, short") << v1.left(27) << QByteArray();
        QTest::newRow("no version byte") << v2.left(1) << QByteArray();
        // An erase has type 12 and is queued unchanged at its 12 bytes, without an author added at
        // the end as for strokes.
        QByteArray erase(12, '\0');
        erase[0] = 12;
        erase[1] = 1;
        erase[4] = 9;
        QTest::newRow("erase: as received") << erase << QByteArray::fromHex("0c0100000900000000000000");
    }

    void strokeEvent()
    {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, expected);
        ClassroomWindow *window = openAs(6);
        QVERIFY(window);
        // Board 0 has no view here: what reaches it waits, as it was made, for one.
        BoardViewManager *boards = BoardViewManager::getInstance();
        // The first byte alone selects the queue to watch, erases for 12 and pens for the rest.
        // Every row has at least that one byte.
        const bool erase = data.at(0) == 12;
        // Reads the queue afresh at each call, as the waiting macros evaluate it again and again
        // until the new entry is there.
        const auto waiting = [&] { return erase ? boards->pendingErases(0) : boards->pendingPens(0); };
        const int before = waiting().size();
        LogCapture log;
        QCOMPARE(m_teacher->sendGraph(1, data), 0);
        if (expected.isEmpty()) {
            // A whole segment after it: once that waits, the short one was handled.
            const QByteArray marker = segment(2);
            QCOMPARE(m_teacher->sendGraph(1, marker), 0);
            // Exactly one more entry than before: the marker is in the queue and the short segment
            // is not. Two more would mean it had been let through.
            QTRY_COMPARE(waiting().size(), before + 1);
            // Only the first 30 bytes are compared, because the author has been added behind them.
            QCOMPARE(waiting().first().left(30).toHex(), marker.toHex());
            QVERIFY(log.contains(QStringLiteral("short graph event dropped:sender_id=%1").arg(kTeacher)));
        } else {
            QTRY_COMPARE(waiting().size(), before + 1);
            QCOMPARE(waiting().first().toHex(), expected.toHex());
        }
    }

    // After a rebuild the mask goes a second after the full state, with a short fade.
    void rebuildMaskFadesAfterTheFullState()
    {
        ClassroomWindow *window = openAs(6);
        QVERIFY(window);
        // The first join shows no mask.
        QVERIFY(!window->rebuildMask());
        QVERIFY(!window->maskFadeTimer()->isActive());
        // Dropping the connection makes the window join again. That is the rebuild, and the only
        // way the mask appears in this case.
        QVERIFY(m_room.dropLocalConnection());
        QTRY_VERIFY(window->rebuildMask());
        // A guarded pointer, so that the end of the case can tell whether the widget was really
        // destroyed and not just forgotten by the window.
        QPointer<QWidget> mask = window->rebuildMask();
        QTRY_VERIFY(window->maskFadeTimer()->isActive());
        QCOMPARE(window->maskFadeTimer()->interval(), 1000);
        // The timeout is raised by hand to save the second of waiting, and the timer is stopped
        // first so that it cannot fire again by itself. The empty braces stand in for QTimer's
        // private signal argument.
        window->maskFadeTimer()->stop();
        emit window->maskFadeTimer()->timeout({});
        // The fade has run to its end when the call returns.
        QVERIFY(!window->rebuildMask());
        // The window lets go of the mask at once, but the widget may be destroyed later from the
        // event loop, hence a check that waits.
        QTRY_VERIFY(mask.isNull());
    }

    // The teacher's contest needs two students; one contest per class.
    void contestStartAndStop()
    {
        ClassroomWindow *window = openAs(9);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        // Collects the texts anew at each call, since toasts come and go with the clicks. The
        // tests look for a text among them and do not depend on their order.
        const auto toasts = [canvas] {
            QStringList texts;
            for (ToastWidget *t : canvas->findChildren<ToastWidget *>())
                texts << t->text();
            return texts;
        };
        QPushButton *pk = canvas->Toolbar()->pkButton();
        // Only one student is in the room so far, so the click must leave no contest object and
        // show the lower-bound message.
        QVERIFY(click(pk));
        QVERIFY(!canvas->GetPKObject());
        QVERIFY(toasts().contains(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_PK_LOWER_BOUND"))));

        // Lives on the stack and leaves the count of students at two for the rest of the case. It
        // joins by s_room, which init set to the room of this case.
        RoomPuppet second(s_room, kStudent + 1, 6, QStringLiteral("second"));
        QVERIFY(second.join());
        // The contest is judged by the participants the local side knows. Clicking before the
        // second student is known there would be refused like the first click.
        QTRY_VERIFY(knows(kStudent + 1));
        QVERIFY(click(pk));
        QVERIFY(canvas->GetPKObject());
        QVERIFY(canvas->GetPKObject()->startTime().isValid());
        QVERIFY(canvas->IsPKButtonOn());
        // The same button ends a running contest, and the object is gone when the click returns.
        QVERIFY(click(pk));
        QVERIFY(!canvas->GetPKObject());
        QVERIFY(!canvas->IsPKButtonOn());

        // The room says the class's contest is used up.
        PKMetaSyncCmd used;
        used.available = false;
        QCOMPARE(m_teacher->kvSet(RoomKey::kPKMetaKey, json(used)), 0);
        // The object now comes from the meta and not from a click, so its presence does not mean a
        // contest is running: the button stays off and no start time is set.
        QTRY_VERIFY(canvas->GetPKObject());
        QVERIFY(!canvas->IsPKButtonOn());
        // This click has to be turned down by the used-up contest and not by the number of
        // students, which is sufficient now. The other message text tells the two refusals apart.
        QVERIFY(click(pk));
        QVERIFY(!canvas->GetPKObject()->startTime().isValid());
        QVERIFY(toasts().contains(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_ONCE_PK_IN_CLASS"))));
    }

    // A student given the board asks for object ids, and claims the block the room grants.
    void boardAuthorisationBringsAnIdBlock()
    {
        ClassroomWindow *window = openAs(6);
        QVERIFY(window);
        // Makes sure that no range was left by an earlier case. Otherwise the wait after the grant
        // would succeed without any block having been given.
        QVERIFY(!BoardGlobalData::getInstance()->hasIdRange());
        QCOMPARE(m_teacher->setState(MultiSdk::op_set_user_bits, kLocal, MultiSdk::auth), 0);
        QTRY_VERIFY(BoardGlobalData::getInstance()->hasIdRange());
        // The room's first block of a new room, claimed at the key of its base.
        std::optional<RoomRecord> claim;
        // keySeen cannot be used here, as it needs the key and the key depends on the block the
        // room hands out. The search goes by kind and keeps the newest match.
        QTRY_VERIFY(([&] {
            for (const RoomRecord &r : m_teacher->records(QStringLiteral("on_kv_op_notify"))) {
                if (RoomKey::kindOf(quint32(r.args.value(1))) == RoomKey::BoardObject)
                    claim = r;
            }
            return bool(claim);
        }()));
        const auto cmd = ConvertJsonToSyncCmd(claim->data);
        const auto *tag = dynamic_cast<const BoardTagSyncEvent *>(cmd.get());
        QVERIFY(tag);
        // The base goes into the low bits of the key under kind 0x64: a base of 500, which is
        // 0x1F4, would be claimed at 0x640001F4.
        QCOMPARE(quint32(claim->args.value(1)), 0x64000000u | quint32(tag->base));
        QCOMPARE(tag->object_type, quint8(0));
        QCOMPARE(tag->creator_id, int(kLocal));
        QVERIFY2(tag->limit > tag->base, qPrintable(QStringLiteral("%1-%2").arg(tag->base).arg(tag->limit)));
    }

    // An enlarged tile of the local user sends the course's larger picture; back in the strip,
    // the smaller one. Another user's tile changes nothing here.
    void enlargedTileSetsTheLocalVideoSize()
    {
        ClassroomWindow *window = openAs(6);
        QVERIFY(window);
        // Picks the calls that begin with this name out of all recorded video calls. rfind with
        // position 0 looks at the start only, so it serves as a "starts with" test.
        const auto sizeCalls = [this] {
            QStringList calls;
            for (const std::string &c : zedur::video_calls(frame())) {
                if (c.rfind("set_local_video_size", 0) == 0)
                    calls << QString::fromStdString(c);
            }
            return calls;
        };
        const QSize big = PCourseManager::getInstance()->getCourseVideoSize(true);
        const QSize small = PCourseManager::getInstance()->getCourseVideoSize(false);
        // With equal sizes the comparisons below could not tell the enlarged picture from the
        // small one.
        QVERIFY(big != small);
        const auto call = [](const QSize &size) {
            return QStringLiteral("set_local_video_size 0,0,%1,%2").arg(size.width()).arg(size.height());
        };
        // The student's tile is enlarged first. When the local user's call then stands alone in
        // the list, the earlier change has been handled without causing a call.
        QCOMPARE(m_teacher->setState(MultiSdk::op_set_user_bits, kStudent, MultiSdk::big_head), 0);
        QCOMPARE(m_teacher->setState(MultiSdk::op_set_user_bits, kLocal, MultiSdk::big_head), 0);
        // The whole list is compared, not just its last entry, so a doubled or stray call fails
        // the test as well.
        QTRY_COMPARE(sizeCalls(), QStringList{call(big)});
        QCOMPARE(m_teacher->setState(MultiSdk::op_clear_user_bits, kLocal, MultiSdk::big_head), 0);
        QTRY_COMPARE(sizeCalls(), (QStringList{call(big), call(small)}));
    }

    // A student given the board writes on the coursewares opened after the grant too.
    void grantedRightsReachLaterCoursewares()
    {
        ClassroomWindow *window = openAs(6);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        QCOMPARE(m_teacher->kvSet(RoomKey::coursewareMetaKey(11), metaJson(11, GetMaxZOrder() + 1)), 0);
        QTRY_VERIFY(canvas->GetCourseware(11));
        // Opened before the grant, so it starts without rights. This is the baseline for
        // courseware 12 and 13, which take theirs from the canvas when they open.
        QVERIFY(!canvas->GetCourseware(11)->GetCoursewareInfo().operable);
        QCOMPARE(m_teacher->setState(MultiSdk::op_set_user_bits, kLocal, MultiSdk::auth), 0);
        // The next courseware must not be opened before the canvas holds the right, or it would
        // rightly start without it.
        QTRY_VERIFY(canvas->IsOperable());
        QCOMPARE(m_teacher->kvSet(RoomKey::coursewareMetaKey(12), metaJson(12, GetMaxZOrder() + 1)), 0);
        QTRY_VERIFY(canvas->GetCourseware(12));
        QVERIFY(canvas->GetCourseware(12)->GetCoursewareInfo().operable);
        QVERIFY(canvas->GetCourseware(12)->GetCoursewareInfo().pen_operable);
        // The pen alone: pen rights, no operation.
        QCOMPARE(m_teacher->setState(MultiSdk::op_clear_user_bits, kLocal, MultiSdk::auth), 0);
        QCOMPARE(m_teacher->setState(MultiSdk::op_set_user_bits, kLocal, MultiSdk::pen), 0);
        // Both halves are needed: the loss of the board right and the gain of the pen come as two
        // separate changes, and courseware 13 should open only after both.
        QTRY_VERIFY(!canvas->IsOperable() && canvas->IsPenOperable());
        QCOMPARE(m_teacher->kvSet(RoomKey::coursewareMetaKey(13), metaJson(13, GetMaxZOrder() + 1)), 0);
        QTRY_VERIFY(canvas->GetCourseware(13));
        QVERIFY(!canvas->GetCourseware(13)->GetCoursewareInfo().operable);
        QVERIFY(canvas->GetCourseware(13)->GetCoursewareInfo().pen_operable);
    }

    // The pointer an authorised student shows on the boards goes when the right is taken or the
    // student leaves.
    void authorisedPointerGoesWithTheRight()
    {
        ClassroomWindow *window = openAs(9);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        QTRY_VERIFY(canvas->GetCourseware(1) && canvas->GetCourseware(1)->GetBoardView());
        // The pointer below names board 1, so its scene is the one to watch.
        BoardScene *scene = canvas->GetCourseware(1)->GetBoardView()->boardScene();
        // Builds the 14 bytes by offset in little-endian order, so the result does not depend on
        // the machine: the board number 1 sits at offset 2, and -1 is written at 6 and at 10.
        // Bytes not named stay zero.
        const auto pointer = [] {
            uchar d[14] = {1, 1};
            qToLittleEndian<qint16>(1, d + 2);
            qToLittleEndian<qint32>(-1, d + 6);
            qToLittleEndian<qint32>(-1, d + 10);
            return QByteArray(reinterpret_cast<const char *>(d), 14);
        };
        QCOMPARE(m_teacher->setState(MultiSdk::op_set_user_bits, kStudent, MultiSdk::auth), 0);
        // The pointer is sent only after the student itself has heard of the right, so it is not
        // sent too early.
        QVERIFY(m_student->waitFor(QStringLiteral("on_user_auth_state_change")));
        QCOMPARE(m_student->sendGraph(0, pointer()), 0);
        QTRY_VERIFY(scene->mouseIndicator()->isVisible());
        QCOMPARE(m_teacher->setState(MultiSdk::op_clear_user_bits, kStudent, MultiSdk::auth), 0);
        QTRY_VERIFY(!scene->mouseIndicator()->isVisible());

        // The right is given again because leaving must hide the pointer by itself, with the right
        // still held. Otherwise the second half would only repeat the first.
        QCOMPARE(m_teacher->setState(MultiSdk::op_set_user_bits, kStudent, MultiSdk::auth), 0);
        // The record of the first grant is still in the student's list and says nothing about this
        // one, so the local user information is asked instead.
        QTRY_VERIFY(([this] {
            MultiSdk::UserInfo info;
            return ZoneFrameWrapper::instance()->GetUserInfo(kStudent, &info) && (info.state_bits & MultiSdk::auth);
        }()));
        QCOMPARE(m_student->sendGraph(0, pointer()), 0);
        QTRY_VERIFY(scene->mouseIndicator()->isVisible());
        QCOMPARE(m_student->leave(), 0);
        QTRY_VERIFY(!scene->mouseIndicator()->isVisible());
    }

    // The room's microphone flag follows bit 9 of the room mode, at join and on change.
    void roomModeMicrophoneBit()
    {
        ClassroomWindow *window = openAs(6);
        QVERIFY(window);
        PCourseManager *courses = PCourseManager::getInstance();
        // The value at join, with no room flag set. The wait after the change would prove nothing
        // if the flag were open already.
        QVERIFY(!courses->isRoomMicOpen());
        QCOMPARE(m_teacher->setState(MultiSdk::op_set_room_flags, 0, MultiSdk::room_mic_open), 0);
        QTRY_VERIFY(courses->isRoomMicOpen());
        // Another flag set, the microphone's cleared.
        QCOMPARE(m_teacher->setState(MultiSdk::op_set_room_flags, 0, MultiSdk::room_chat_ban), 0);
        // The chat flag stays set while this one is cleared, so a room mode that is merely not
        // zero must not count as an open microphone.
        QCOMPARE(m_teacher->setState(MultiSdk::op_clear_room_flags, 0, MultiSdk::room_mic_open), 0);
        QTRY_VERIFY(!courses->isRoomMicOpen());
    }

    // A student's window showing the board a teacher puppet opened.
    void screenshotOfAPuppetsCourseware()
    {
        ClassroomWindow *window = openAs(6);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        QCOMPARE(m_teacher->kvSet(RoomKey::coursewareMetaKey(11),
                                  metaJson(11, GetMaxZOrder() + 1, QString(), 0, CoursewareBoard)),
                 0);
        QTRY_VERIFY(canvas->GetCourseware(11));
        QCOMPARE(canvas->GetCurrDisplayWidget(), canvas->GetCourseware(11));
        // The teacher writes on it: a wave across the page.
        for (int j = 0; j < 40; ++j) {
            // The same 30-byte version 2 layout as in segment, here with real values: the board at
            // offset 2, the writing's number at 8, then start and end point as four 32-bit values
            // from 12 to 27.
            uchar d[30] = {11, 2};
            qToLittleEndian<qint16>(11, d + 2);
            d[4] = 1;
            d[7] = 1;
            qToLittleEndian<qint32>(1, d + 8);
            // Each segment starts where the one before it ended. For j = 0 it runs from (2000,
            // 5000) to (2400, 6500), for j = 1 from there to (2800, 5000), and the last one ends
            // at x = 18000.
            qToLittleEndian<qint32>(2000 + j * 400, d + 12);
            qToLittleEndian<qint32>(5000 + (j % 2) * 1500, d + 16);
            qToLittleEndian<qint32>(2400 + j * 400, d + 20);
            qToLittleEndian<qint32>(5000 + ((j + 1) % 2) * 1500, d + 24);
            d[28] = 50;
            QCOMPARE(m_teacher->sendGraph(1, QByteArray(reinterpret_cast<const char *>(d), 30)), 0);
        }
        QVERIFY(m_teacher->settle());
        BoardView *board = canvas->GetCourseware(11)->GetBoardView();
        QVERIFY(board);
        // A writing is filed under its number in the high 32 bits and its author in the low ones.
        // All 40 segments carry number 1 and come from the teacher, so they have to gather in a
        // single unit; the null test covers the time before the first arrives.
        QTRY_VERIFY(([&] {
            BoardAbstractWritingUnit *unit = board->boardScene()->writingLayer()->unit((quint64(1) << 32) | kTeacher);
            return unit && unit->lines().size() == 40;
        }()));
        // The picture is optional. Without the variable the case ends here as passed, having
        // already checked the courseware and its 40 lines.
        const QString dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        window->show();
        // A grab before the window is exposed might miss its final layout, so the test waits for
        // that and then lets pending events run.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(canvas->GetCourseware(11)->isVisible());
        QDir().mkpath(dir);
        QCoreApplication::processEvents();
        QVERIFY(window->grab().save(dir + QStringLiteral("/student-sees-teacher-board.png")));
    }
};

// Supplies main and the application object and runs the private slots in order. The class is
// declared in a .cpp file, so its moc output has to be included below.
QTEST_MAIN(TestRoomCommands)
#include "tst_roomcommands.moc"
