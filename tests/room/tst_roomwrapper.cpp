// The room wrapper against the room stand-in: the local program joins a room beside a puppet
// participant. The same cases run over the in-process hub and, with TAVRIN_ROOM_SERVER set, over
// a roomd child process.

#include "boardglobaldata.h"
#include "classroomwindow.h"
#include "klocale.h"
#include "logcapture.h"
#include "pclientmanager.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "ploginmanager.h"
#include "canvasview.h"
#include "pkkvhandler.h"
#include "pkobject.h"
#include "roomkeys.h"
#include "roompuppet.h"
#include "serverconfig.h"
#include "temphome.h"
#include "testservice.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"
#include "guispy.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>

// Lets a list of flags be a test data column in userControl_data() and be fetched again in
// userControl(). The macro has to stand outside the anonymous namespace and before the first use.
Q_DECLARE_METATYPE(QList<MultiSdk::UserStateFlag>)

namespace {

constexpr quint32 kLocal = 70001; // the signed-in user, who is the wrapper's participant
// The usual second participant. queries() also takes the two ids after it, 70003 and 70004.
constexpr quint32 kPeer = 70002;
constexpr int kSentinelEvent = 1; // a client event no room operation files

using KvMap = QMap<uint, QByteArray>;
using GraphMap = QMultiMap<qint32, QByteArray>;

// The wrapper is a single instance shared by the cases, so whatever a case switches on or joins
// has to be undone in cleanup().
KX::ZoneFrameWrapper *room() { return KX::ZoneFrameWrapper::instance(); }

// A variable that is set but empty counts as not set, which is also how failedInitIsRetried() puts
// it back.
bool overServer() { return !qEnvironmentVariableIsEmpty("TAVRIN_ROOM_SERVER"); }

// Gives each process a band of 100 numbers picked by its process id: with id 12345 the start is
// 5000 + 345 * 100 = 39500, so the rooms run from 39501. More than 100 rooms in one run would
// reach into the next band.
quint32 freshRoom()
{
    // Rooms outlive a case on a shared server; each case takes its own.
    static quint32 next = 5000 + quint32(QCoreApplication::applicationPid() % 1000) * 100;
    return ++next;
}

// Calls fn from a plain thread, as a callback from outside the GUI thread would. The caller is
// blocked until fn returns, so fn may use the caller's locals by reference, but it must not wait
// for the GUI thread. Signals queued meanwhile are delivered once the event loop runs again.
void runOnThread(const std::function<void()> &fn)
{
    std::thread t(fn);
    t.join();
}

// Compact output with the keys in sorted order, so the bytes can be compared directly with what
// the peer received.
QByteArray json(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

} // namespace

class TestRoomWrapper : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void initTwice();
    void failedInitIsRetried();
    void sdkLogLevels_data();
    void sdkLogLevels();
    void callbacksReachTheGuiThread();
    void answerSheetModeFollowsTheRoom();

    void rotatingStage();
    void userControl_data();
    void userControl();
    void stateOperations_data();
    void stateOperations();
    void sentTraffic();
    void receivedControlMessages();
    void idBlockIsClaimed();
    void contestKeysAreNotJson();
    void puppetInAnotherProcess();
    void kvSetWithoutCommand();
    void queries();
    void fullStateThroughTheWindow();
    void roomKeys_data();
    void roomKeys();
    void videoFrameMetaTypeOwnsItsPlanes();

private:
    bool joinLocal(quint32 roomId, int identity);
    void useCourse(const QString &suffix);
    QList<int> eventsOf(int expected);

    // Started once for the whole run. init() clears it, so the requests it holds belong to the
    // current case, apart from late ones that the course id tells apart.
    TestService m_service;
    std::unique_ptr<TempHome> m_home;
    // The participant beside the local one. It joins the same room and its records show what the
    // wrapper really sent. Cases that need no peer leave it null.
    std::unique_ptr<RoomPuppet> m_peer;
    quint32 m_room = 0;
    // The course id that events are filed under at the moment. eventsOf() ignores requests that
    // carry another one.
    QString m_course;
};

void TestRoomWrapper::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    KX::ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
    KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    // Several cases search the log through LogCapture, and a higher threshold could keep the lines
    // they look for from being written.
    WYX::setLogMinLevel(WYX::LOG_LEVEL_DEBUG);
    PLoginManager::LoginInfo info;
    // The same uid that joinLocal() joins with. sentTraffic() relies on this when it expects the
    // hand-up and the chat to come from kLocal.
    info.uid = int(kLocal);
    info.token = QStringLiteral("session-token");
    PLoginManager::getInstance()->setInfo(info);
    // Done once here and not for each case. initTwice() counts on finding the wrapper ready, and
    // failedInitIsRetried() has to leave it ready again.
    QVERIFY(room()->Init(QDir::tempPath()));
}

void TestRoomWrapper::init()
{
    m_home = std::make_unique<TempHome>();
    QVERIFY(m_home->isValid());
    m_service.clear();
    m_service.setReply("/event/report", TestService::Reply::json(R"({"code":0,"msg":"ok","data":{}})"));
    // The room number comes first, because useCourse() builds the course id from it.
    m_room = freshRoom();
    useCourse(QStringLiteral("setup"));
}

void TestRoomWrapper::cleanup()
{
    // Answer-sheet mode would outlast the case in the shared wrapper and make later pen and
    // authorisation calls fail. It is switched off while the local user is still in the room.
    if (room()->IsAnswerSheetOn())
        room()->SetAnswerSheetState(false);
    m_peer.reset();
    // The frame is null if a case stopped between a failed and a repeated Init().
    if (room()->GetZoneFrame())
        room()->GetZoneFrame()->leave_room();
    m_home.reset();
}

// Joins the local user and waits until the room's state has arrived. In these tests identity 9 is
// a teacher and 6 a student. Each of the two waits gives up after five seconds and makes the
// result false.
bool TestRoomWrapper::joinLocal(quint32 roomId, int identity)
{
    // Both spies are in place before join_room() is called, so that a quick answer cannot be
    // missed.
    GuiSpy connected(room(), &KX::ZoneFrameWrapper::signal_on_connect_notify);
    GuiSpy fullState(room(), &KX::ZoneFrameWrapper::signal_on_graph_sync_data);
    MultiSdk::JoinParameters params;
    params.uid = kLocal;
    params.room_id = roomId;
    params.room_data = RoomPuppet::roomData(roomId, kLocal, identity).toStdString();
    params.nick_name = "local";
    // A 0 from join_room() does not yet mean joined. The connection reports its own code as the
    // first argument of its notification, and that must be 0 as well.
    if (!room()->GetZoneFrame() || room()->GetZoneFrame()->join_room(&params) != 0)
        return false;
    // Joined once the connection and the last full-state transfer have come through.
    return QTest::qWaitFor([&] { return !connected.isEmpty(); }, 5000) && connected.first().first().toUInt() == 0
        && QTest::qWaitFor([&] { return !fullState.isEmpty(); }, 5000);
}

