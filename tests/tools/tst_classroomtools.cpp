// The canvas's tool windows with two participants: the local program and puppets of the room
// stand-in. The answer sheet (opening refusals, start, check, finish, board ids, rejoin, the
// students' side), the praise ranking mirrored through the room, and the likes tips' filter.
// Screenshots go to TAVRIN_SCREENSHOT_DIR.
#include "answercard.h"
#include "answercardteacher.h"
#include "answersheetboardview.h"
#include "boardeventhandler.h"
#include "boardindicator.h"
#include "boardscene.h"
#include "boxview.h"
#include "answersheetmainview.h"
#include "answersheetnameview.h"
#include "answersheetview.h"
#include "canvasview.h"
#include "classroomfixture.h"
#include "classroomwindow.h"
#include "coursewarebasewidget.h"
#include "klocale.h"
#include "logcapture.h"
#include "mainbottombarview.h"
#include "maintabbarview.h"
#include "maintoolbarbutton.h"
#include "maintoolbarview.h"
#include "pcoursemanager.h"
#include "penevent.h"
#include "pgivelikestipwidget.h"
#include "pgivelikesview.h"
#include "ploginmanager.h"
#include "praiserankingtableview.h"
#include "praiserankingwidget.h"
#include "pusermanager.h"
#include "roomkeys.h"
#include "replayfile.h"
#include "roompuppet.h"
#include "serverconfig.h"
#include "synctypeconvert.h"
#include "temphome.h"
#include "testservice.h"
#include "toastwidget.h"
#include "viewsize.h"
#include "wyxlog.h"
#include "zoneframefeed.h"
#include "zoneframewrapper.h"

#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QJsonArray>
#include <QPushButton>
#include <QQuickItem>
#include <QUndoStack>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace KX;
using namespace classroomfixture;

namespace {
// The local program's uid: it is handed to begin() and to drop_connection(), and a student counts
// as listed on a sheet when one of the user keys carries it.
const quint32 kLocal = 100;
const quint32 kTeacher = 200;
const quint32 kStudentA = 300;
const quint32 kStudentB = 301;
const quint32 kAssistant = 250;
// Raised at the start of init(), so the first test runs in room 8601 and each later test or data
// row in a room of its own. Keys one test leaves behind then cannot show up in the next one's
// state.
quint32 s_room = 8600;
const char kCourse[] = "c-tools";

// Takes the base class by reference, so a derived command reaches the converter whole and is not
// sliced down to its base fields.
QByteArray json(const BaseCmd &cmd) { return ConvertSyncCmdToJson(&cmd); }

// The value stored under a sheet's user key. The page is written here as well as chosen through
// the key, and the two can differ: boardCommandRefused() stores page 1000 under the key of page 2
// to show that this value is checked too.
QByteArray userJson(quint32 uid, int page, const QString &nick, const QString &group = QString())
{
    AnswerSheetUserCmd cmd;
    cmd.id = qint32(uid);
    cmd.page = page;
    cmd.nick_name = nick;
    cmd.group_name = group;
    return json(cmd);
}

QByteArray boardJson(int boardId)
{
    AnswerSheetBoardCmd cmd;
    cmd.boardId = boardId;
    return json(cmd);
}

QByteArray actionJson(int page, int action)
{
    AnswerSheetActionCmd cmd;
    cmd.page = page;
    cmd.action = action;
    return json(cmd);
}

// The service's answer to the question whether a sheet may open. The nicknames come from the uids,
// so 301 becomes "s301" and a title built from this answer can be told from one built from the
// puppet's own name "ben". The default limit of 50 lies well above the two users listed at most.
TestService::Reply sheetInfo(const QList<quint32> &uids, int maxOnline = 50)
{
    QJsonArray list;
    for (quint32 uid : uids)
        list.append(QJsonObject{{"uid", int(uid)}, {"nick_name", QStringLiteral("s%1").arg(uid)}, {"group_name", ""}});
    return ok(QJsonObject{{"max_online_count", maxOnline}, {"user_list", list}});
}

// Searched through the visual tree: the grid's items are not QObject children of the root.
QQuickItem *findQuickItem(QQuickItem *item, const QString &name)
{
    // A null root falls out here as null, so callers may pass the root object of a box that has
    // not loaded yet and simply ask again.
    if (!item || item->objectName() == name)
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        // Depth first: a match deep inside an earlier child wins over a match that is a later
        // direct child.
        if (QQuickItem *found = findQuickItem(child, name))
            return found;
    }
    return nullptr;
}

// Lists the toasts that exist under the host at this moment, visible or not, at any depth. A toast
// that comes after a service answer is not there at once, so the tests poll this with QTRY_VERIFY.
QStringList toasts(QWidget *host)
{
    QStringList texts;
    for (ToastWidget *toast : host->findChildren<ToastWidget *>())
        texts << toast->text();
    return texts;
}
} // namespace

// Each test first lays down service replies and, where needed, keys in the room, then opens the
// class through openAs(), then acts on one side and reads the other: the local canvas directly,
// the room through the records of a puppet. Those records pile up until clear(), so a check on
// something new clears them first. A check that something did not happen comes after settle() or
// after another sign that the input was handled.
class TestClassroomTools : public QObject
{
    Q_OBJECT
private:
    MultiSdk::IZoneFrame *frame() const { return ZoneFrameWrapper::instance()->GetZoneFrame(); }

    // Used before checks that something is absent. Without it such a check could pass merely
    // because the message was still on its way.
    void settle() { m_room.settle(); }

    // The puppets join; then the launcher opens the class as the given identity, back once synced.
    ClassroomWindow *openAs(int identity, bool groupCourse = false)
    {
        // Identity 9 is a teacher, 6 a student and 12 an assistant. When the local program is the
        // teacher no teacher puppet joins, so m_teacher stays null and such tests must watch the
        // room through m_a.
        const bool localTeacher = identity == 9;
        m_teacher = localTeacher ? nullptr : m_room.addPuppet(kTeacher, 9, QStringLiteral("teacher"));
        m_a = m_room.addPuppet(kStudentA, 6, QStringLiteral("anna"), 3);
        m_b = m_room.addPuppet(kStudentB, 6, QStringLiteral("ben"), 4);
        if ((!localTeacher && !m_teacher) || !m_a || !m_b) {
            qWarning() << "puppet did not join";
            return nullptr;
        }
        // Set before the class opens. Type 3 is what makes isCurrentGroupCourse() true in
        // likesTipsFilter(), and "group3" puts the local user with Anna, who joins in group 3, and
        // apart from Ben in group 4.
        m_room.course.courseType = groupCourse ? 3 : 1;
        m_room.course.groupName = QStringLiteral("group3");
        ClassroomWindow *window = m_room.openLive(identity);
        if (!window)
            return nullptr;
        window->resize(1280, 760);
        return window;
    }

    bool knows(quint32 uid)
    {
        MultiSdk::UserInfo info;
        return ZoneFrameWrapper::instance()->GetUserInfo(uid, &info);
    }

