// The canvas among the room's participants: the local program's classroom window and puppets of
// the room stand-in, through the in-process hub. Roles and rights, notices, pen input, a shared
// screen in both directions and the big video tiles.
#include "guispy.h"
#include "canvasview.h"
#include "chatcountview.h"
#include "customchatbtn.h"
#include "classroomfixture.h"
#include "classroomwindow.h"
#include "klocale.h"
#include "logcapture.h"
#include "pendata.h"
#include "penevent.h"
#include "ploginmanager.h"
#include "ppeerlistviewh.h"
#include "ppeervideoview.h"
#include "ppeervideoviewhandler.h"
#include "roomkeys.h"
#include "roompuppet.h"
#include "publicchatview.h"
#include "screenshareselectwnd.h"
#include "screenshareview.h"
#include "serverconfig.h"
#include "temphome.h"
#include "testservice.h"
#include "toastwidget.h"
#include "videodisplaygdiwidget.h"
#include "wyxlog.h"
#include "zoneframefeed.h"
#include "zoneframewrapper.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace KX;
using namespace classroomfixture;

namespace {
const quint32 kLocal = 100;
const quint32 kStudent = 300;
const quint32 kTeacher = 400;
const quint32 kAssistant = 500;
const quint32 kRoom = 7300;
const char kCourse[] = "c-users";

// Looks the text up through the program's own string table, so the toast comparisons do not depend
// on the wording or the language.
QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

ServedCourse usersCourse()
{
    ServedCourse c;
    c.id = QString::fromLatin1(kCourse);
    c.name = QStringLiteral("Users");
    c.room = kRoom;
    // The local user is the course's host in every case, also when it joins as a student.
    c.hostUid = int(kLocal);
    return c;
}

void screenshot(QWidget *widget, const QString &name)
{
    // Without the variable nothing is grabbed, so ordinary runs write no files. A failing QVERIFY
    // here leaves only this helper; the calling test is marked failed but runs on.
    const QString dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QCoreApplication::processEvents();
    QVERIFY(widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// A test pattern of the given size: vertical bars in the luma, flat chroma.
struct Picture
{
    // The frame points into these three buffers, so a Picture has to outlive each call that is
    // given its frame. Width and height should be even: the chroma planes are half as wide and
    // half as high, so 32 by 18 gives 576 luma bytes and 144 for each chroma plane.
    std::vector<uint8_t> y, u, v;
    MultiSdk::VideoFrame frame;
    Picture(int w, int h) : y(size_t(w * h)), u(size_t(w * h / 4), 100), v(size_t(w * h / 4), 160)
    {
        // Eight bars, each 32 brighter than the one before. With w = 32, columns 0 to 3 get 0,
        // columns 4 to 7 get 32, and columns 28 to 31 get 7 * 32 = 224, which still fits a byte.
        for (int i = 0; i < w * h; ++i)
            y[size_t(i)] = uint8_t(((i % w) * 8 / w) * 32);
        frame.y = y.data();
        frame.u = u.data();
        frame.v = v.data();
        frame.width = w;
        frame.height = h;
        frame.stride_y = w;
        frame.stride_u = w / 2;
        frame.stride_v = w / 2;
    }
};

// Counts the pen events the canvas receives.
class PenCounter : public QObject
{
public:
    int events = 0;
    QList<int> kinds;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == PenEvent::PenEventType) {
            ++events;
            kinds << static_cast<PenEvent *>(event)->kind();
        }
        // Returning false passes the event on, so the canvas handles it as it would without the
        // filter.
        return false;
    }
};

// Sends the event synchronously: the widget has handled it when the call returns, so a caller can
// check the effect without waiting. The position is in the target's own coordinates.
void mouse(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A drag with the left button held, as the mouse makes it.
void drag(QWidget *target, const QPoint &from, const QPoint &to)
{
    mouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // A move is caused by no button, so the button is NoButton while the held left one stands in
    // the buttons. In the release it is the reverse: left is the cause and nothing is held any
    // more.
    mouse(target, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    mouse(target, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// Sends the four events Qt delivers for a double click, with the second press replaced by the
// double-click event. Made by hand, it does not depend on the system's double-click interval.
void doubleClick(QWidget *target)
{
    const QPoint centre = target->rect().center();
    mouse(target, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    mouse(target, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
    mouse(target, QEvent::MouseButtonDblClick, centre, Qt::LeftButton, Qt::LeftButton);
    mouse(target, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
}

// A big tile follows the pointer through its hover moves while the button is down.
void moveBigTile(QWidget *tile, const QPoint &by)
{
    const QPoint from = tile->rect().center();
    mouse(tile, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    QHoverEvent hover(QEvent::HoverMove, from + by, from);
    QApplication::sendEvent(tile, &hover);
    mouse(tile, QEvent::MouseButtonRelease, from + by, Qt::LeftButton, Qt::NoButton);
}

// In a key notification's record, args[0] is the operation (set or delete) and args[1] the key;
// the callers test the operation themselves.
bool isCameraKey(const RoomRecord &r) { return r.args.value(1) == qint64(RoomKey::kUserCameraKey); }

// Searches the host's whole child tree for an exact match of the text. A toast that has been
// deleted is no longer found, so callers look while it is still up.
QList<ToastWidget *> toastsWith(QWidget *host, const QString &text)
{
    QList<ToastWidget *> found;
    for (ToastWidget *t : host->findChildren<ToastWidget *>()) {
        if (t->text() == text)
            found << t;
    }
    return found;
}
} // namespace

// Qt Test runs each private slot as a case between init() and cleanup(), and a slot ending in
// _data supplies the rows for the case of the same name. Every case gets a fresh session with the
// student puppet already in the room; the puppet acts as the second participant and as the
// witness, since its records show what the room sent to others.
class TestCanvasUsers : public QObject
{
    Q_OBJECT
private:
    MultiSdk::IZoneFrame *frame() const { return ZoneFrameWrapper::instance()->GetZoneFrame(); }

    void settle() { m_room.settle(); }

    // The launcher opens the class as identity; the window is back once the student puppet saw
    // the join and the room's full state is on the canvas.
    ClassroomWindow *openLive(int identity)
    {
        // Relies on the student puppet that init() adds: without it there would be nobody to see
        // the join. Each stage that fails or times out gives nullptr, so callers check the window
        // before they use it.
        ClassroomWindow *window = m_room.launchLive(identity);
        if (!window || !student()->waitFor(QStringLiteral("on_add_user"),
                                           [](const RoomRecord &r) { return r.user.uid == kLocal; }))
            return nullptr;
        if (!QTest::qWaitFor([window] { return window->GetCanvasView() && window->GetCanvasView()->IsSynced(); }, 5000))
            return nullptr;
        return window;
    }

    RoomPuppet *addPuppet(quint32 uid, int identity, const QString &nick) { return m_room.addPuppet(uid, identity, nick); }
    RoomPuppet *student() const { return m_room.puppet(kStudent); }

    // The ids of the events the program has reported to the service so far, in the order of the
    // requests. Reports arrive asynchronously, so callers poll this; a body without an event_id
    // counts as 0.
    QList<int> reportedEvents()
    {
        QList<int> found;
        for (const TestService::Request &r : m_service.requests("/event/report"))
            found << QJsonDocument::fromJson(r.body).object().value(QStringLiteral("event_id")).toInt();
        return found;
    }

    Classroom m_room;
    // Bound to the service inside m_room, so it has to be declared after it: members are
    // initialised in the order of declaration.
    TestService &m_service = m_room.service();

private slots:
    void initTestCase()
    {
        QVERIFY(m_room.start());
        m_room.course = usersCourse();
    }

    void init()
    {
        // The student joins before any window is opened, so it is there to see the local user
        // arrive.
        m_room.begin(kLocal);
        QVERIFY(addPuppet(kStudent, 6, QStringLiteral("student")));
        // A class under way: the room holds state, so the local join gets a full sync.
        CWTotalStateSyncCmd total;
        total.max_id = 10;
        QCOMPARE(student()->kvSet(RoomKey::kCoursewareTotalKey, ConvertSyncCmdToJson(&total)), 0);
    }

    void cleanup()
    {
        m_room.end();
        // The stored tile layout lives in the course manager's singleton and would otherwise carry
        // over into the next case.
        PCourseManager::getInstance()->resetBigViewLayout();
    }

    // The two flags and the gadget role vary separately: the assistant has the chat privilege but
    // no tool boxes, and shares gadget role 3 with the observer, who has neither.
    void roleTable_data()
    {
        QTest::addColumn<int>("identity");
        QTest::addColumn<bool>("boxes");
        QTest::addColumn<bool>("privileged");
        QTest::addColumn<int>("gadgetRole");
        QTest::newRow("teacher") << 9 << true << true << 1;
        QTest::newRow("assistant") << 12 << false << true << 3;
        QTest::newRow("observer") << 3 << false << false << 3;
        QTest::newRow("student") << 6 << false << false << 2;
    }

    void roleTable()
    {
        QFETCH(int, identity);
        QFETCH(bool, boxes);
        QFETCH(bool, privileged);
        QFETCH(int, gadgetRole);
        // The mapping needs no window, so all four identities are checked here; only teacher and
        // student go on to a real join below.
        const CanvasView::LocalRole role = CanvasView::RoleForIdentity(identity);
        QCOMPARE(role.toolBoxes, boxes);
        QCOMPARE(role.chatPrivileged, privileged);
        QCOMPARE(role.gadgetRole, gadgetRole);
        if (identity != 9 && identity != 6)
            return;
        // Joined for real: the role and the rights reach the canvas with the local user's record.
        LogCapture log;
        // The log capture is already running, because the lines looked for below may be written
        // while the window opens.
        ClassroomWindow *window = openLive(identity);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        // Neither identity starts with a right bit set, so state is 0 for both; the teacher is
        // told apart by the teacher flag alone.
        const QString rights = QStringLiteral("state=0,teacher=%1").arg(identity == 9 ? 1 : 0);
        QTRY_VERIFY(log.contains(rights));
        QCOMPARE(canvas->GetLocalRole().toolBoxes, boxes);
        QCOMPARE(canvas->GetLocalRole().gadgetRole, gadgetRole);
        QVERIFY(log.contains(QStringLiteral("chatForbidden=1")));
    }

    void noticesUpToThirtyStudents()
    {
        ClassroomWindow *window = openLive(9);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        // Twenty-eight puppets, s2 to s29, join the student from init(), which makes 29 students.
        // That way s30 below is the thirtieth and s31 the thirty-first.
        for (quint32 n = 2; n <= 29; ++n)
            QVERIFY(addPuppet(kStudent + n, 6, QStringLiteral("s%1").arg(n)));
        settle();
        QTRY_VERIFY(!toastsWith(canvas, ids("IDS_USER_ENTER_ROOM").arg("s29")).isEmpty());

        // The thirtieth student still brings a notice, the thirty-first none, in or out.
        QVERIFY(addPuppet(kStudent + 30, 6, QStringLiteral("s30")));
        settle();
        QTRY_VERIFY(!toastsWith(canvas, ids("IDS_USER_ENTER_ROOM").arg("s30")).isEmpty());
        QVERIFY(addPuppet(kStudent + 31, 6, QStringLiteral("s31")));
        settle();
        QVERIFY(addPuppet(kTeacher, 9, QStringLiteral("other teacher")));
        settle();
        // The local teacher and the other teacher are not in this count: it is the 30 students up
        // to s30 plus s31. Waiting for it makes sure the window knows of the last arrivals before
        // the missing toasts are checked.
        QTRY_VERIFY(ZoneFrameWrapper::instance()->GetStudentCount(false) == 31);
        QCOMPARE(toastsWith(canvas, ids("IDS_USER_ENTER_ROOM").arg("s31")).size(), 0);
        // With 31 students in the room a teacher's arrival is kept quiet as well: the limit counts
        // students, but it silences the notice for anyone.
        QCOMPARE(toastsWith(canvas, ids("IDS_USER_ENTER_ROOM").arg("other teacher")).size(), 0);
        // Thirty students are left: the leave is told.
        QCOMPARE(m_room.puppet(kStudent + 11)->leave(), 0);
        settle();
        QTRY_VERIFY(!toastsWith(canvas, ids("IDS_USER_LEAVE_ROOM").arg(QStringLiteral("s11"))).isEmpty());
        ToastWidget *toast = toastsWith(canvas, ids("IDS_USER_LEAVE_ROOM").arg(QStringLiteral("s11"))).first();
        // Notices sit 20 px below the canvas's top and are centred across it.
        QCOMPARE(toast->y(), 20);
        QCOMPARE(toast->x(), (canvas->width() - toast->width()) / 2);
    }

    void noticesWaitForTheFirstFullSync()
    {
        // The service is slow to hand out the room: the window is there long before its state.
        TestService::Reply connect = m_room.course.roomConnect(kLocal, 6);
        // The delay keeps the room's state away long enough for the IsSynced() check below to find
        // the canvas still unsynced. The case uses launch() and not openLive(), which would wait
        // for that very sync.
        connect.delayMs = 1500;
        m_service.setReply("/course/room/connect", connect);
        ClassroomWindow *window = m_room.launch();
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        QVERIFY(canvas);
        QVERIFY(!canvas->IsSynced());
        canvas->ShowNotice(QStringLiteral("too early"));
        QVERIFY(toastsWith(canvas, QStringLiteral("too early")).isEmpty());
        // Ten seconds, because the delayed reply uses up part of the time.
        QTRY_VERIFY_WITH_TIMEOUT(canvas->IsSynced(), 10000);
        canvas->ShowNotice(QStringLiteral("in time"));
        QCOMPARE(toastsWith(canvas, QStringLiteral("in time")).size(), 1);
        // The early notice was dropped and not queued: it does not turn up after the sync either.
        QVERIFY(toastsWith(canvas, QStringLiteral("too early")).isEmpty());
    }

    void chatMessagesReachTheChatEntry()
    {
        ClassroomWindow *window = openLive(9);
        QVERIFY(window);
        QSignalSpy chats(window->GetCanvasView(), &CanvasView::chatMessageReceived);
        ChatEvent chat;
        chat.uid = qint32(kStudent);
        const QByteArray text = QStringLiteral("你好 hello").toUtf8();
        // Twelve bytes of UTF-8: two characters of three bytes each, a space and five letters. The
        // check on the signal then shows that text outside ASCII survives the trip through the
        // JSON.
        std::memcpy(chat.msg, text.constData(), size_t(text.size()));
        LogCapture log;
        QCOMPARE(student()->sendChat(0, 1, ConvertSyncCmdToJson(&chat), 4), 0);
        // The broken message is sent after the good one. Once its log line is there it has been
        // handled, and the count staying at 1 shows that it gave no signal.
        QCOMPARE(student()->sendChat(0, 1, QByteArray("not json"), 4), 0);
        QTRY_COMPARE(chats.size(), 1);
        QCOMPARE(chats.first().at(0).toUInt(), kStudent);
        QCOMPARE(chats.first().at(1).toString(), QStringLiteral("你好 hello"));
        // The last argument of sendChat() comes out as the signal's third.
        QCOMPARE(chats.first().at(2).toUInt(), 4u);
        QTRY_VERIFY(log.contains(QStringLiteral("parse chat json msg failed: not json")));
        settle();
        QCOMPARE(chats.size(), 1);
    }

    void localRightsSetTheOperability()
    {
        ClassroomWindow *window = openLive(6);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        RoomPuppet *teacher = addPuppet(kTeacher, 9, QStringLiteral("teacher"));
        QVERIFY(teacher);
        settle();
        PenCounter counter;
        canvas->installEventFilter(&counter);
        auto penDown = [canvas] {
            // The event is posted from a second thread, as the pen service does it. The join makes
            // sure the post has been made before the queue is flushed on the GUI thread, so the
            // counter can be read straight after penDown().
            std::thread pen([canvas] { canvas->PostPenEventKind2(); });
            pen.join();
            QCoreApplication::sendPostedEvents(canvas);
        };
        penDown();
        // Without a right the call posts nothing that reaches the canvas. The cases below rely on
        // this by expecting the count to stay where it was.
        QCOMPARE(counter.events, 0);
        // Starts only after the join, whose own line also reads state=0,teacher=0; with that line
        // captured, the wait after the last right is taken would succeed at once.
        LogCapture log;
        // The state in the log is a sum of bits: auth adds 16 and pen adds 64. Setting both gives
        // 80, clearing auth leaves 64, and clearing pen leaves 0.
        QCOMPARE(teacher->setState(MultiSdk::op_set_user_bits, kLocal, MultiSdk::auth), 0);
        QTRY_VERIFY(log.contains(QStringLiteral("state=16,teacher=0")));
        penDown();
        QCOMPARE(counter.events, 1);
        QCOMPARE(teacher->setState(MultiSdk::op_set_user_bits, kLocal, MultiSdk::pen), 0);
        QTRY_VERIFY(log.contains(QStringLiteral("state=80,teacher=0")));
        // The pen right alone is enough.
        QCOMPARE(teacher->setState(MultiSdk::op_clear_user_bits, kLocal, MultiSdk::auth), 0);
        QTRY_VERIFY(log.contains(QStringLiteral("state=64,teacher=0")));
        penDown();
        QCOMPARE(counter.events, 2);
        QCOMPARE(teacher->setState(MultiSdk::op_clear_user_bits, kLocal, MultiSdk::pen), 0);
        QTRY_VERIFY(log.contains(QStringLiteral("state=0,teacher=0")));
        penDown();
        QCOMPARE(counter.events, 2);
        // Another user's rights leave the local ones alone.
        log.clear();
        QCOMPARE(teacher->setState(MultiSdk::op_set_user_bits, kStudent, MultiSdk::pen), 0);
        settle();
        // The canvas logs its rights line for the local user only, so after the clear above no
        // such line may appear.
        QCOMPARE(log.contains(QStringLiteral("teacher=0")), false);
        // The bars do not hang on the rights: they stay while neither drawing nor the pen is
        // allowed.
        QVERIFY(canvas->HasBars());
        QVERIFY(!canvas->IsOperable());
        QVERIFY(!canvas->IsPenOperable());
        penDown();
        QCOMPARE(counter.events, 2);
    }

    void localShareRunsInTheShareWindow()
    {
        ClassroomWindow *window = openLive(9);
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        CanvasView *canvas = window->GetCanvasView();

        // A student without the authorisation gets no channel.
        QCOMPARE(student()->frame()->request_screen_share(1), 0);
        QVERIFY(student()->waitFor(QStringLiteral("on_error")));
        // The timeout of 0 looks only at what is already recorded. That is enough here, since the
        // error has arrived by then.
        QVERIFY(!student()->waitFor(QStringLiteral("on_vch_start_record"), ofPicture(1), 0));

        canvas->RequestScreenShare();
        QTRY_VERIFY(canvas->GetShareSelectWnd());
        ScreenShareSelectWnd *wnd = canvas->GetShareSelectWnd();
        // Without a compositor it opens a moment later, over its still picture of the screen.
        QTRY_VERIFY(wnd->isVisible());
        // The share window takes the classroom window's place on the screen, and the classroom
        // window comes back when it closes.
        QVERIFY(!window->isVisible());
        QVERIFY(PCourseManager::getInstance()->isLocalScreenSharing());
        QCOMPARE(canvas->VisibleShareSelectWnd(), wnd);
        // Opening the share window is reported as event 10023 and closing it as 10024. The report
        // goes through the service, so it is polled for.
        QTRY_VERIFY(reportedEvents().contains(10023));
        screenshot(wnd, QStringLiteral("share-window"));

        // The teacher pulls the region's corners in and starts.
        QCOMPARE(wnd->shareRegion().topLeft(), QPoint(0, 0));
        // The region's edge lies one pixel inside the pointer. Released at (4, 5), the top left
        // corner becomes (5, 6); released at (1028, 773), the bottom right becomes (1027, 772).
        // From 5 to 1027 and from 6 to 772 that makes 1023 by 767.
        drag(wnd, QPoint(2, 2), QPoint(4, 5));
        drag(wnd, wnd->shareRegion().bottomRight() - QPoint(2, 2), QPoint(5 + 1023, 6 + 767));
        QCOMPARE(wnd->shareRegion(), QRect(5, 6, 1023, 767));
        QTest::mouseClick(wnd->startButton(), Qt::LeftButton);
        QVERIFY(student()->waitFor(QStringLiteral("on_vch_start_play"), ofPicture(1)));
        zedur::ScreenShareState state;
        QVERIFY(zedur::screen_share_state(kRoom, &state));
        QCOMPARE(state.sharer, kLocal);
        QVERIFY(state.capturing);
        // The captured area is one pixel larger each way than the region: 1024 by 768 for 1023 by
        // 767, from the same top left corner.
        QCOMPARE(QRect(state.x, state.y, state.width, state.height), QRect(5, 6, 1024, 768));

        // Notices go to the share window meanwhile.
        canvas->ShowNotice(QStringLiteral("on the share window"));
        QCOMPARE(toastsWith(wnd, QStringLiteral("on the share window")).size(), 1);
        // The window's toasts too, 20 px below the share window's top.
        window->showToastWidget(QStringLiteral("shared"), 3000);
        const QList<ToastWidget *> onShare = toastsWith(wnd, QStringLiteral("shared"));
        QCOMPARE(onShare.size(), 1);
        QCOMPARE(onShare.first()->y(), wnd->y() + 20);

        // A chat line meanwhile raises the share window's badge once.
        QSignalSpy chats(canvas, &CanvasView::chatMessageReceived);
        ChatEvent chat;
        chat.uid = qint32(kStudent);
        std::memcpy(chat.msg, "hi", 2);
        QCOMPARE(student()->sendChat(0, 1, ConvertSyncCmdToJson(&chat), 4), 0);
        QTRY_COMPARE(chats.size(), 1);
        // The signal awaited above shows that the canvas has taken the message; the badge then
        // stands at 1, so the line was counted once.
        QCOMPARE(wnd->chatButton()->badge()->count(), 1);

        // The chat panel was lent to the share window and comes back with its close.
        QCOMPARE(wnd->chatWidget(), canvas->ChatView());
        // Shows that the share window is really destroyed after the close, and not merely hidden
        // or forgotten by the canvas.
        QPointer<ScreenShareSelectWnd> guard(wnd);
        wnd->close();
        QTRY_VERIFY(!canvas->GetShareSelectWnd());
        QTRY_VERIFY(!guard);
        QCOMPARE(canvas->ChatView()->parentWidget(), window);
        QVERIFY(window->isVisible());
        QVERIFY(!PCourseManager::getInstance()->isLocalScreenSharing());
        QTRY_VERIFY(reportedEvents().contains(10024));
        QVERIFY(student()->waitFor(QStringLiteral("on_vch_stop_play"), ofPicture(1)));
        // The state is read anew on each poll. A sharer of 0 means that nobody holds the room's
        // share.
        QTRY_VERIFY(zedur::screen_share_state(kRoom, &state) && state.sharer == 0);

        // A rebuilt room ends a share that runs.
        canvas->RequestScreenShare();
        QTRY_VERIFY(canvas->GetShareSelectWnd());
        QVERIFY(!window->isVisible());
        // Start was not pressed this time: the open share window alone has to go when the
        // connection drops, and the classroom window has to come back without any click.
        QVERIFY(m_room.dropLocalConnection());
        QTRY_VERIFY(!canvas->GetShareSelectWnd());
        QVERIFY(window->isVisible());
        QVERIFY(!PCourseManager::getInstance()->isLocalScreenSharing());
        QTRY_VERIFY(zedur::screen_share_state(kRoom, &state) && state.sharer == 0);
    }

    void losingTheAuthorisationStopsTheLocalShare()
    {
        ClassroomWindow *window = openLive(6);
        QVERIFY(window);
        window->show();
        CanvasView *canvas = window->GetCanvasView();
        RoomPuppet *teacher = addPuppet(kTeacher, 9, QStringLiteral("teacher"));
        QVERIFY(teacher);
        QCOMPARE(teacher->setState(MultiSdk::op_set_user_bits, kLocal, MultiSdk::auth), 0);
        // setState() returns before the local program has heard of the change. A student may share
        // only with this right, so the request has to wait until the local user's record shows it.
        QTRY_VERIFY(PUserManager::getInstance()->getLocalUser()
                    && PUserManager::getInstance()->getLocalUser()->isAuthorized());
        canvas->RequestScreenShare();
        QTRY_VERIFY(canvas->GetShareSelectWnd());
        QTest::mouseClick(canvas->GetShareSelectWnd()->startButton(), Qt::LeftButton);
        QVERIFY(teacher->waitFor(QStringLiteral("on_vch_start_play"), ofPicture(1)));

        QCOMPARE(teacher->setState(MultiSdk::op_clear_user_bits, kLocal, MultiSdk::auth), 0);
        // Nobody closes the share window here: the loss of the right does it, and the stop then
        // reaches the teacher as the end of picture 1.
        QTRY_VERIFY(!canvas->GetShareSelectWnd());
        QTRY_VERIFY(window->isVisible());
        QVERIFY(teacher->waitFor(QStringLiteral("on_vch_stop_play"), ofPicture(1)));
    }

    void teacherPublishesBigTiles()
    {
        ClassroomWindow *window = openLive(9);
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        CanvasView *canvas = window->GetCanvasView();
        RoomPuppet *other = addPuppet(kStudent + 1, 6, QStringLiteral("other"));
        QVERIFY(other);
        RoomPuppet *assistant = addPuppet(kAssistant, 12, QStringLiteral("assistant"));
        QVERIFY(assistant);
        PPeerListViewH *strip = window->peerViewList();
        // Students get tiles once they are on the stage.
        for (quint32 uid : {kStudent, kStudent + 1})
            QCOMPARE(ZoneFrameWrapper::instance()->SetUserCtlValue(uid, MultiSdk::stage, true), 0);
        // The stage right reaches the tile strip through the room, so the tiles appear some time
        // after the calls have succeeded.
        QTRY_VERIFY(strip->videoView(kStudent) && strip->videoView(kStudent + 1));
        PPeerVideoView *tile = strip->videoView(kStudent);

        // The assistant enlarges a student: a tile made big elsewhere is only fitted here.
        student()->clear();
        QCOMPARE(assistant->setState(MultiSdk::op_set_user_bits, kStudent, MultiSdk::big_head), 0);
        QTRY_COMPARE(tile->showType(), PPeerVideoViewHandler::ShowBig);
        // The tile being big and the canvas listing it are two separate records, and both have to
        // agree on this one student.
        QCOMPARE(canvas->GetBigViews().keys(), (QList<uint32_t>{kStudent}));
        // The teacher moves it: that first change is published, and it is the only write.
        moveBigTile(tile, QPoint(30, 20));
        const auto written = student()->waitFor(QStringLiteral("on_kv_op_notify"), isCameraKey);
        QVERIFY(written);
        QCOMPARE(written->args.value(0), qint64(MultiSdk::kv_op_set));
        // Gives a second write the time to arrive before the count. The count takes in the
        // notifications of every key since the clear above, so a stray write to another key would
        // fail it too.
        QVERIFY(student()->settle());
        QCOMPARE(student()->records(QStringLiteral("on_kv_op_notify")).size(), 1);
        const auto cmd = ConvertJsonToSyncCmd(written->data);
        QVERIFY(cmd && cmd->type == 9);
        PBigViewEntry stored;
        // The publishing side keeps its layout in the course manager as well, so a tile that is
        // made big again can go back to its place.
        QVERIFY(PCourseManager::getInstance()->getBigViewRect(int(kStudent), stored));

        // Closing the last one (the teacher's double click) deletes the key and the stored layout.
        student()->clear();
        doubleClick(tile);
        // Matches both the key and the operation, so a set of the same key on the way to the close
        // would not pass for the deletion.
        const auto deleted = student()->waitFor(
            QStringLiteral("on_kv_op_notify"),
            [](const RoomRecord &r) { return isCameraKey(r) && r.args.value(0) == MultiSdk::kv_op_delete; });
        QVERIFY(deleted);
        QVERIFY(canvas->GetBigViews().isEmpty());
        QVERIFY(!PCourseManager::getInstance()->getBigViewRect(int(kStudent), stored));

        // A destroyed tile is skipped, when publishing and when re-applying.
        QCOMPARE(assistant->setState(MultiSdk::op_set_user_bits, kStudent, MultiSdk::big_head), 0);
        QTRY_VERIFY(canvas->GetBigViews().contains(kStudent));
        // A QPointer, because the test deletes the tile behind the canvas's back further down.
        QPointer<PPeerVideoView> doomed = strip->videoView(kStudent + 1);
        QCOMPARE(assistant->setState(MultiSdk::op_set_user_bits, kStudent + 1, MultiSdk::big_head), 0);
        QTRY_COMPARE(canvas->GetBigViews().size(), 2);
        // Deleted directly, without leaving the big state first. Of the two tiles entered, the
        // command built next may name only the living one, and ReapplyBigViews() must get past the
        // dead one.
        delete doomed.data();
        const auto built = canvas->BuildUserCameraStateCmd();
        QCOMPARE(built->data.size(), 1);
        QCOMPARE(built->data.first().uid, qint32(kStudent));
        canvas->ReapplyBigViews();
        window->resize(window->width() + 40, window->height());
        // The resize starts a timer of 10 ms that re-applies the tiles. It may have run out
        // already, so an interval of 10 is accepted in place of a running timer.
        QVERIFY(canvas->bigViewReapplyTimer()->isActive() || canvas->bigViewReapplyTimer()->interval() == 10);
        // Fires the timeout at once, so the re-apply runs here without a wait, with the deleted
        // tile still to be skipped.
        QMetaObject::invokeMethod(canvas->bigViewReapplyTimer(), "timeout");
    }

    void studentFollowsTheTeachersLayout()
    {
        RoomPuppet *teacher = addPuppet(kTeacher, 9, QStringLiteral("teacher"));
        QVERIFY(teacher);
        ClassroomWindow *window = openLive(6);
        QVERIFY(window);
        window->resize(1280, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        CanvasView *canvas = window->GetCanvasView();
        PPeerListViewH *strip = window->peerViewList();
        QTRY_VERIFY(strip->videoView(kTeacher));
        Picture face(32, 18);
        QCOMPARE(teacher->frame()->start_camera_video(0, 0, 32, 18, 16, 9), 0);
        QCOMPARE(zedur::feed_local_camera(teacher->frame(), 0, face.frame), 0);

        // The layout is published before any tile is big, so the student has to store it and use
        // it only when the tile is enlarged.
        UserCameraStateCmd layout;
        BigViewState big;
        big.uid = int(kTeacher);
        big.state = 1;
        big.x = 9600;
        big.y = 1080;
        big.width = 327;
        big.height = 184;
        layout.data.append(big);
        QCOMPARE(teacher->kvSet(RoomKey::kUserCameraKey, ConvertSyncCmdToJson(&layout)), 0);
        // The window's key dispatch keeps it for tiles made big later.
        PBigViewEntry entry;
        QTRY_VERIFY(PCourseManager::getInstance()->getBigViewRect(int(kTeacher), entry));
        QCOMPARE(entry.x, 9600);

        // The teacher enlarges its own tile: it floats over the canvas, placed in the canvas's units.
        PPeerVideoView *tile = strip->videoView(kTeacher);
        // Succeeds only when the room accepts the bit and both the tile and the canvas show the
        // change in time. It is used three times, so each enlargement is checked the same way.
        const auto enlarge = [&] {
            return teacher->setState(MultiSdk::op_set_user_bits, kTeacher, MultiSdk::big_head) == 0
                && QTest::qWaitFor([&] { return tile->isBig() && canvas->GetBigViews().contains(kTeacher); });
        };
        QVERIFY(enlarge());
        QCOMPARE(tile->bigViewState().x, 9600);
        // Goes through global coordinates, so the comparison holds whichever widget is the tile's
        // parent.
        const QRect onCanvas(canvas->mapFromGlobal(tile->mapToGlobal(QPoint(0, 0))), tile->size());
        // Positions are published on a width of 19200 units, so 9600 is the middle: on a canvas
        // 1000 px wide the tile starts at 500.
        QCOMPARE(onCanvas.x(), canvas->width() * 9600 / 19200);
        QVERIFY(canvas->rect().contains(onCanvas));

        // Whatever the tile does, a student's canvas writes nothing: closed by the room and made
        // big again, and the second time is seen here after the close was handled.
        QCOMPARE(teacher->setState(MultiSdk::op_clear_user_bits, kTeacher, MultiSdk::big_head), 0);
        QTRY_VERIFY(!tile->isBig());
        QVERIFY(canvas->GetBigViews().isEmpty());
        QVERIFY(enlarge());
        // Leaves a write from the student's canvas the time to reach the teacher. The check covers
        // every key and not only the camera one.
        QVERIFY(teacher->settle());
        QVERIFY(teacher->records(QStringLiteral("on_kv_op_notify")).isEmpty());
        // Nor does it drop what the teacher published: the tile goes back to the teacher's place.
        QVERIFY(PCourseManager::getInstance()->getBigViewRect(int(kTeacher), entry));
        QCOMPARE(tile->bigViewState().x, 9600);
        canvas->CreateBlankBoard();
        // The new board could cover the tile, so the tile is brought to the front for the picture.
        tile->raise();
        screenshot(window, QStringLiteral("big-tile"));

        // The teacher's deletion of the layout key drops the enlarged tiles here.
        QVERIFY(tile->isBig());
        // Set up before the deletion, so the notification cannot slip by before the spy is
        // listening.
        GuiSpy deleted(ZoneFrameWrapper::instance(), &ZoneFrameWrapper::signal_on_kv_op_notify);
        QCOMPARE(teacher->kvDelete(RoomKey::kUserCameraKey), 0);
        QTRY_VERIFY(!deleted.isEmpty());
        QTRY_VERIFY(!tile->isBig());
        QVERIFY(canvas->GetBigViews().isEmpty());
        QVERIFY(!PCourseManager::getInstance()->getBigViewRect(int(kTeacher), entry));
        // The tile became small through the deleted key, while the teacher has not taken the bit
        // back. It is cleared first, so that setting it in enlarge() is a change again.
        QCOMPARE(teacher->setState(MultiSdk::op_clear_user_bits, kTeacher, MultiSdk::big_head), 0);
        QVERIFY(enlarge());

        // A cleared canvas takes its big tiles with it; the strip forgets them.
        QPointer<PPeerVideoView> guard(tile);
        canvas->ClearCanvas();
        // Checked without a wait: ClearCanvas() destroys the tile before it returns. The plain
        // tile pointer dangles from here on, so only the guard may be used.
        QVERIFY(!guard);
        QVERIFY(canvas->GetBigViews().isEmpty());
        // The strip answers with null for the destroyed tile and does not hand out a stale
        // pointer.
        QVERIFY(!strip->videoView(kTeacher));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCanvasUsers)
#include "tst_canvasusers.moc"