void TestRoomWrapper::useCourse(const QString &suffix)
{
    // Events carry the current course, which tells this step's events from those still on their
    // way from earlier ones.
    m_course = QStringLiteral("c-%1-%2").arg(m_room).arg(suffix);
    // Cases call this a second time, with another suffix, once their preparations are done. Events
    // filed while switching on a bit or the answer sheet then carry the old id, such as
    // c-39501-setup, and fall out of the count for c-39501-op.
    PCourseManager::getInstance()->uninitialize();
    PCourseManager::getInstance()->getCurrentCourse()->updateCourseInfo(QJsonObject{
        {"course_base_info", QJsonObject{{"course_id", m_course}, {"room_id", int(m_room)}}}});
}

// The ids of the client events filed in the current course, sorted: parallel requests reach the
// service in any order. Waits for the expected number, then for a sentinel filed last, so that
// an event too many has its chance to show.
QList<int> TestRoomWrapper::eventsOf(int expected)
{
    bool sentinelSeen = false;
    // Reads the whole request list afresh on each call and sets sentinelSeen as a side effect. The
    // flag is reset first, so it speaks for this pass alone.
    auto collect = [&] {
        QList<int> ids;
        sentinelSeen = false;
        for (const TestService::Request &r : m_service.requests("/event/report")) {
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            if (body.value(QStringLiteral("course_id")).toString() != m_course)
                continue;
            const int id = body.value(QStringLiteral("event_id")).toInt();
            if (id == kSentinelEvent)
                sentinelSeen = true;
            else
                ids << id;
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    // With 0 expected this is satisfied at once, and only the sentinel below gives an unwanted
    // event time to appear. A timeout just warns: the caller's comparison then fails and shows the
    // ids that did arrive.
    if (!QTest::qWaitFor([&] { return collect().size() >= expected; }, 10000))
        qWarning("fewer client events than expected");
    WYXHttp::EventData sentinel;
    sentinel.event_id = kSentinelEvent;
    PClientManager::getInstance()->reportEvent(sentinel);
    if (!QTest::qWaitFor(
            [&] {
                collect();
                return sentinelSeen;
            },
            10000))
        qWarning("the sentinel event did not arrive");
    // Collected once more after the sentinel and not cut to the expected number, so surplus events
    // end up in the comparison.
    return collect();
}

// Works on its own copy. Test rows can list events in the order they are filed, such as {10006,
// 10002}, and still match the sorted result of eventsOf().
static QList<int> sorted(QList<int> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A second Init() is refused and must leave the first frame in use: callers may hold its pointer.
void TestRoomWrapper::initTwice()
{
    MultiSdk::IZoneFrame *frame = room()->GetZoneFrame();
    QVERIFY(frame);
    QVERIFY(!room()->Init(QDir::tempPath()));
    QCOMPARE(room()->GetZoneFrame(), frame);
    QVERIFY(room()->isInited());
}

void TestRoomWrapper::failedInitIsRetried()
{
    const QByteArray saved = qgetenv("TAVRIN_ROOM_SERVER");
    // An initialised wrapper refuses Init() anyway, as initTwice() shows, so without this the
    // failure below would prove nothing about the socket.
    room()->Uninit();
    QVERIFY(!room()->GetZoneFrame());
    // A file where the server's socket should be: nothing listens there.
    const QString notASocket = m_home->path() + QStringLiteral("/room.sock");
    QFile file(notASocket);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv("TAVRIN_ROOM_SERVER", notASocket.toLocal8Bit());
    QVERIFY(!room()->Init(QDir::tempPath()));
    QVERIFY(!room()->GetZoneFrame());
    QVERIFY(!room()->isInited());

    // qgetenv() returns an empty array for a variable that is not set, so empty is put back as
    // unset. This has to happen before the next Init(), or the wrapper would go for the dead
    // socket again.
    if (saved.isEmpty())
        qunsetenv("TAVRIN_ROOM_SERVER");
    else
        qputenv("TAVRIN_ROOM_SERVER", saved);
    // There is no Uninit() in between: the failed attempt must itself have left the wrapper in a
    // state that can be initialised.
    QVERIFY(room()->Init(QDir::tempPath()));
    QVERIFY(room()->GetZoneFrame());
    // Joining shows that the new frame really works. The cases after this one use it too.
    QVERIFY(joinLocal(m_room, 6));
}

void TestRoomWrapper::sdkLogLevels_data()
{
    QTest::addColumn<int>("sdkLevel");
    QTest::addColumn<int>("logLevel"); // -1: nothing written
    QTest::newRow("0 dropped") << 0 << -1;
    QTest::newRow("1 info") << 1 << int(WYX::LOG_LEVEL_INFO);
    QTest::newRow("2 warning") << 2 << int(WYX::LOG_LEVEL_WARNING);
    QTest::newRow("3 error") << 3 << int(WYX::LOG_LEVEL_CRITICAL);
    QTest::newRow("4 dropped") << 4 << -1;
}

void TestRoomWrapper::sdkLogLevels()
{
    QFETCH(int, sdkLevel);
    QFETCH(int, logLevel);
    LogCapture capture;
    // The text holds both printf and QString place markers. It must come out unchanged: used as a
    // format it would ask for arguments that do not exist, and %1 could be replaced by other text.
    KX::ZoneFrameWrapper::SdkLogCallback(sdkLevel, "rate 50% of %1 %s %n");
    const QString expected = QStringLiteral("MULTISDK: rate 50% of %1 %s %n");
    const QStringList lines = capture.lines();
    // Stays at -1 when no line matches, the same value the rows use for a dropped level. The
    // captured levels stand at the same index as their lines.
    int found = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).contains(expected))
            found = capture.levels().at(i);
    }
    QCOMPARE(found, logLevel);
}