    // The last value the puppet saw set under the key, if any.
    std::optional<QByteArray> keySet(RoomPuppet &puppet, quint32 key, int timeoutMs = 10000)
    {
        // Each poll walks all records again and lets later ones overwrite earlier ones, so the
        // newest value wins. The wait ends at the first poll that finds any value, though: a test
        // that expects a changed value must clear() the puppet before the change, or it may get
        // the old one back.
        std::optional<QByteArray> found;
        (void)QTest::qWaitFor([&] {
            for (const RoomRecord &r : puppet.records(QStringLiteral("on_kv_op_notify"))) {
                if (r.args.value(0) == MultiSdk::kv_op_set && quint32(r.args.value(1)) == key)
                    found = r.data;
            }
            return bool(found);
        }, timeoutMs);
        // Still empty when the time ran out. read() turns that into a null pointer, so the
        // caller's QVERIFY fails there instead of reading a missing value.
        return found;
    }

    // The first match counts, and -1 means there was none. The numbers are compared across
    // different callback names to prove an order, so the caller must rule out -1 first: it is
    // smaller than any real position.
    int seqOf(RoomPuppet &puppet, const QString &name, const std::function<bool(const RoomRecord &)> &match)
    {
        for (const RoomRecord &r : puppet.records(name)) {
            if (match(r))
                return r.seq;
        }
        return -1;
    }

    // Looks at what has been recorded so far and does not wait. One delete is enough even if the
    // key was set again later, so the records have to be cleared before the step under test.
    bool keyDeleted(RoomPuppet &puppet, quint32 key)
    {
        for (const RoomRecord &r : puppet.records(QStringLiteral("on_kv_op_notify"))) {
            if (r.args.value(0) == MultiSdk::kv_op_delete && quint32(r.args.value(1)) == key)
                return true;
        }
        return false;
    }

    // The operation is not looked at: a delete of a sheet key counts as well as a set. That makes
    // the check in closeBeforeStart() the stricter one, as no trace of a sheet may reach the room.
    bool anySheetKeySet(RoomPuppet &puppet)
    {
        for (const RoomRecord &r : puppet.records(QStringLiteral("on_kv_op_notify"))) {
            if (RoomKey::kindOf(quint32(r.args.value(1))) == RoomKey::AnswerSheet)
                return true;
        }
        return false;
    }

    // Null when no value came and also when the value decodes to another command type, because the
    // dynamic cast fails then. One QVERIFY on the result thus covers both arrival and type.
    template <typename T>
    static std::shared_ptr<T> read(const std::optional<QByteArray> &bytes)
    {
        if (!bytes)
            return nullptr;
        return std::dynamic_pointer_cast<T>(ConvertJsonToSyncCmd(*bytes));
    }

    // The teacher's gadget-box item: the sheet-info answer opens the sheet.
    AnswerSheetView *openSheet(CanvasView *canvas, const QList<quint32> &uids)
    {
        // The reply has to be in place before the click, since the click sends the request. The
        // 100 is the tool bar button whose box holds the gadgets; the same number finds the button
        // and its box in answerCardUnavailableIsTold().
        m_service.setReply("/course/tool/sheet/info", sheetInfo(uids));
        if (!clickBoxItem(canvas->Toolbar(), 100, QStringLiteral("AnswerSheet")))
            return nullptr;
        // The sheet does not exist when the click returns, only after the service's answer has
        // come back through the event loop.
        if (!QTest::qWaitFor([&] { return canvas->GetAnswerSheet() != nullptr; }, 10000))
            return nullptr;
        return canvas->GetAnswerSheet();
    }

    // Does nothing without the environment variable, not even show the window, so a test that
    // needs an exposed window has to show it itself. The QVERIFYs mark the test as failed but
    // return only from this helper; the calling test goes on.
    void saveShot(QWidget *window, const QString &name)
    {
        const QString dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::qWait(50);
        QVERIFY(window->grab().save(dir + QLatin1Char('/') + name));
    }

    // Declared before m_service on purpose: members are built in the order of declaration, and the
    // reference below is taken from this object.
    Classroom m_room;
    TestService &m_service = m_room.service();
    // The tests use the puppets but never delete them. The pointers hold only between openAs() and
    // cleanup().
    RoomPuppet *m_teacher = nullptr;
    RoomPuppet *m_a = nullptr;
    RoomPuppet *m_b = nullptr;

private slots:
    // Runs once for the whole program. The id set here is the one openingRefused() looks for in
    // the request body, and the host stays kTeacher even in tests where the local user is the
    // teacher.
    void initTestCase()
    {
        QVERIFY(m_room.start());
        m_room.course.id = QString::fromLatin1(kCourse);
        m_room.course.name = QStringLiteral("Tools");
        m_room.course.hostUid = int(kTeacher);
    }

    // QtTest calls this before each test function and again before each data row. The replies are
    // defaults that a test may replace later, as long as it does so before the request goes out.
    void init()
    {
        m_room.begin(kLocal);
        for (const char *path : {"/course/tool/sheet/start", "/course/tool/sheet/end", "/course/tool/destroy"})
            m_service.setReply(path, ok({}));
        m_service.setReply("/course/praise/info", ok(QJsonObject{{"total_cnt", 10}, {"praise_list", QJsonArray()}}));
        // The last board id is static and outlives a window. At -1 the first sheet takes board
        // 1000, and the one after it 1001; without this reset teacherRunsASheet() would depend on
        // which tests ran before it.
        AnswerSheetView::setLastBoardId(-1);
        m_room.course.room = ++s_room;
    }

    // Runs after a failed test as well. The room ends first, then the pointers are dropped, so no
    // test can reach a puppet of the room before.
    void cleanup()
    {
        m_room.end();
        m_teacher = m_a = m_b = nullptr;
    }

    void openingRefused_data()
    {
        QTest::addColumn<QList<quint32>>("users");
        QTest::addColumn<int>("maxOnline");
        QTest::addColumn<bool>("webOnTop");
        QTest::addColumn<QString>("toast");
        QTest::newRow("no users") << QList<quint32>{} << 50 << false << QStringLiteral("暂无成员");
        // Two users against a limit of 1. The limit from the service's answer also appears in the
        // notice, which is why the expected text names 1.
        QTest::newRow("too many online") << QList<quint32>{kStudentA, kStudentB} << 1 << false
                                         << QStringLiteral("在线成员超过1个，暂不支持使用答题卡");
        // One user under a limit of 50 would be accepted, so only the courseware on top can cause
        // this refusal.
        QTest::newRow("web courseware") << QList<quint32>{kStudentA} << 50 << true
                                        << QStringLiteral("当前文档不能使用答题纸");
    }