void TestRoomWrapper::callbacksReachTheGuiThread()
{
    QThread *gui = QThread::currentThread();
    QList<QThread *> threads;
    // Notes the thread on which a slot runs. The receiver lives on the GUI thread and three
    // signals are connected to it.
    auto note = [&] { threads << QThread::currentThread(); };
    GuiSpy play(room(), &KX::ZoneFrameWrapper::signal_on_vch_start_play);
    GuiSpy ctrl(room(), &KX::ZoneFrameWrapper::signal_on_ctrl_message);
    GuiSpy kv(room(), &KX::ZoneFrameWrapper::signal_on_kv_sync_notify);
    GuiSpy graph(room(), &KX::ZoneFrameWrapper::signal_on_graph_sync_data);
    GuiSpy device(room(), &KX::ZoneFrameWrapper::sig_current_audio_device_changed);
    GuiSpy added(room(), &KX::ZoneFrameWrapper::signal_on_remote_user_add);
    QObject receiver;
    connect(room(), &KX::ZoneFrameWrapper::signal_on_vch_start_play, &receiver, note);
    connect(room(), &KX::ZoneFrameWrapper::signal_on_kv_sync_notify, &receiver, note);
    connect(room(), &KX::ZoneFrameWrapper::sig_current_audio_device_changed, &receiver, note);

    const QByteArray longest(65535, 'x');
    runOnThread([&] {
        KX::ZoneFrameWrapper *w = room();
        // The callback takes the picture id before the user, while the signal gives the user
        // first. Hence 1001 is expected at index 0 and 3 at index 1.
        w->on_vch_start_play(3, 1001);
        w->on_ctrl_message(1, 2, 1, reinterpret_cast<const unsigned char *>(longest.constData()), 65535);
        // These buffers are gone when the lambda returns, before the GUI thread has handled a
        // single queued signal. The values checked below are right only if the wrapper has copied
        // the bytes.
        QByteArray first("first"), second("second");
        w->on_kv_sync_notify(MultiSdk::sync_entry, 7, reinterpret_cast<unsigned char *>(first.data()), first.size());
        w->on_kv_sync_notify(MultiSdk::sync_entry, 7, reinterpret_cast<unsigned char *>(second.data()), second.size());
        w->on_kv_sync_notify(MultiSdk::sync_end, 0, nullptr, 0);
        // The second end without entries must give an empty map. It shows that the first end
        // handed over the collected state and cleared it, so that an old transfer does not leak
        // into the next one.
        w->on_kv_sync_notify(MultiSdk::sync_end, 0, nullptr, 0);
        // Unlike the key-value state, where "second" replaces "first" under key 7, graph records
        // with the same key are kept side by side. QMultiMap lists the latest insertion first, so
        // the expected order is later, older.
        w->on_graph_sync_data(MultiSdk::sync_entry, 5, reinterpret_cast<const unsigned char *>("older"), 5);
        w->on_graph_sync_data(MultiSdk::sync_entry, 5, reinterpret_cast<const unsigned char *>("later"), 5);
        w->on_graph_sync_data(MultiSdk::sync_end, 0, nullptr, 0);
        w->on_current_audio_device_changed("headset", MultiSdk::flow_capture, 2);
        MultiSdk::UserInfo user;
        user.uid = 42;
        user.nick_name = "名字";
        user.group_name = "group";
        w->on_add_user(user);
    });

    // Four calls: one for the start of play, two for the two ends of the key-value transfer and
    // one for the audio device. Nothing has been delivered before this wait, as the GUI thread was
    // blocked in runOnThread().
    QTRY_COMPARE(threads.size(), 4);
    for (QThread *t : threads)
        QCOMPARE(t, gui);
    QCOMPARE(play.size(), 1);
    QCOMPARE(play.first().at(0).toUInt(), 1001u);
    QCOMPARE(play.first().at(1).value<uchar>(), uchar(3));
    QTRY_COMPARE(ctrl.size(), 1);
    QCOMPARE(ctrl.first().at(3).toByteArray(), longest);
    QCOMPARE(kv.size(), 2);
    const auto state = kv.at(0).first().value<KvMap>();
    QCOMPARE(state.size(), 1);
    QCOMPARE(state.value(7), QByteArray("second"));
    QVERIFY(kv.at(1).first().value<KvMap>().isEmpty());
    QTRY_COMPARE(graph.size(), 1);
    const auto records = graph.first().first().value<GraphMap>();
    QCOMPARE(records.values(5), (QList<QByteArray>{"later", "older"}));
    QCOMPARE(device.size(), 1);
    QCOMPARE(device.first().at(0).toString(), QStringLiteral("headset"));
    QCOMPARE(device.first().at(1).value<MultiSdk::EndpointDevFlow>(), MultiSdk::flow_capture);
    QTRY_COMPARE(added.size(), 1);
    const auto user = added.first().first().value<MultiSdk::UserInfo>();
    QCOMPARE(user.uid, 42u);
    QCOMPARE(QString::fromStdString(user.nick_name), QStringLiteral("名字"));
    QCOMPARE(user.group_name, std::string("group"));
}

// Feeds connection and room-state callbacks by hand, without joining, and follows the mode. Bit 10
// of the room state, value 1024, stands for the answer sheet.
void TestRoomWrapper::answerSheetModeFollowsTheRoom()
{
    GuiSpy connected(room(), &KX::ZoneFrameWrapper::signal_on_connect_notify);
    GuiSpy init(room(), &KX::ZoneFrameWrapper::signal_on_room_state_init_notify);
    GuiSpy change(room(), &KX::ZoneFrameWrapper::signal_on_room_state_change_notify);
    QVERIFY(!room()->IsAnswerSheetOn());
    // A failed connection says nothing more and leaves the mode alone.
    runOnThread([] { room()->on_connect_notify(107, 6, 0, 1u << 10, 0); });
    QTRY_COMPARE(connected.size(), 1);
    QVERIFY(!room()->IsAnswerSheetOn());
    runOnThread([] { room()->on_connect_notify(0, 6, 0, 1u << 10, 0); });
    // A total of 1 after two connection callbacks: the failed one with code 107 has sent no
    // initial state, though both have sent the connect signal.
    QTRY_COMPARE(init.size(), 1);
    QCOMPARE(connected.size(), 2);
    QVERIFY(room()->IsAnswerSheetOn());
    QCOMPARE(init.first().at(1).value<ushort>(), ushort(1u << 10));
    // The value is the complete room state and not a change to it. 1 << 8 = 256 lacks bit 10, so
    // the mode goes off although nothing mentions it.
    runOnThread([] { room()->on_room_state_notify(9, 1u << 8, 0); });
    QTRY_COMPARE(change.size(), 1);
    QVERIFY(!room()->IsAnswerSheetOn());
}

void TestRoomWrapper::rotatingStage()
{
    QVERIFY(joinLocal(m_room, 9));
    m_peer = std::make_unique<RoomPuppet>(m_room, kPeer, 6);
    QVERIFY(m_peer->join());
    // Drops what the peer recorded while joining, so that the operations below start at index 0.
    m_peer->clear();

    // Off although it was never on: the key is deleted all the same.
    room()->setRotatingStage(false);
    room()->setRotatingStage(true);
    room()->setRotatingStage(false);
    QVERIFY(m_peer->settle());
    const QList<RoomRecord> ops = m_peer->records(QStringLiteral("on_kv_op_notify"));
    QCOMPARE(ops.size(), 3);
    // In the peer's record the first argument tells the operation, 1 for a set and 2 for a delete,
    // and the second is the key: 100663296 is 0x06000000, kind 6 with number 0.
    QCOMPARE(ops.at(0).args.mid(0, 2), (QList<qint64>{2, 100663296}));
    QCOMPARE(ops.at(1).args.mid(0, 2), (QList<qint64>{1, 100663296}));
    QCOMPARE(ops.at(1).data, QByteArray(R"({"data":{"is_on":true,"time":12},"to_uid":0,"type":10,"ver":1})"));
    QCOMPARE(ops.at(2).args.mid(0, 2), (QList<qint64>{2, 100663296}));
    // Switching off files 10018 both times, even the first time when nothing was on, and switching
    // on files 10017.
    QCOMPARE(eventsOf(3), (QList<int>{10017, 10018, 10018}));
}

void TestRoomWrapper::userControl_data()
{
    using F = MultiSdk::UserStateFlag;
    QTest::addColumn<QList<F>>("flags");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("answerSheet");
    QTest::addColumn<QStringList>("changes"); // what the target sees, in order
    QTest::addColumn<QList<int>>("events");
    QTest::addColumn<bool>("refused"); // the answer-sheet error is emitted

    // The caller lists the microphone first, but the target must see the pen change before it. The
    // test compares the changes in order.
    QTest::newRow("mic and pen: pen goes first")
        << QList<F>{MultiSdk::mic, MultiSdk::pen} << true << false
        << QStringList{"on_user_pen_state_change 1", "on_user_mic_state_change 1"} << QList<int>{10006, 10002} << false;
    // Kicking has no off state: the call still returns 0, but neither a change nor an event may
    // follow.
    QTest::newRow("kick off sends nothing") << QList<F>{MultiSdk::kick} << false << false << QStringList{}
                                            << QList<int>{} << false;
    QTest::newRow("kick on, alone") << QList<F>{MultiSdk::kick} << true << false
                                    << QStringList{"on_user_kick_state_change 1", "on_kickout_notify"}
                                    << QList<int>{10016} << false;
    // A refused flag does not end the call. The pen raises the error and is left out, while the
    // stage bit is still sent and filed.
    QTest::newRow("pen refused in answer sheet, stage still set")
        << QList<F>{MultiSdk::pen, MultiSdk::stage} << true << true << QStringList{"on_user_stage_state_change 1"}
        << QList<int>{10000} << true;
    // SetUserCtlValue() lets the authorisation through in answer-sheet mode. SetUserAuthState()
    // refuses it there, as stateOperations_data() has it.
    QTest::newRow("auth set in answer sheet") << QList<F>{MultiSdk::auth} << true << true
                                              << QStringList{"on_user_auth_state_change 1"} << QList<int>{10004} << false;
    // The flags end up as one set of bits, so the target hears of a single change, but the events
    // are filed per list entry.
    QTest::newRow("duplicates: one bit, an event each")
        << QList<F>{MultiSdk::chat, MultiSdk::chat} << true << false << QStringList{"on_user_chat_state_change 1"}
        << QList<int>{10012, 10012} << false;
    // Two changes reach the target and just one event is filed, so not every flag has an event of
    // its own.
    QTest::newRow("big head and group stage off")
        << QList<F>{MultiSdk::big_head, MultiSdk::group_stage} << false << false
        << QStringList{"on_user_head_state_change 0", "on_user_group_state_changed 0"} << QList<int>{10009} << false;
}

void TestRoomWrapper::userControl()
{
    QFETCH(QList<MultiSdk::UserStateFlag>, flags);
    QFETCH(bool, on);
    QFETCH(bool, answerSheet);
    QFETCH(QStringList, changes);
    QFETCH(QList<int>, events);
    QFETCH(bool, refused);

    QVERIFY(joinLocal(m_room, 9));
    m_peer = std::make_unique<RoomPuppet>(m_room, kPeer, 6);
    QVERIFY(m_peer->join());
    // Clearing a bit that is not set might show nothing to the peer, so the flags are switched on
    // first. The kick is left out because it would throw the peer out before the test begins.
    if (!on && !flags.contains(MultiSdk::kick)) // something to clear
        room()->SetUserCtlValue(kPeer, flags, true);
    if (answerSheet)
        QCOMPARE(room()->SetAnswerSheetState(true), 0);
    // The preparations end here: the peer settles, its records are dropped and the course id
    // changes, so neither their traffic nor their events count in what follows.
    QVERIFY(m_peer->settle());
    m_peer->clear();
    useCourse(QStringLiteral("op"));

    GuiSpy error(room(), &KX::ZoneFrameWrapper::signal_answer_sheet_authorization_error);
    const int result = room()->SetUserCtlValue(kPeer, flags, on);
    QCOMPARE(result, 0);
    // Compared without waiting: the error is emitted during the call itself.
    QCOMPARE(error.size(), refused ? 1 : 0);
    QVERIFY(m_peer->settle());
    QStringList seen;
    for (const RoomRecord &r : m_peer->records()) {
        // Keeps changes to the peer's own bits and turns them into "name value". A notice about
        // another user has a different first argument and is passed over.
        if (r.name.startsWith(QLatin1String("on_user_")) && r.args.value(0) == kPeer)
            seen << QStringLiteral("%1 %2").arg(r.name).arg(r.args.value(1));
        else if (r.name == QLatin1String("on_kickout_notify"))
            seen << r.name;
    }
    QCOMPARE(seen, changes);
    QCOMPARE(eventsOf(events.size()), sorted(events));
}

void TestRoomWrapper::stateOperations_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("seen"); // "name arg0 arg1" of what the peer gets, empty: nothing
    QTest::addColumn<QList<int>>("events");
    QTest::addColumn<bool>("refused");

    // User id 0 addresses everybody. The peer then sees the change under its own id, not under 0.
    QTest::newRow("everybody's mic on") << 0 << QString("on_user_mic_state_change %1 1").arg(kPeer) << QList<int>{10041}
                                        << false;
    QTest::newRow("everybody's mic off") << 1 << QString("on_user_mic_state_change %1 0").arg(kPeer)
                                         << QList<int>{10040} << false;
    QTest::newRow("pen state") << 2 << QString("on_user_pen_state_change %1 1").arg(kPeer) << QList<int>{10006}
                               << false;
    // The same call as in the row before, this time with the answer sheet on. The peer must see
    // nothing and no event may be filed.
    QTest::newRow("pen state refused in answer sheet") << 3 << QString() << QList<int>{} << true;
    QTest::newRow("auth state refused in answer sheet") << 4 << QString() << QList<int>{} << true;
    QTest::newRow("kick") << 5 << QString("on_kickout_notify %1").arg(kPeer) << QList<int>{10016} << false;
    // The room's mode is a set of bits: the chat ban is 256 (1 << 8), and the open room microphone
    // in the next row is 512 (1 << 9), which files no event.
    QTest::newRow("chat ban") << 6 << QString("on_room_state_notify mode 256") << QList<int>{10013} << false;
    QTest::newRow("room microphone") << 7 << QString("on_room_state_notify mode 512") << QList<int>{} << false;
    QTest::newRow("head state") << 8 << QString("on_user_head_state_change %1 1").arg(kPeer) << QList<int>{10008}
                                << false;
    QTest::newRow("chat state off") << 9 << QString("on_user_chat_state_change %1 0").arg(kPeer) << QList<int>{10011}
                                    << false;
}