    // The teacher's opening: each refusal shows its notice and opens nothing.
    void openingRefused()
    {
        QFETCH(QList<quint32>, users);
        QFETCH(int, maxOnline);
        QFETCH(bool, webOnTop);
        QFETCH(QString, toast);
        ClassroomWindow *window = openAs(9);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        if (webOnTop) {
            CoursewareInfo info;
            info.id = NextCoursewareId();
            info.zorder = NextZOrder();
            info.type = CoursewareWeb;
            info.file_name = QStringLiteral("page");
            info.original_file_url = QStringLiteral("https://files/page.html");
            canvas->OpenAndSyncCW(info);
            // Makes sure the web page really is the current courseware. Otherwise the row would
            // test an ordinary opening.
            QCOMPARE(canvas->GetCurrentCourseware()->GetType(), int(CoursewareWeb));
        }
        m_service.setReply("/course/tool/sheet/info", sheetInfo(users, maxOnline));
        QVERIFY(clickBoxItem(canvas->Toolbar(), 100, QStringLiteral("AnswerSheet")));
        QTRY_VERIFY_WITH_TIMEOUT(toasts(canvas).contains(toast), 10000);
        // The notice is already up at this point, so the decision has been taken and a missing
        // sheet is a result, not a delay.
        QVERIFY(!canvas->GetAnswerSheet());
        const auto asked = m_service.requests("/course/tool/sheet/info");
        // The web courseware row expects one request too: the service is asked in all the rows,
        // whatever the reason for the refusal.
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked.first().body.contains(kCourse));
    }

    // A local teacher with two student puppets runs a sheet from start to finish.
    void teacherRunsASheet()
    {
        ClassroomWindow *window = openAs(9);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        // Anna holds a pen before the start.
        ZoneFrameWrapper::instance()->SetUserPenState(kStudentA, true);
        // The room must have told of the pen before the sheet starts. Only then is there a pen to
        // take away, and a record of state 0 for Anna can only come from the start.
        QVERIFY(m_a->waitFor(QStringLiteral("on_user_pen_state_change"),
                             [](const RoomRecord &r) { return r.args.value(0) == kStudentA && r.args.value(1) == 1; }));
        AnswerSheetView *sheet = openSheet(canvas, {kStudentA, kStudentB});
        QVERIFY(sheet);
        QCOMPARE(sheet->role(), int(AnswerSheetView::TeacherRole));
        QVERIFY(sheet->mainView());
        QCOMPARE(sheet->size(), canvas->size());
        QVERIFY(canvas->Tabbar() == nullptr || canvas->Tabbar()->isHidden());
        // Before the start the sheet lets the mouse through to what lies below it; starting
        // switches this off, as the check after the start shows.
        QVERIFY(sheet->testAttribute(Qt::WA_TransparentForMouseEvents));
        saveShot(window, QStringLiteral("teacher-sheet-idle.png"));

        sheet->onStartButtonClicked();
        // Last id -1 from init(), so the first board is 1000.
        QCOMPARE(sheet->boardId(), 1000);
        QVERIFY(sheet->isAnswering());
        QVERIFY(!sheet->testAttribute(Qt::WA_TransparentForMouseEvents));
        for (int page = 0; page < 2; ++page) {
            const auto user = read<AnswerSheetUserCmd>(keySet(*m_a, RoomKey::answerSheetUserKey(quint32(page))));
            QVERIFY(user);
            QCOMPARE(user->page, page);
            // Pages follow the order of the users in the service's answer: Anna, listed first,
            // gets page 0 and Ben page 1.
            QCOMPARE(quint32(user->id), page == 0 ? kStudentA : kStudentB);
        }
        const auto board = read<AnswerSheetBoardCmd>(keySet(*m_a, RoomKey::kAnswerSheetBoardKey));
        QVERIFY(board);
        QCOMPARE(board->boardId, 1000);
        const auto action = read<AnswerSheetActionCmd>(keySet(*m_a, RoomKey::kAnswerSheetActionKey));
        QVERIFY(action);
        QCOMPARE(action->page, 0);
        // Action 1 stands for answering and 2 for checking; isAnswering() and isChecking() go with
        // these values throughout the tests.
        QCOMPARE(action->action, 1);
        // The pen went first, then the room's sheet mode came on.
        QVERIFY(m_a->waitFor(QStringLiteral("on_room_state_notify"),
                             [](const RoomRecord &r) { return r.args.value(1) & (MultiSdk::room_answer_sheet << 8); }));
        const int penOff = seqOf(*m_a, QStringLiteral("on_user_pen_state_change"),
                                 [](const RoomRecord &r) { return r.args.value(0) == kStudentA && r.args.value(1) == 0; });
        const int modeOn = seqOf(*m_a, QStringLiteral("on_room_state_notify"),
                                 [](const RoomRecord &r) { return r.args.value(1) & (MultiSdk::room_answer_sheet << 8); });
        // Needed before the comparison: a pen that was never taken gives -1, which would count as
        // earlier than the mode change.
        QVERIFY(penOff >= 0);
        QVERIFY(penOff < modeOn);
        QTRY_VERIFY_WITH_TIMEOUT(!m_service.requests("/course/tool/sheet/start").isEmpty(), 10000);
        // While the sheet runs no pen is given, and the teacher hears why.
        ZoneFrameWrapper::instance()->SetUserPenState(kStudentB, true);
        QTRY_VERIFY(toasts(canvas).contains(QStringLiteral("答题纸启动时不能授权")));
        saveShot(window, QStringLiteral("teacher-sheet-answering.png"));

        // Looking into Ben's page; clicking it again writes nothing more.
        m_a->clear();
        // The puppet's records were cleared just before. The start wrote an action with page 0,
        // and keySet() could otherwise return that one instead of the look into page 1.
        sheet->onUserChanged(1);
        QCOMPARE(sheet->currentPage(), 1);
        QCOMPARE(sheet->mainView()->rootObject()->property("page").toInt(), 1);
        // The name is the one from the service's answer, "s301", not the "ben" the puppet joined
        // with. With an empty group name nothing is put in front of it.
        QCOMPARE(sheet->nameView()->text(), QStringLiteral("答题纸（s301）"));
        const auto looked = read<AnswerSheetActionCmd>(keySet(*m_a, RoomKey::kAnswerSheetActionKey));
        QVERIFY(looked);
        QCOMPARE(looked->page, 1);

        sheet->onCheckButtonClicked();
        QVERIFY(sheet->isChecking());
        QTRY_VERIFY_WITH_TIMEOUT(!m_service.requests("/course/tool/sheet/end").isEmpty(), 10000);
        QCOMPARE(sheet->mainView()->rootObject()->property("action").toInt(), 2);
        saveShot(window, QStringLiteral("teacher-sheet-checking.png"));

        // An object Anna drew on her page: the finish deletes its key too.
        BoardShapeSyncEvent drawn;
        // The id of the sheet's board, which is what makes this object land on the sheet and not
        // on a courseware.
        drawn.cw_id = 1000;
        drawn.object_id = 77;
        drawn.creator_id = qint32(kStudentA);
        drawn.type = 4;
        drawn.width = 2;
        drawn.points = {ShapeSyncPoint{0, 1000, 1000}, ShapeSyncPoint{0, 4000, 3000}};
        QCOMPARE(m_a->kvSet(RoomKey::boardObjectKey(77), json(drawn)), 0);
        settle();
        // The object has to be on the local sheet before the finish, so that its key is among
        // those the finish should delete.
        QTRY_VERIFY(!sheet->boardView()->boardScene()->items().isEmpty());
        m_a->clear();
        // The finish destroys the sheet, so the plain pointer must not be used afterwards. The
        // guard turns null when the object is gone and makes that moment something to wait for.
        QPointer<AnswerSheetView> guard(sheet);
        sheet->onFinishButtonClicked();
        QTRY_VERIFY(guard.isNull());
        QTRY_VERIFY_WITH_TIMEOUT(keyDeleted(*m_a, RoomKey::kAnswerSheetActionKey), 10000);
        QTRY_VERIFY(keyDeleted(*m_a, RoomKey::answerSheetUserKey(0)) && keyDeleted(*m_a, RoomKey::answerSheetUserKey(1)));
        QVERIFY(m_a->waitFor(QStringLiteral("on_room_state_notify"),
                             [](const RoomRecord &r) { return !(r.args.value(1) & (MultiSdk::room_answer_sheet << 8)); }));
        QTRY_VERIFY(!m_service.requests("/course/tool/destroy").isEmpty());
        QTRY_VERIFY(keyDeleted(*m_a, RoomKey::boardObjectKey(77)));
        settle();
        // The board key outlives the sheet on purpose: it carries the last id, and
        // boardIdsFromTheRoom() shows a later joiner counting on from it. The settle() above gives
        // a delete the time to arrive before this check.
        QVERIFY(!keyDeleted(*m_a, RoomKey::kAnswerSheetBoardKey));
        QVERIFY(!canvas->GetAnswerSheet());

        // The next sheet of this run takes the next board.
        AnswerSheetView *next = openSheet(canvas, {kStudentA});
        QVERIFY(next);
        next->onStartButtonClicked();
        const auto nextBoard = read<AnswerSheetBoardCmd>(keySet(*m_a, RoomKey::kAnswerSheetBoardKey));
        QVERIFY(nextBoard);
        // 1000 was used, so 1001 follows. The records were cleared before the finish and the
        // finish left this key alone, so the only value to be found is the new one.
        QCOMPARE(nextBoard->boardId, 1001);
        QTRY_COMPARE_WITH_TIMEOUT(m_service.requests("/course/tool/sheet/start").size(), 2, 10000);
    }

    // Closing before the start writes no key and sends no request.
    void closeBeforeStart()
    {
        ClassroomWindow *window = openAs(9);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        AnswerSheetView *sheet = openSheet(canvas, {kStudentA, kStudentB});
        QVERIFY(sheet);
        // The panel is watched separately from the sheet, as closing has to destroy both.
        QPointer<AnswerSheetMainView> panel(sheet->mainView());
        sheet->onCloseButtonClicked();
        QTRY_VERIFY(!canvas->GetAnswerSheet());
        QTRY_VERIFY(panel.isNull());
        settle();
        QVERIFY(!anySheetKeySet(*m_a));
        QVERIFY(m_service.requests("/course/tool/sheet/start").isEmpty());
        // No destroy request either: the service never heard of a start, so there is nothing to
        // end there.
        QVERIFY(m_service.requests("/course/tool/destroy").isEmpty());
    }

    // A joiner whose full state holds board 1001 starts at 1002; a state without a board key
    // starts again at 1000.
    void boardIdsFromTheRoom()
    {
        // An assistant left the board key in the room before the local teacher came.
        RoomPuppet *assistant = m_room.addPuppet(kAssistant, 12, QStringLiteral("assistant"));
        QVERIFY(assistant);
        QCOMPARE(assistant->kvSet(RoomKey::kAnswerSheetBoardKey, boardJson(1001)), 0);
        // The key must be in the room before the local teacher joins, so that it arrives with the
        // full state and not as a later change.
        QVERIFY(assistant->settle());
        ClassroomWindow *window = openAs(9);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        // Taken from the state alone. The next start then adds one and gives 1002, although this
        // program has run no sheet yet.
        QCOMPARE(AnswerSheetView::lastBoardId(), 1001);
        QVERIFY(!canvas->GetAnswerSheet()); // no action key: nothing opens
        AnswerSheetView *sheet = openSheet(canvas, {kStudentA});
        QVERIFY(sheet);
        sheet->onStartButtonClicked();
        QCOMPARE(sheet->boardId(), 1002);
        // The local write has to be out in the room before the connection drops, so that the
        // assistant's delete below comes after it.
        QTRY_VERIFY(keySet(*m_a, RoomKey::kAnswerSheetBoardKey));
        // The key goes while the program is out of the room: the rebuilt state has none.
        const int asked = m_service.requests("/course/room/connect").size();
        QVERIFY(m_room.dropLocalConnection());
        QCOMPARE(assistant->kvDelete(RoomKey::kAnswerSheetBoardKey), 0);
        // A new connect request tells the rejoin from the state before the drop, in which the
        // canvas was synced as well. An id back at -1 means the next sheet would start at 1000
        // again.
        QTRY_VERIFY_WITH_TIMEOUT(m_service.requests("/course/room/connect").size() > asked && canvas->IsSynced()
                                     && AnswerSheetView::lastBoardId() == -1,
                                 10000);
    }

    // A teacher who rejoins mid-sheet gets the panel back in the sheet's page and action.
    void teacherRejoins()
    {
        // A QMap is walked in ascending key order, so the keys reach the room in that order and
        // not in the order of these inserts.
        QMap<uint, QByteArray> state;
        state.insert(RoomKey::answerSheetUserKey(0), userJson(kStudentA, 0, QStringLiteral("anna")));
        state.insert(RoomKey::answerSheetUserKey(1), userJson(kStudentB, 1, QStringLiteral("ben"), QStringLiteral("G4")));
        state.insert(RoomKey::kAnswerSheetBoardKey, boardJson(1000));
        // Page 1 and action 2 differ from the page 0 and action 1 that a fresh start writes, so
        // finding them afterwards proves that they were restored.
        state.insert(RoomKey::kAnswerSheetActionKey, actionJson(1, 2));
        // The sheet's keys as the teacher's earlier session left them in the room.
        RoomPuppet *assistant = m_room.addPuppet(kAssistant, 12, QStringLiteral("assistant"));
        QVERIFY(assistant);
        for (auto it = state.constBegin(); it != state.constEnd(); ++it)
            QCOMPARE(assistant->kvSet(it.key(), it.value()), 0);
        QVERIFY(assistant->settle());
        ClassroomWindow *window = openAs(9);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        // Read without waiting: openAs() returns once the canvas is synced, and the sheet must be
        // back by then.
        AnswerSheetView *sheet = canvas->GetAnswerSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->role(), int(AnswerSheetView::TeacherRole));
        QCOMPARE(sheet->boardId(), 1000);
        QCOMPARE(sheet->action(), 2);
        QCOMPARE(sheet->currentPage(), 1);
        QVERIFY(sheet->mainView());
        QCOMPARE(sheet->mainView()->rootObject()->property("page").toInt(), 1);
        QCOMPARE(sheet->mainView()->rootObject()->property("action").toInt(), 2);
        QCOMPARE(sheet->boardView()->pageCount(), 2);
        QCOMPARE(sheet->boardView()->currentPage(), 1);
        // With a group name the title joins group and nickname with a dash: "G4" and "ben" give
        // "G4-ben". Both come from the stored user key.
        QCOMPARE(sheet->nameView()->text(), QStringLiteral("答题纸（G4-ben）"));
    }

    void boardCommandRefused_data()
    {
        QTest::addColumn<int>("boardId");
        QTest::newRow("a courseware's board") << 5;
        // Cut down to 16 bits, 70000 becomes 70000 - 65536 = 4464, which lies above 1000 and would
        // look like a sheet's board. The range therefore has to be checked on the full number,
        // before it is narrowed.
        QTest::newRow("above 16 bits") << 70000;
        QTest::newRow("negative") << -1000;
    }

    // A board command outside the sheets' ids opens nothing on a student's canvas.
    void boardCommandRefused()
    {
        QFETCH(int, boardId);
        ClassroomWindow *window = openAs(6);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        // Must exist before the keys are written, or the refusals would be logged with nobody
        // listening.
        LogCapture log;
        // A valid entry for the local user, so the board id is the only reason left for the sheet
        // not to open. It is also the one user that is still counted at the end.
        QCOMPARE(m_teacher->kvSet(RoomKey::answerSheetUserKey(0), userJson(kLocal, 0, QStringLiteral("me"))), 0);
        QCOMPARE(m_teacher->kvSet(RoomKey::kAnswerSheetBoardKey, boardJson(boardId)), 0);
        QTRY_VERIFY(log.contains(QStringLiteral("answer sheet board refused, id out of range:boardId=%1").arg(boardId)));
        // The log line shows that the command was handled, so the missing sheet is not just a late
        // one.
        QVERIFY(!canvas->GetAnswerSheet());
        // Nor does a user page past the board key's place.
        QCOMPARE(m_teacher->kvSet(RoomKey::answerSheetUserKey(2), userJson(kStudentB, 1000, QStringLiteral("x"))), 0);
        QTRY_VERIFY(log.contains(QStringLiteral("answer sheet user refused, page out of range:page=1000")));
        // Only the entry of page 0 is in the list; the refused page 1000 was not added.
        QCOMPARE(canvas->AnswerSheetUsers().size(), 1);
    }

    void studentSide_data()
    {
        QTest::addColumn<bool>("listed");
        QTest::newRow("listed") << true;
        QTest::newRow("not listed") << false;
    }

    // A local student with a teacher puppet: listed, it answers on its own page with its tool
    // bar in sheet mode; not listed, it watches. The tab bar hides while a sheet exists.
    void studentSide()
    {
        // Page 0 belongs to Anna in both rows. Only the owner of page 1 changes, the local user or
        // Ben, and that alone decides between the student's and the watcher's role.
        QFETCH(bool, listed);
        ClassroomWindow *window = openAs(6);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        QCOMPARE(m_teacher->kvSet(RoomKey::answerSheetUserKey(0), userJson(kStudentA, 0, QStringLiteral("anna"))), 0);
        QCOMPARE(m_teacher->kvSet(RoomKey::answerSheetUserKey(1),
                                  userJson(listed ? kLocal : kStudentB, 1, QStringLiteral("me"))), 0);
        // Written after the users: this key makes the sheet appear, and its role depends on
        // whether the local uid is among the users known by then.
        QCOMPARE(m_teacher->kvSet(RoomKey::kAnswerSheetBoardKey, boardJson(1000)), 0);
        QTRY_VERIFY(canvas->GetAnswerSheet());
        AnswerSheetView *sheet = canvas->GetAnswerSheet();
        QCOMPARE(sheet->role(), int(listed ? AnswerSheetView::StudentRole : AnswerSheetView::WatcherRole));
        QVERIFY(!sheet->mainView());
        QCOMPARE(sheet->boardView()->boardId(), qint16(1000));
        QVERIFY(canvas->Tabbar() == nullptr || canvas->Tabbar()->isHidden());
        QCOMPARE(m_teacher->kvSet(RoomKey::kAnswerSheetActionKey, actionJson(0, 1)), 0);
        QTRY_VERIFY(sheet->isAnswering());
        // The action names page 0. The watcher follows it there, while the listed student stays on
        // its own page 1 as long as the sheet is being answered.
        QCOMPARE(sheet->boardView()->currentPage(), listed ? 1 : 0);
        QCOMPARE(sheet->nameView()->text(), listed ? QStringLiteral("答题纸（请作答）") : QStringLiteral("答题纸（anna）"));
        if (listed && canvas->Toolbar()) {
            QVERIFY(!canvas->Toolbar()->isHidden());
            // Undo and redo belong to the sheet's board while it is answered.
            QUndoStack *stack = sheet->boardView()->eventHandler()->undoStack();
            // An empty command is enough, since only the stack's position matters: the push moves
            // the index from 0 to 1, and the tool bar's undo must bring it back to 0. That proves
            // the button works on this stack and not on that of a courseware.
            stack->push(new QUndoCommand(QStringLiteral("stroke")));
            QTRY_VERIFY(canvas->Toolbar()->undoButton()->isEnabled());
            QVERIFY(click(canvas->Toolbar()->undoButton()));
            QCOMPARE(stack->index(), 0);
            QTRY_VERIFY(!canvas->Toolbar()->undoButton()->isEnabled());
            QVERIFY(canvas->Toolbar()->redoButton()->isEnabled());
        }
        if (listed)
            saveShot(window, QStringLiteral("student-sheet-page.png"));

        // The teacher looks into page 0 and collects the sheets.
        QCOMPARE(m_teacher->kvSet(RoomKey::kAnswerSheetActionKey, actionJson(0, 2)), 0);
        QTRY_VERIFY(sheet->isChecking());
        // Once the sheets are collected the listed student loses its own page and follows the
        // teacher to page 0 like a watcher.
        QCOMPARE(sheet->boardView()->currentPage(), 0);
        if (listed)
            QTRY_VERIFY(toasts(canvas).contains(QStringLiteral("答题纸已收回")));
        else
            QVERIFY(!toasts(canvas).contains(QStringLiteral("答题纸已收回")));
        if (listed && canvas->Toolbar())
            QVERIFY(canvas->Toolbar()->isHidden());

        QPointer<AnswerSheetView> guard(sheet);
        // Only the action key is deleted; the user and board keys are still in the room. That
        // alone must close the sheet and empty the canvas's list of users.
        QCOMPARE(m_teacher->kvDelete(RoomKey::kAnswerSheetActionKey), 0);
        QTRY_VERIFY(guard.isNull());
        QVERIFY(!canvas->GetAnswerSheet());
        QVERIFY(canvas->AnswerSheetUsers().isEmpty());
    }

    // Pen-device input reaches the sheet's board only in the drawing states.
    void penEventsGate_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("reaches");
        // The roles are numbered 1 for the teacher, 2 for the student and 3 for a watcher. Student
        // and teacher take turns: the student draws during action 1, the teacher during action 2.
        QTest::newRow("answering student") << 2 << 1 << true;
        QTest::newRow("student while checking") << 2 << 2 << false;
        QTest::newRow("watcher") << 3 << 1 << false;
        QTest::newRow("teacher while answering") << 1 << 1 << false;
        QTest::newRow("checking teacher") << 1 << 2 << true;
    }

    void penEventsGate()
    {
        QFETCH(int, role);
        QFETCH(int, action);
        QFETCH(bool, reaches);
        // No room and no window here: the sheet gets its role, users, board and action by direct
        // calls. It is a child of the host and goes with it when the test returns.
        QWidget host;
        host.resize(960, 540);
        // Has to match the host's size, because the expected position of the indicator is worked
        // out for a view of 960 x 540.
        SetLocalViewSize(960, 540);
        auto *sheet = new AnswerSheetView(&host);
        sheet->resize(host.size());
        sheet->setRole(role);
        // Outside a room the local uid reads as 0.
        sheet->setUsers({AnswerSheetUser{0, 0, QStringLiteral("me"), {}}});
        sheet->createBoardView(1000);
        sheet->setAction(0, action);
        QVERIFY(sheet->boardView());
        BoardPenIndicator *indicator = sheet->boardView()->boardScene()->penIndicator();
        QVERIFY(indicator);
        // Hidden to begin with, so a visible indicator below can only come from the event.
        QVERIFY(!indicator->isVisible());
        // The point 9600, 5400 is half of 19200 x 10800, which is 20 units to each pixel here:
        // 9600 / 20 = 480 and 5400 / 20 = 270. The other point, 2000, 2000, would give 100, 100,
        // so the two cannot be mixed up.
        sheet->handlePenEvent(PenEvent(PenEvent::WritingMove, QPointF(2000, 2000), QPointF(9600, 5400), 1, 0.5));
        QCOMPARE(indicator->isVisible(), reaches);
        if (reaches)
            QCOMPARE(indicator->pos(), QPointF(480, 270)); // the middle of a 960 x 540 view
    }

    // The teacher's ranking opens the students' and its close closes them; a student's own close
    // stays local.
    void praiseRankingThroughTheRoom()
    {
        ClassroomWindow *window = openAs(9);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        QVERIFY(clickBoxItem(canvas->Toolbar(), 100, QStringLiteral("PraiseList")));
        QVERIFY(canvas->PraiseRanking());
        QVERIFY(canvas->PraiseRanking()->isVisible());
        // Read as the base type, so the cast accepts whatever command was decoded; the type number
        // 11 checked below is what identifies the ranking.
        const auto opened = read<BaseCmd>(keySet(*m_a, RoomKey::kPraiseRankingKey));
        QVERIFY(opened);
        QCOMPARE(opened->type, 11);
        canvas->PraiseRanking()->close();
        QVERIFY(!canvas->PraiseRanking()->isVisible());
        QVERIFY(canvas->PraiseRanking()); // hidden, not destroyed
        QTRY_VERIFY_WITH_TIMEOUT(keyDeleted(*m_a, RoomKey::kPraiseRankingKey), 10000);
    }

    // A recording that holds the ranking's key opens no ranking in its replay.
    void replayOpensNoRanking()
    {
        zedur::ReplayTimeline t;
        t.startTs = 1700000000;
        t.durationMs = 60000;
        t.users = {user(kTeacher, 9, QStringLiteral("teacher"))};
        t.values.emplace_back(RoomKey::kPraiseRankingKey, json(PraiseRankingData()));
        // In the same state as the ranking: once the board is there, the key was read.
        CWMetaSyncCmd board;
        // The same id as in the key under which the board is stored, and the one asked for below
        // to see that the recording's state has been read.
        board.cw_id = 11;
        board.cw_zorder = 5;
        board.cw_type = CoursewareBoard;
        board.uid = int(kTeacher);
        t.values.emplace_back(RoomKey::coursewareMetaKey(11), json(board));
        // The file has to be on the service before the replay opens, as the window loads it from
        // this path.
        m_service.setFile("/files/rec-ranking", zedur::encodeReplay(t));
        ClassroomWindow *window = m_room.openReplay("/files/rec-ranking");
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        QVERIFY(canvas);
        QTRY_VERIFY_WITH_TIMEOUT(canvas->GetCourseware(11), 10000);
        QVERIFY(!canvas->PraiseRanking());
    }

    void praiseRankingOnAStudent()
    {
        ClassroomWindow *window = openAs(6);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        PraiseRankingData open;
        QCOMPARE(m_teacher->kvSet(RoomKey::kPraiseRankingKey, json(open)), 0);
        // There is no ranking at all before the first opening, so the pointer is tested before its
        // visibility. After the teacher's delete the panel is only hidden and the pointer stays
        // valid.
        QTRY_VERIFY(canvas->PraiseRanking() && canvas->PraiseRanking()->isVisible());
        QCOMPARE(m_teacher->kvDelete(RoomKey::kPraiseRankingKey), 0);
        QTRY_VERIFY(!canvas->PraiseRanking()->isVisible());
        // Open again, then the student closes it: nothing reaches the room.
        QCOMPARE(m_teacher->kvSet(RoomKey::kPraiseRankingKey, json(open)), 0);
        QTRY_VERIFY(canvas->PraiseRanking()->isVisible());
        // The teacher has just deleted this key itself. Clearing the records keeps that earlier
        // delete from being taken for one sent by the student's close.
        m_teacher->clear();
        canvas->PraiseRanking()->close();
        settle();
        QVERIFY(!keyDeleted(*m_teacher, RoomKey::kPraiseRankingKey));
    }

    // A rebuilt room brings the sheet and the ranking back from its keys: the sheet made again,
    // its board again, each student listed once; a sheet that ended while the program was out of
    // the room stays closed.
    void rejoinRebuildsTheSheetAndTheRanking()
    {
        ClassroomWindow *window = openAs(6);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        QCOMPARE(m_teacher->kvSet(RoomKey::answerSheetUserKey(0), userJson(kStudentA, 0, QStringLiteral("anna"))), 0);
        QCOMPARE(m_teacher->kvSet(RoomKey::answerSheetUserKey(1), userJson(kLocal, 1, QStringLiteral("me"))), 0);
        QCOMPARE(m_teacher->kvSet(RoomKey::kAnswerSheetBoardKey, boardJson(1000)), 0);
        QCOMPARE(m_teacher->kvSet(RoomKey::kAnswerSheetActionKey, actionJson(1, 1)), 0);
        QCOMPARE(m_teacher->kvSet(RoomKey::kPraiseRankingKey, json(PraiseRankingData())), 0);
        QTRY_VERIFY(canvas->GetAnswerSheet() && canvas->PraiseRanking() && canvas->PraiseRanking()->isVisible());
        // The sheet may be up before the list is complete, so the count is waited for. It is the
        // number the rebuilt room must come to again.
        QTRY_COMPARE(canvas->AnswerSheetUsers().size(), 2);

        // Back in the room once: what the room holds is built again, once.
        const auto rebuild = [&] {
            // Guards on the old objects: pointers that are merely set would not tell a rebuilt
            // sheet or ranking from the ones that were there before the drop.
            QPointer<AnswerSheetView> sheet = canvas->GetAnswerSheet();
            QPointer<PraiseRankingWidget> ranking = canvas->PraiseRanking();
            const int asked = m_service.requests("/course/room/connect").size();
            // Reports a failure through its result, because QVERIFY holds a plain return and
            // cannot be used in a lambda that returns a value.
            if (!zedur::drop_connection(s_room, kLocal))
                return false;
            // The ranking's key stays: its new panel says the rebuilt room's state is in.
            return QTest::qWaitFor(
                [&] {
                    // Every part is needed: the old panels gone, a new ranking there, a connect
                    // request beyond those counted before the drop, and the canvas synced. The
                    // sheet is left out, so that the test itself can check it afterwards.
                    return sheet.isNull() && ranking.isNull() && canvas->PraiseRanking()
                           && m_service.requests("/course/room/connect").size() > asked && canvas->IsSynced();
                },
                10000);
        };
        QVERIFY(rebuild());
        QVERIFY(canvas->PraiseRanking()->isVisible());
        QVERIFY(canvas->GetAnswerSheet());
        // Two again, not four: the list is built anew from the keys and not added to the one from
        // before the drop.
        QCOMPARE(canvas->AnswerSheetUsers().size(), 2);
        QCOMPARE(canvas->GetAnswerSheet()->role(), int(AnswerSheetView::StudentRole));
        QCOMPARE(canvas->GetAnswerSheet()->boardView()->boardId(), qint16(1000));

        // The sheet ends while the program is out of the room (drop_connection returns with it
        // gone): the rebuilt room has no sheet to show.
        QPointer<AnswerSheetView> sheet = canvas->GetAnswerSheet();
        QPointer<PraiseRankingWidget> ranking = canvas->PraiseRanking();
        const int asked = m_service.requests("/course/room/connect").size();
        QVERIFY(zedur::drop_connection(s_room, kLocal));
        // The ranking's key is left in the room on purpose. Its new panel is the sign that the
        // rebuilt state was applied, and only then does a missing sheet mean anything.
        for (quint32 key : {RoomKey::kAnswerSheetActionKey, RoomKey::kAnswerSheetBoardKey,
                            RoomKey::answerSheetUserKey(0), RoomKey::answerSheetUserKey(1)})
            QCOMPARE(m_teacher->kvDelete(key), 0);
        QTRY_VERIFY_WITH_TIMEOUT(sheet.isNull() && ranking.isNull() && canvas->PraiseRanking()
                                     && m_service.requests("/course/room/connect").size() > asked
                                     && canvas->IsSynced(),
                                 10000);
        QVERIFY(!canvas->GetAnswerSheet());
        QVERIFY(canvas->AnswerSheetUsers().isEmpty());
    }

    void answerCardControllers_data()
    {
        QTest::addColumn<int>("identity");
        QTest::addColumn<QString>("kind");
        QTest::newRow("teacher") << 9 << QStringLiteral("KX::AnswerCardTeacher");
        QTest::newRow("student") << 6 << QStringLiteral("KX::AnswerCardStudent");
        QTest::newRow("assistant") << 12 << QStringLiteral("KX::AnswerCardAdmin");
    }

    // The card status after the join makes the role's controller once; a rebuild deletes it.
    void answerCardControllers()
    {
        QFETCH(int, identity);
        QFETCH(QString, kind);
        // Set before the class opens, since the status is asked for on joining.
        m_service.setReply("/course/tool/card/info", ok(QJsonObject{{"card_status", 0}}));
        ClassroomWindow *window = openAs(identity);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        QTRY_VERIFY_WITH_TIMEOUT(canvas->GetAnswerCard(), 10000);
        QPointer<KX::AnswerCard> card = canvas->GetAnswerCard();
        // The meta object gives the class the object really has, namespace included, although the
        // pointer is of the base type.
        QCOMPARE(QString::fromLatin1(card->metaObject()->className()), kind);
        QCOMPARE(card->canvas(), canvas);
        // A rebuild deletes it; the status the rejoin brings makes one again, and only one.
        const int asked = m_service.requests("/course/tool/card/info").size();
        QVERIFY(m_room.dropLocalConnection());
        QTRY_VERIFY(card.isNull());
        QTRY_VERIFY_WITH_TIMEOUT(m_service.requests("/course/tool/card/info").size() > asked && canvas->GetAnswerCard(),
                                 10000);
        QVERIFY(m_room.passedThrough(m_a));
        // Counts the controllers under the canvas, because GetAnswerCard() returns one pointer and
        // would not show a second controller left beside it.
        QCOMPARE(canvas->findChildren<KX::AnswerCard *>().size(), 1);
        QCOMPARE(QString::fromLatin1(canvas->GetAnswerCard()->metaObject()->className()), kind);
    }

    // The teacher's tabs and add button lie over the board, where a click reaches them; a
    // student has none.
    void tabsOverTheBoard_data()
    {
        QTest::addColumn<int>("identity");
        QTest::addColumn<bool>("tabs");
        QTest::newRow("teacher") << 9 << true;
        QTest::newRow("student") << 6 << false;
    }

    void tabsOverTheBoard()
    {
        QFETCH(int, identity);
        QFETCH(bool, tabs);
        ClassroomWindow *window = openAs(identity);
        QVERIFY(window);
        // A widget in a window that was never shown reports itself as not visible, and childAt()
        // passes over hidden widgets, so the checks below need the window on screen.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        CanvasView *canvas = window->GetCanvasView();
        // Tabs stand for coursewares, so at least one has to be there before a tab button can be
        // looked for.
        QTRY_VERIFY_WITH_TIMEOUT(!canvas->GetCoursewares().isEmpty(), 10000);
        MainTabbarView *bar = canvas->Tabbar();
        QVERIFY(bar);
        QCOMPARE(bar->isVisible(), tabs);
        if (!tabs)
            return;
        auto *add = bar->findChild<QPushButton *>(QStringLiteral("TabbarAddButton"));
        QVERIFY(add);
        QTRY_VERIFY(add->isVisible());
        const QList<QPushButton *> titles = bar->findChildren<QPushButton *>(QStringLiteral("TabTabButton"));
        QVERIFY(!titles.isEmpty());
        // childAt() returns the widget that would get a click at that point. If the board lay over
        // the bar, it would be found here in place of the button.
        for (QWidget *part : {static_cast<QWidget *>(add), static_cast<QWidget *>(titles.first())}) {
            // The tabs grow into place first.
            QTRY_COMPARE(canvas->childAt(part->mapTo(canvas, part->rect().center())), part);
        }
        QSignalSpy added(bar, &MainTabbarView::added);
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(added.count(), 1);
        saveShot(window, QStringLiteral("teacher-tabs.png"));
    }

    // A card status that did not come at entry is asked again from the tool box; when the
    // service still has none, the teacher is told so instead of nothing happening.
    void answerCardUnavailableIsTold_data()
    {
        QTest::addColumn<bool>("missing");
        QTest::addColumn<QString>("told");
        const Locale &locale = Locale::GetInstance();
        // The first row has no card service at all, the second has one that answers with an error;
        // the teacher must be able to tell the two apart by the notice.
        QTest::newRow("service without the card")
            << true << locale.GetStringFromID(QStringLiteral("IDS_ANSWER_CARD_NOT_OFFERED"));
        // The service's own message is put into the notice, so the text here has to be the same as
        // in the refusal the test sets up.
        QTest::newRow("service refuses")
            << false << locale.GetStringFromID(QStringLiteral("IDS_ANSWER_CARD_UNAVAILABLE")).arg(QStringLiteral("会议不存在"));
    }

    void answerCardUnavailableIsTold()
    {
        QFETCH(bool, missing);
        QFETCH(QString, told);
        // A 404 with an empty body stands for a service without the card, error 40004 with a
        // message for one that turns the request down.
        m_service.setReply("/course/tool/card/info", missing ? TestService::Reply::json("", 404)
                                                             : refused(40004, QStringLiteral("会议不存在")));
        ClassroomWindow *window = openAs(9);
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        CanvasView *canvas = window->GetCanvasView();
        // The request made on entry has to be over first. Otherwise its failure could be taken for
        // the answer to the click below.
        QTRY_VERIFY_WITH_TIMEOUT(!m_service.requests("/course/tool/card/info").isEmpty(), 10000);
        settle();
        QVERIFY(!canvas->GetAnswerCard());

        BoxView *box = canvas->Toolbar()->boxOf(100);
        QVERIFY(box);
        const auto clickCard = [&] {
            // The box opens when the pointer enters its tool bar button; the event is sent
            // directly, so the test does not depend on where the real pointer is.
            QEvent enter(QEvent::Enter);
            QCoreApplication::sendEvent(canvas->Toolbar()->button(100), &enter);
            QTRY_VERIFY(box->isVisible());
            QQuickItem *item = nullptr;
            // The item is looked up anew on each poll, since the box may still be building its
            // grid. The null test comes first, so isVisible() is not called on a missing item.
            QTRY_VERIFY((item = findQuickItem(box->rootObject(), QStringLiteral("AnswerCard"))) && item->isVisible());
            const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, at);
        };
        // Counted after the request on entry, so only a further one, sent by the click, can
        // satisfy the wait.
        const int asked = m_service.requests("/course/tool/card/info").size();
        clickCard();
        QTRY_VERIFY_WITH_TIMEOUT(m_service.requests("/course/tool/card/info").size() > asked, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(toasts(canvas).contains(told), 10000);
        QVERIFY(!canvas->GetAnswerCard());

        // Once the service answers, the same click makes the card and opens its set-up page.
        m_service.setReply("/course/tool/card/info", ok(QJsonObject{{"card_status", 0}}));
        clickCard();
        QTRY_VERIFY_WITH_TIMEOUT(canvas->GetAnswerCard(), 10000);
        auto *teacher = qobject_cast<AnswerCardTeacher *>(canvas->GetAnswerCard());
        QVERIFY(teacher);
        // The click that was answered late still has its effect: the teacher need not click a
        // second time once the controller exists.
        QTRY_VERIFY_WITH_TIMEOUT(teacher->settingPage(), 10000);
    }

    // In a group course a student's canvas shows tips for its own group only, never for users on
    // the stage; the teacher's shows every praise.
    void likesTipsFilter()
    {
        ClassroomWindow *window = openAs(6, true);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        QVERIFY(PCourseManager::getInstance()->isCurrentGroupCourse());
        PUserManager *users = PUserManager::getInstance();
        // The view may not exist while no tip has been shown; that counts as zero tips.
        const auto tipCount = [&] { return canvas->LikesView() ? canvas->LikesView()->tips().size() : 0; };
        // The praise is reported by a direct call and not through the room, so the number of tips
        // can be compared at once.
        users->on_user_praised(kStudentB); // group 4
        QCOMPARE(tipCount(), 0);
        users->on_user_praised(kStudentA); // group 3, like the local user
        QCOMPARE(tipCount(), 1);
        // The tips belong to the top-level window and not to the canvas.
        QVERIFY(canvas->LikesView()->parentWidget() == canvas->window());
        QCOMPARE(m_teacher->setState(MultiSdk::op_set_user_bits, kStudentA, MultiSdk::stage), 0);
        // The stage state travels through the room, so it has to reach the local user list before
        // the next praise; the user is checked for null before it is asked.
        QTRY_VERIFY(users->getUser(kStudentA) && users->getUser(kStudentA)->isOnStage());
        users->on_user_praised(kStudentA);
        // Still the one tip from before: the same student who was shown a moment ago is left out
        // now that she is on the stage.
        QCOMPARE(tipCount(), 1);
        saveShot(window, QStringLiteral("likes-tip.png"));
    }

    void likesTipsOnTheTeacher()
    {
        ClassroomWindow *window = openAs(9, true);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        // Anna is praised twice and Ben, of another group, once. Three tips are expected, so
        // praises of one user are not merged and the teacher's view does not filter by group.
        for (quint32 uid : {kStudentA, kStudentB, kStudentA})
            PUserManager::getInstance()->on_user_praised(uid);
        QVERIFY(canvas->LikesView());
        QCOMPARE(canvas->LikesView()->tips().size(), 3);
        // 3 * 50 - 10 = 140: each tip takes a step of 50, and the last one leaves off the 10 that
        // separates it from a next one.
        QCOMPARE(canvas->LikesView()->height(), 3 * 50 - 10);
        // Their fades run one after another; finish them for the picture.
        for (PGiveLikesTipWidget *tip : canvas->LikesView()->tips())
            tip->opacityEffect()->setOpacity(1);
        saveShot(window, QStringLiteral("likes-tips-column.png"));
    }
};

// Supplies main() with the application object the widgets need and runs the private slots as
// tests. The moc file is included below because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(TestClassroomTools)
#include "tst_classroomtools.moc"