void TestRoomWrapper::stateOperations()
{
    QFETCH(int, operation);
    QFETCH(QString, seen);
    QFETCH(QList<int>, events);
    QFETCH(bool, refused);

    QVERIFY(joinLocal(m_room, 9));
    m_peer = std::make_unique<RoomPuppet>(m_room, kPeer, 6);
    QVERIFY(m_peer->join());
    // Sets the bit straight through the frame, so that the wrapper call under test has something
    // to clear.
    if (operation == 1)
        QCOMPARE(room()->GetZoneFrame()->set_state_value(3, kPeer, MultiSdk::mic), 0);
    if (operation == 9)
        QCOMPARE(room()->GetZoneFrame()->set_state_value(3, kPeer, MultiSdk::chat), 0);
    if (operation == 3 || operation == 4)
        QCOMPARE(room()->SetAnswerSheetState(true), 0);
    QVERIFY(m_peer->settle());
    m_peer->clear();
    useCourse(QStringLiteral("op"));

    GuiSpy error(room(), &KX::ZoneFrameWrapper::signal_answer_sheet_authorization_error);
    switch (operation) {
    case 0: QCOMPARE(room()->SetUserMicState(0, true), 0); break;
    case 1: QCOMPARE(room()->SetUserMicState(0, false), 0); break;
    // Both numbers make the same call. What sets them apart is the answer-sheet mode, switched on
    // above for 3 and 4.
    case 2:
    case 3: room()->SetUserPenState(kPeer, true); break;
    case 4: room()->SetUserAuthState(kPeer, true); break;
    case 5: room()->KickUser(kPeer); break;
    case 6: room()->SetChatProhibited(true); break;
    case 7: QCOMPARE(room()->SetRoomMicOpenState(true), 0); break;
    case 8: QCOMPARE(room()->SetUserHeadState(kPeer, true), 0); break;
    case 9: QCOMPARE(room()->SetUserChatState(kPeer, false), 0); break;
    }
    QCOMPARE(error.size(), refused ? 1 : 0);
    QVERIFY(m_peer->settle());
    QStringList got;
    for (const RoomRecord &r : m_peer->records()) {
        // The room's state has no user to name, so its new mode, the second argument, goes into
        // the text in place of the uid and value used for user changes.
        if (r.name == QLatin1String("on_room_state_notify"))
            got << QStringLiteral("%1 mode %2").arg(r.name).arg(r.args.value(1));
        else if (r.name == QLatin1String("on_kickout_notify"))
            got << QStringLiteral("%1 %2").arg(r.name).arg(r.args.value(0));
        else if (r.name.startsWith(QLatin1String("on_user_")) && r.args.value(0) == kPeer)
            got << QStringLiteral("%1 %2 %3").arg(r.name).arg(r.args.value(0)).arg(r.args.value(1));
    }
    // An expected change needs only to be among the records, since others may come with it: a kick
    // also brings on_user_kick_state_change. An empty expectation is strict and allows none at
    // all.
    if (seen.isEmpty())
        QVERIFY2(got.isEmpty(), qPrintable(got.join(QLatin1Char(';'))));
    else
        QVERIFY2(got.contains(seen), qPrintable(got.join(QLatin1Char(';'))));
    QCOMPARE(eventsOf(events.size()), sorted(events));
}

void TestRoomWrapper::sentTraffic()
{
    QVERIFY(joinLocal(m_room, 9));
    m_peer = std::make_unique<RoomPuppet>(m_room, kPeer, 6);
    QVERIFY(m_peer->join());
    m_peer->clear();

    GuiSpy praised(room(), &KX::ZoneFrameWrapper::signal_on_user_praised);
    GuiSpy handup(room(), &KX::ZoneFrameWrapper::signal_on_user_handup);
    room()->GivePraise(kPeer);
    QCOMPARE(praised.size(), 1); // at once, on this thread
    QVERIFY(room()->SendHandup());
    QCOMPARE(handup.size(), 1);
    QCOMPARE(handup.first().first().toUInt(), kLocal);
    KX::ChatEvent chat;
    chat.uid = int(kLocal);
    // The message field has a fixed size. qstrncpy() cuts a longer text and always ends it with a
    // zero byte.
    qstrncpy(chat.msg, "你好, room", sizeof(chat.msg));
    QCOMPARE(room()->SendChatMsg(0, 0, &chat, 77), 0);
    QCOMPARE(room()->SendReportEcho(kPeer), 0);
    QCOMPARE(room()->sendPreOpenCameraMsg(kPeer), 0);
    QVERIFY(m_peer->settle());

    const QList<RoomRecord> ctrl = m_peer->records(QStringLiteral("on_ctrl_message"));
    // Praise, hand-up, echo request and camera notice, in the order they were sent. The chat
    // message travels apart from these and is read from on_chat_message.
    QCOMPARE(ctrl.size(), 4);
    QCOMPARE(ctrl.at(0).data, json({{"data", QJsonObject{{"uid", int(kPeer)}}}, {"to_uid", 0}, {"type", 7}, {"ver", 1}}));
    // Sender, target and priv: target 0 with priv 0 goes to the whole room. The peer learns whom
    // the praise is for from the uid in the body.
    QCOMPARE(ctrl.at(0).args.mid(0, 3), (QList<qint64>{kLocal, 0, 0}));
    QCOMPARE(KX::ConvertJsonToSyncCmd(ctrl.at(1).data)->type, 2);
    QCOMPARE(std::dynamic_pointer_cast<KX::HandupCmd>(KX::ConvertJsonToSyncCmd(ctrl.at(1).data))->uid, int(kLocal));
    // Messages to one user go with priv 1.
    QCOMPARE(ctrl.at(2).args.mid(1, 2), (QList<qint64>{kPeer, 1}));
    QCOMPARE(KX::ConvertJsonToSyncCmd(ctrl.at(2).data)->type, 8);
    QCOMPARE(ctrl.at(3).args.mid(1, 2), (QList<qint64>{kPeer, 1}));
    QCOMPARE(KX::ConvertJsonToSyncCmd(ctrl.at(3).data)->type, 46);
    const QList<RoomRecord> chats = m_peer->records(QStringLiteral("on_chat_message"));
    QCOMPARE(chats.size(), 1);
    // The last argument of SendChatMsg() reaches the receiver unchanged as the fifth argument of
    // the record.
    QCOMPARE(chats.first().args.value(4), 77);
    const auto received = std::dynamic_pointer_cast<KX::ChatEvent>(KX::ConvertJsonToSyncCmd(chats.first().data));
    QVERIFY(received);
    QCOMPARE(QString::fromUtf8(received->msg), QStringLiteral("你好, room"));

    // Of the five messages just two are filed as events. 10010 is the chat, which carries its text
    // in param1, as checked below.
    QCOMPARE(eventsOf(2), (QList<int>{10010, 10015}));
    for (const TestService::Request &r : m_service.requests("/event/report")) {
        const QJsonObject body = QJsonDocument::fromJson(r.body).object();
        if (body.value("event_id").toInt() == 10010)
            QCOMPARE(body.value("param1").toString(), QStringLiteral("你好, room"));
    }
}

void TestRoomWrapper::receivedControlMessages()
{
    KX::ClassroomWindow window;
    QVERIFY(joinLocal(m_room, 9));
    m_peer = std::make_unique<RoomPuppet>(m_room, kPeer, 6);
    QVERIFY(m_peer->join());

    GuiSpy handup(room(), &KX::ZoneFrameWrapper::signal_on_user_handup);
    GuiSpy devAuth(room(), &KX::ZoneFrameWrapper::signal_on_user_dev_auth_state_changed);
    GuiSpy ctrl(room(), &KX::ZoneFrameWrapper::signal_on_ctrl_message);
    LogCapture capture;
    QCOMPARE(m_peer->sendCtrl(0, 0, json({{"type", 2}, {"ver", 1}, {"to_uid", 0}, {"data", QJsonObject{{"uid", int(kPeer)}}}})), 0);
    // The body names someone else; the state is the sender's all the same.
    QCOMPARE(m_peer->sendCtrl(0, 0, json({{"type", 45}, {"ver", 1}, {"to_uid", 0},
                                          {"data", QJsonObject{{"uid", 1234}, {"state_bits", 5}}}})), 0);
    GuiSpy afk(room(), &KX::ZoneFrameWrapper::signal_on_user_afk_state_changed);
    GuiSpy card(room(), &KX::ZoneFrameWrapper::signal_sync_answer_card);
    QCOMPARE(m_peer->sendCtrl(0, 0, json({{"type", 43}, {"ver", 1}, {"to_uid", 0},
                                          {"data", QJsonObject{{"uid", int(kPeer)}, {"state", 1}}}})), 0);
    QCOMPARE(m_peer->sendCtrl(0, 0, QByteArray(R"({"ver":1,"type":12,"to_uid":0,"data":{"options":["A","B"],"results":["B"],"type":1}})")), 0);
    // A cut-off message. It must still come out of the raw control signal, which is why five are
    // expected there, but it gives no command: the hand-up count stays at 1 and the text lands in
    // the log.
    QCOMPARE(m_peer->sendCtrl(0, 0, QByteArray("{\"type\":2,")), 0);
    QTRY_COMPARE(ctrl.size(), 5);
    QTRY_COMPARE(afk.size(), 1);
    QCOMPARE(afk.first().at(0).toUInt(), kPeer);
    QCOMPARE(afk.first().at(1).toUInt(), 1u);
    QTRY_COMPARE(card.size(), 1);
    QCOMPARE(card.first().first().value<KX::AnswerCardSyncCmd>().results, QVector<QString>{QStringLiteral("B")});
    QTRY_COMPARE(handup.size(), 1);
    QCOMPARE(handup.first().first().toUInt(), kPeer);
    // The id is kPeer, taken from the sender, and not the 1234 in the body, so a participant
    // cannot report a device state for someone else. The state bits do come from the body.
    QTRY_COMPARE(devAuth.size(), 1);
    QCOMPARE(devAuth.first().at(0).toUInt(), kPeer);
    QCOMPARE(devAuth.first().at(1).toUInt(), 5u);
    QTRY_VERIFY(capture.contains(QStringLiteral("parse ctrl json data failed: {\"type\":2,")));
}

void TestRoomWrapper::idBlockIsClaimed()
{
    KX::ClassroomWindow window;
    QVERIFY(joinLocal(m_room, 9));
    // A teacher's window asks for a block of its own once the full state is in.
    QTRY_VERIFY(KX::BoardGlobalData::getInstance()->hasIdRange());
    // The peer joins after the window has its block and then drops its records, so the first
    // key-value operation it holds later belongs to the request made here.
    m_peer = std::make_unique<RoomPuppet>(m_room, kPeer, 6);
    QVERIFY(m_peer->join());
    m_peer->clear();
    GuiSpy granted(room(), &KX::ZoneFrameWrapper::signal_on_atomic_id_notify);
    LogCapture capture;
    room()->RequestBoardObjectIdBlock();
    // The line is there as soon as the call returns. A teacher asks for 10000 ids, a student for
    // 200, as queries() shows.
    QVERIFY(capture.contains(QStringLiteral("TEST_WB:amount=10000")));
    QTRY_COMPARE(granted.size(), 1);
    const uint base = granted.first().at(1).toUInt();
    const uint limit = granted.first().at(2).toUInt();
    // The limit is the last id of the block and not the one after it: a base of 1 would give
    // 10000.
    QCOMPARE(limit, base + 10000 - 1);

    // The claim is sent from this thread's event loop: poll, do not block it.
    QTRY_VERIFY(!m_peer->records(QStringLiteral("on_kv_op_notify")).isEmpty());
    const auto claim = std::optional<RoomRecord>(m_peer->records(QStringLiteral("on_kv_op_notify")).first());
    // The claim is stored under the base's lower 16 bits, so a base of 70000 would use number
    // 4464. The body holds the full base and limit, and readers should go by those.
    QCOMPARE(claim->args.mid(0, 2), (QList<qint64>{1, qint64(KX::RoomKey::boardObjectKey(quint16(base)))}));
    const auto tag = std::dynamic_pointer_cast<KX::BoardTagSyncEvent>(KX::ConvertJsonToSyncCmd(claim->data));
    QVERIFY(tag);
    QCOMPARE(tag->base, int(base));
    QCOMPARE(tag->limit, int(limit));
    QCOMPARE(tag->creator_id, int(kLocal));
}

void TestRoomWrapper::contestKeysAreNotJson()
{
    KX::ClassroomWindow window;
    QVERIFY(joinLocal(m_room, 6));
    m_peer = std::make_unique<RoomPuppet>(m_room, kPeer, 9);
    QVERIFY(m_peer->join());
    GuiSpy ops(room(), &KX::ZoneFrameWrapper::signal_on_kv_op_notify);
    LogCapture capture;
    // Valid JSON under a contest key and garbage under another: neither is read as a command.
    QCOMPARE(m_peer->kvSet(KX::RoomKey::pkPackageKey(1), QByteArray(R"({"type":10,"data":{"is_on":true}})")), 0);
    QCOMPARE(m_peer->kvSet(KX::RoomKey::pkPackageKey(2), QByteArray("\x01\x02", 2)), 0);
    QCOMPARE(m_peer->kvSet(KX::RoomKey::kRotateStageKey, QByteArray("not json")), 0);
    QTRY_COMPARE(ops.size(), 3);
    // The counterpart: under the rotation key the same wrapper does parse and complains. It was
    // sent last, so the two contest values have been handled by then.
    QTRY_VERIFY(capture.contains(QStringLiteral("parse kv json failed: not json")));
    QVERIFY(!capture.contains(QStringLiteral("rotate_stage_data")));
    // The contest is given the package number, here 1, and not the whole key with its kind in the
    // top byte.
    QVERIFY(capture.contains(QStringLiteral("key=%1").arg(KX::RoomKey::pkPackageIdOf(KX::RoomKey::pkPackageKey(1)))));
}

void TestRoomWrapper::puppetInAnotherProcess()
{
    // The in-process hub lives in this process, so a puppet in another one can meet the local user
    // only through a server.
    if (!overServer())
        QSKIP("needs a room server");
    QVERIFY(joinLocal(m_room, 9));
    KX::ClassroomWindow window;
    QProcess peer;
    peer.setProgram(QStringLiteral(ROOM_PUPPET_PROC));
    peer.setArguments({QString::number(m_room), QString::number(kPeer), QStringLiteral("6")});
    peer.start();
    // Runs on every way out, including a failed check, which returns from the function. The
    // puppet's input is closed first so that it can end by itself; it is killed if it has not done
    // so within three seconds.
    auto killPeer = qScopeGuard([&] {
        peer.closeWriteChannel();
        if (!peer.waitForFinished(3000))
            peer.kill();
        peer.waitForFinished(3000);
    });
    QVERIFY(peer.waitForStarted(5000));
    QByteArray output;
    // Gathers the puppet's output for up to ten seconds. The text is kept between calls, so a line
    // that came along with an earlier read is still found. It blocks without running this thread's
    // event loop, so it cannot be used to wait for the wrapper's signals.
    auto readUntil = [&](const QByteArray &needle) {
        QElapsedTimer bound;
        bound.start();
        while (!output.contains(needle) && bound.elapsed() < 10000) {
            peer.waitForReadyRead(200);
            output += peer.readAllStandardOutput();
        }
        return output.contains(needle);
    };
    QVERIFY2(readUntil("joined\n"), output.constData());

    room()->setRotatingStage(true);
    const QByteArray body(R"({"data":{"is_on":true,"time":12},"to_uid":0,"type":10,"ver":1})");
    // The puppet prints a record as its name, its arguments, the length of its data and the data
    // in hex. The length and bytes together rule out a shortened or altered body.
    QVERIFY2(readUntil("on_kv_op_notify 1 100663296 " + QByteArray::number(body.size()) + ' ' + body.toHex()),
             output.constData());

    GuiSpy handup(room(), &KX::ZoneFrameWrapper::signal_on_user_handup);
    const QByteArray raise = json({{"type", 2}, {"ver", 1}, {"to_uid", 0}, {"data", QJsonObject{{"uid", int(kPeer)}}}});
    // Commands go in as lines of words. Hex keeps the spaces or line breaks a payload may hold
    // from splitting the command.
    peer.write("ctrl 0 0 " + raise.toHex() + '\n');
    // Unlike readUntil(), this wait runs the event loop, which the wrapper needs to deliver its
    // signal.
    QTRY_COMPARE_WITH_TIMEOUT(handup.size(), 1, 10000);
    QCOMPARE(handup.first().first().toUInt(), kPeer);
}

void TestRoomWrapper::kvSetWithoutCommand()
{
    QVERIFY(joinLocal(m_room, 9));
    m_peer = std::make_unique<RoomPuppet>(m_room, kPeer, 6);
    QVERIFY(m_peer->join());
    m_peer->clear();
    LogCapture capture;
    // A missing command is refused with -1 and logged with its key. The peer settles before its
    // records are read, so that a stray write would be seen.
    QCOMPARE(room()->KVSet(KX::RoomKey::boardObjectKey(1), nullptr), -1);
    QVERIFY(capture.contains(QStringLiteral("key=%1,cmd=null").arg(KX::RoomKey::boardObjectKey(1))));
    QVERIFY(m_peer->settle());
    QVERIFY(m_peer->records(QStringLiteral("on_kv_op_notify")).isEmpty());
}

void TestRoomWrapper::queries()
{
    LogCapture capture;
    // Before joining the local user cannot be read: a student's block is asked for.
    QVERIFY(!room()->IsLocalTeacher());
    QCOMPARE(room()->GetStudentCount(false), 0);
    room()->RequestBoardObjectIdBlock();
    QVERIFY(capture.contains(QStringLiteral("TEST_WB:amount=200")));

    QVERIFY(joinLocal(m_room, 6));
    // The last argument is the group: the local user and this mate are in group 0, the next puppet
    // is in group 2, and the teacher is in group 0 too.
    RoomPuppet mate(m_room, kPeer, 6, QString(), 0);
    RoomPuppet other(m_room, kPeer + 1, 6, QString(), 2);
    RoomPuppet teacher(m_room, kPeer + 2, 9, QString(), 0);
    QVERIFY(mate.join());
    QVERIFY(other.join());
    QVERIFY(teacher.join());
    QVERIFY(room()->IsLocalStudent());
    // The same line was logged before joining, and without this it would satisfy the next check.
    capture.clear();
    room()->RequestBoardObjectIdBlock();
    QVERIFY(capture.contains(QStringLiteral("TEST_WB:amount=200")));
    // The local user counts too: with the mate and the other student that makes 3, and the teacher
    // is left out. Limited to the own group, the student of group 2 drops out and 2 remain.
    QCOMPARE(room()->GetStudentCount(false), 3);
    QCOMPARE(room()->GetStudentCount(true), 2);

    MultiSdk::UserInfo info;
    QVERIFY(room()->GetUserInfo(kLocal, &info));
    QCOMPARE(info.uid, kLocal);
    QVERIFY(room()->GetUserInfo(kPeer + 1, &info));
    QCOMPARE(info.group_id, 2u);
    QVERIFY(!room()->GetUserInfo(4242, &info));
    std::map<unsigned, std::string> names;
    QVERIFY(room()->GetAllUsers(&names));
    // Here the teacher is included, unlike in the student count: three students and one teacher.
    QCOMPARE(names.size(), size_t(4));

    QVERIFY(!room()->IsUserVisible(0u));
    QVERIFY(!room()->IsUserVisible(4242u));
    QVERIFY(room()->IsUserVisible(kPeer + 1)); // not a group course: everybody

    // A group course: only the own group, the teachers and big heads.
    PCourseManager::getInstance()->getCurrentCourse()->updateCourseInfo(
        QJsonObject{{"course_base_info", QJsonObject{{"course_id", m_course}, {"course_type", 3}}},
                    {"course_user_info", QJsonObject{{"group_id", 0}, {"group_name", "g0"}}}});
    // Confirms that the course type has taken effect. In an ordinary course everybody is visible,
    // and the checks below would be about the wrong rule.
    QVERIFY(PCourseManager::getInstance()->isCurrentGroupCourse());
    QVERIFY(room()->IsUserVisible(kPeer));
    QVERIFY(!room()->IsUserVisible(kPeer + 1));
    QVERIFY(room()->IsUserVisible(kPeer + 2));
    MultiSdk::UserInfo bigHead;
    QVERIFY(room()->GetUserInfo(kPeer + 1, &bigHead));
    // Only this copy gets the bit; the room knows nothing of it. The overload that takes a
    // UserInfo judges by the record it is given, whereas the one that takes an id looks the user
    // up.
    bigHead.state_bits |= MultiSdk::big_head;
    QVERIFY(room()->IsUserVisible(bigHead));
}

void TestRoomWrapper::fullStateThroughTheWindow()
{
    // The state a teacher left in the room, found by the local user on joining.
    m_peer = std::make_unique<RoomPuppet>(m_room, kPeer, 9);
    QVERIFY(m_peer->join());
    // A value that cannot be parsed comes first on purpose: it must be logged and passed over
    // without stopping the rest of the state.
    QCOMPARE(m_peer->kvSet(KX::RoomKey::coursewareStateKey(1), "broken"), 0);
    QCOMPARE(m_peer->kvSet(KX::RoomKey::kRotateStageKey,
                           R"({"data":{"is_on":true,"time":12},"to_uid":0,"type":10,"ver":1})"),
             0);
    QCOMPARE(m_peer->kvSet(KX::RoomKey::pkPackageKey(5), "{\"type\":10}"), 0);
    // The length is given because the data starts with a zero byte and would otherwise be taken
    // for an empty string.
    QCOMPARE(m_peer->kvSet(KX::RoomKey::pkPackageKey(3), QByteArray("\x00\x01", 2)), 0);
    // The values have to be in the room before the local user joins. Otherwise they could arrive
    // as single changes and not in the full state that this case is about.
    QVERIFY(m_peer->settle());
    QVERIFY(m_peer->records("on_error").isEmpty());
    // The window is made before the join, so it is there to take the state when it arrives.
    // joinLocal() returns after the last transfer, which makes the log complete enough to read.
    KX::ClassroomWindow window;
    LogCapture capture;
    QVERIFY(joinLocal(m_room, 6));

    const QStringList lines = capture.lines();
    auto lineOf = [&](const QString &text) {
        for (int i = 0; i < lines.size(); ++i) {
            if (lines.at(i).contains(text))
                return i;
        }
        return -1;
    };
    QVERIFY(lineOf(QStringLiteral("parse kv sync json data failed: broken")) >= 0);
    const int rotation = lineOf(QStringLiteral("rotate_stage_data->is_on=true,rotate_stage_data->time_in_seconds=12"));
    QVERIFY(rotation >= 0);
    // Every package reaches the contest under its number, the JSON-looking one as bytes too.
    QVERIFY(window.GetCanvasView());
    QVERIFY(window.GetCanvasView()->GetPKObject());
    // The packages were stored as 5 and then 3; the expected list is in ascending order.
    QCOMPARE(window.GetCanvasView()->GetPKObject()->handler()->packages().keys(), QList<int>({3, 5}));
}

void TestRoomWrapper::roomKeys_data()
{
    QTest::addColumn<quint32>("key");
    QTest::addColumn<quint32>("expected");
    // The kind sits in the top byte and the number below it. Were 0x8000 taken as a signed 16-bit
    // value, its sign would spread into the kind and change 0x64.
    QTest::newRow("object id 0x8000 stays in kind 0x64") << KX::RoomKey::boardObjectKey(0x8000) << 0x64008000u;
    // -25536 is 40000 as an unsigned 16-bit value, which is 0x9C40.
    QTest::newRow("negative 16-bit object id") << KX::RoomKey::boardObjectKey(quint16(qint16(-25536))) << 0x64009C40u;
    QTest::newRow("courseware meta") << KX::RoomKey::coursewareMetaKey(0xFFFF) << 0x0100FFFFu;
    QTest::newRow("courseware state") << KX::RoomKey::coursewareStateKey(4096) << 0x00001000u;
    // Both ids are cut to their lower 12 bits: 0x1ABC becomes 0xABC, 0x2DEF becomes 0xDEF, and
    // behind kind 0x03 they make 0x03ABCDEF. Two ids that differ by a multiple of 4096 therefore
    // share a key.
    QTest::newRow("legacy object, 12 bits each") << KX::RoomKey::legacyBoardObjectKey(0x1ABC, 0x2DEF) << 0x03ABCDEFu;
    QTest::newRow("answer sheet page") << KX::RoomKey::answerSheetUserKey(3) << 0x08000003u;
    // Just 24 bits are left for the number, so 0x1234567 loses its leading 1. Added uncut, it
    // would turn kind 0x0A into 0x0B.
    QTest::newRow("contest package") << KX::RoomKey::pkPackageKey(0x1234567) << 0x0A234567u;
    // The number may go past 12 bits: 0x1001 is 4097 and must come back whole.
    QTest::newRow("courseware id of a kind-0 key above 4095") << quint32(KX::RoomKey::coursewareIdOf(0x00001001))
                                                              << 0x1001u;
    QTest::newRow("package number handed to the contest") << quint32(KX::RoomKey::pkPackageIdOf(0x0A000005)) << 5u;
}

void TestRoomWrapper::roomKeys()
{
    QFETCH(quint32, key);
    QFETCH(quint32, expected);
    QCOMPARE(key, expected);
}

void TestRoomWrapper::videoFrameMetaTypeOwnsItsPlanes()
{
    // Looked up by name, so this also checks that the type has been registered under it, as queued
    // signals with such an argument need.
    const int type = QMetaType::type("VideoFrame");
    QVERIFY(type != QMetaType::UnknownType);
    // Plane sizes are stride times rows, padding included: 4 * 3 = 12 bytes for y. A height of 3
    // needs two chroma rows, as the half row is rounded up, giving 2 * 2 = 4 bytes each.
    QByteArray y(4 * 3, 'y'), u(2 * 2, 'u'), v(2 * 2, 'v');
    MultiSdk::VideoFrame frame;
    frame.y = reinterpret_cast<unsigned char *>(y.data());
    frame.u = reinterpret_cast<unsigned char *>(u.data());
    frame.v = reinterpret_cast<unsigned char *>(v.data());
    frame.width = 3;
    frame.height = 3;
    frame.stride_y = 4;
    frame.stride_u = 2;
    frame.stride_v = 2;
    frame.reserved = 99;
    // Creating a value through the meta type copies the frame as a queued signal would. Such a
    // frame is read after the callback has returned, when the source planes may be gone.
    auto *copy = static_cast<MultiSdk::VideoFrame *>(QMetaType::create(type, &frame));
    QVERIFY(copy->y && copy->y != frame.y);
    y.fill('z'); // the source may go; the copy keeps its own bytes
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(copy->y), 12), QByteArray(12, 'y'));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(copy->v), 4), QByteArray(4, 'v'));
    // The field held 99 in the source. It is not carried over but reset.
    QCOMPARE(copy->reserved, 0);
    // The copy owns its planes, so it must go back through the meta type and not simply be
    // dropped.
    QMetaType::destroy(type, copy);

    MultiSdk::VideoFrame empty;
    empty.y = frame.y;
    auto *none = static_cast<MultiSdk::VideoFrame *>(QMetaType::create(type, &empty));
    // A frame with just y set yields a copy without planes, not even y. Readers can thus rely on
    // having the three together or none.
    QVERIFY(!none->y && !none->u && !none->v);
    QMetaType::destroy(type, none);
}

// Several cases build a ClassroomWindow, so this test needs a GUI application, unlike one that
// runs on puppets alone.
QTEST_MAIN(TestRoomWrapper)
#include "tst_roomwrapper.moc"
