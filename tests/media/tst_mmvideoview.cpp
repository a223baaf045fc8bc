// The media courseware with two participants in one room: the local program and a puppet.
// Built twice: with the local user as the teacher (MEDIA_LOCAL_TEACHER) and as a student. The
// launcher opens the class; the courseware is the room's: its record is in the room's state when
// the local user joins, and a recording's in a replay.
#include "guispy.h"
#include "../qtav/mediasamples.h"
#include "canvasview.h"
#include "classroomfixture.h"
#include "classroomwindow.h"
#include "klocale.h"
#include "logcapture.h"
#include "mmmasklayer.h"
#include "mmtoolbarslider.h"
#include "mmtoolbarview.h"
#include "mmvideoplayerqtavview.h"
#include "puengine.h"
#include "replayfile.h"
#include "roomkeys.h"
#include "videooutput.h"
#include "zoneframewrapper.h"

#include <QPushButton>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace KX;
using QtAV::AVPlayer;

namespace {
#ifdef MEDIA_LOCAL_TEACHER
// The number is multiplied by 100 and the case number added, so this build uses rooms 770101,
// 770102 and on, and the other starts at 770201. The two stay apart as long as a build has fewer
// than 100 cases.
constexpr quint32 kRoom = 7701;
// Identity 9 is the teacher here and 6 the student; the two builds just swap them between the
// local user and the puppet.
constexpr int kLocalIdentity = 9;
constexpr int kPuppetIdentity = 6;
#else
constexpr quint32 kRoom = 7702;
constexpr int kLocalIdentity = 6;
constexpr int kPuppetIdentity = 9;
#endif
constexpr quint32 kLocal = 3101;
constexpr quint32 kPuppet = 3102;
// The host is whoever holds identity 9: 3101 in the teacher build, 3102 in the student build.
constexpr quint32 kHost = kLocalIdentity == 9 ? kLocal : kPuppet;
constexpr quint32 kAssistant = 3103; // opens the video in the local teacher's class

// Only the student cases send commands, so this and peerJson go unused in the teacher build; the
// attribute keeps the compiler quiet about it.
[[maybe_unused]] std::shared_ptr<MediaSyncCommand> media(quint16 id, int flag, int posMs, bool necessary)
{
    auto cmd = std::make_shared<MediaSyncCommand>();
    cmd->cw_id = id;
    cmd->cw_zorder = 1;
    cmd->flag = flag;
    cmd->pos = posMs;
    cmd->necessary = necessary;
    return cmd;
}

// What the puppet has seen written under a key, in order, read from the JSON on the wire
// (the program's own reader takes every boolean "necessary" as true).
struct Written
{
    int cw_id = 0;
    int cw_cmd_type = 0;
    // Bits, as the cases below use them: 0x01 play, 0x02 pause, 0x04 stop, 0x08 seek, 0x10 loop.
    // They combine, so 9 is play with a seek and 0x11 is play in a loop.
    int flag = 0;
    // Milliseconds, while the tool bar's slider counts whole seconds.
    int pos = 0;
    bool necessary = false;
};

// Reads the puppet's records anew on each call and gives everything since its last clear(), oldest
// first. The cases can therefore poll it until an expected command has arrived.
QList<Written> writtenStates(const RoomPuppet &puppet, quint32 key)
{
    QList<Written> list;
    for (const RoomRecord &r : puppet.records(QStringLiteral("on_kv_op_notify"))) {
        // The first argument is the kind of operation and the second the key; value() gives 0 for
        // a missing one instead of failing.
        if (r.args.value(0) != MultiSdk::kv_op_set || quint32(r.args.value(1)) != key)
            continue;
        // Data that is not valid JSON turns into empty objects here and is then dropped by the
        // check on "necessary".
        const QJsonObject data = QJsonDocument::fromJson(r.data).object().value(QStringLiteral("data")).toObject();
        const QJsonObject detail = data.value(QStringLiteral("detail")).toObject();
        // Only commands with a real boolean count. This leaves out other data under the key as
        // well as reports made by peerJson, which carry a number.
        if (!detail.value(QStringLiteral("necessary")).isBool())
            continue;
        Written w;
        w.cw_id = data.value(QStringLiteral("cw_id")).toInt();
        w.cw_cmd_type = data.value(QStringLiteral("cw_cmd_type")).toInt();
        w.flag = detail.value(QStringLiteral("flag")).toInt();
        w.pos = detail.value(QStringLiteral("pos")).toInt();
        w.necessary = detail.value(QStringLiteral("necessary")).toBool();
        list << w;
    }
    return list;
}

// A peer's state command; a periodic report carries "necessary" as the number 0, which is how
// a receiver can tell it from a command to apply.
[[maybe_unused]] QByteArray peerJson(quint16 id, int flag, int posMs, bool necessary)
{
    // The replacement needs exactly the text the converter writes, without a space after the
    // colon. If that layout changed, nothing would be replaced, and the receiver would take the
    // report as a command to apply.
    QByteArray json = ConvertSyncCmdToJson(media(id, flag, posMs, necessary).get());
    if (!necessary)
        json.replace("\"necessary\":false", "\"necessary\":0");
    return json;
}

} // namespace

// Each case gets a fresh room from init, opens one courseware in it with open or openReplay and
// waits until the player has started. The teacher build then acts on the view and checks what
// reaches the puppet; the student build lets the puppet write and checks what the view does with
// it.
class TestMMVideoView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
#ifdef MEDIA_LOCAL_TEACHER
    void teacherPlayReachesPuppet();
    void sliderOnStoppedMediaWritesSeekAtZero();
    void loopRestartsWithoutWriting();
    void endWithoutLoopWritesStop();
    void pauseAndResumeByCanvas();
#else
    void liveUnnecessaryReportIsIgnored();
    void appliesPuppetsPlayAndSeek();
    void storedStateAppliedOnceStarted();
    void resumeAfterReceivedPauseStaysPaused();
    void replayShowsNoControlsAndFollows();
    void onlyWebStreamsAreOpened_data();
    void onlyWebStreamsAreOpened();
    void screenshots();
#endif

private:
    // The class opened and the video courseware id opened in it by the puppet (before the local
    // user joins, with that stored state, when given); back with the window's view of it.
    MMVideoPlayerQtAVView *open(quint16 id, const QByteArray &state = QByteArray());
    // Instead of a live class this plays a recording, in which the courseware is open from the
    // beginning and the events change its state at their times.
    MMVideoPlayerQtAVView *openReplay(quint16 id, const std::vector<zedur::ReplayEntry> &events);
    QByteArray meta(quint16 id) const;
    // Also stores the window's canvas in m_canvas. Gives null if the window or the courseware does
    // not appear, or if the courseware is of another type.
    MMVideoPlayerQtAVView *shown(ClassroomWindow *window, quint16 id);
    // False for a null view too, so a case may pass on the result of open unchecked.
    bool waitStarted(MMVideoPlayerQtAVView *view);
    // The button of the view's tool bar of that object name, clicked where the pointer shows it.
    bool clickToolbar(MMVideoPlayerQtAVView *view, const char *name);
    void hover(MMVideoPlayerQtAVView *view);

    classroomfixture::Classroom m_room;
    // Has to live for the whole run, since the clip lies in it and is removed with it.
    QTemporaryDir m_dir;
    QString m_video;
    // Both puppets come from m_room and are not deleted here; the pointers hold only from init to
    // cleanup.
    RoomPuppet *m_puppet = nullptr;
    RoomPuppet *m_opener = nullptr; // who opens the video: the teacher, or the local teacher's assistant
    CanvasView *m_canvas = nullptr; // the window's own
    // Counts up through the whole run, so the first case uses 41 and no id comes twice.
    quint16 m_nextId = 40;
    quint32 m_case = 0;
};

void TestMMVideoView::initTestCase()
{
    QVERIFY(m_room.start());
    PUEngine::initThemeColors();
    QString error;
    m_video = MediaSamples::makeVideo(QDir(m_dir.path()), &error);
    QVERIFY2(!m_video.isEmpty(), qPrintable(error));
    QFile file(m_video);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The clip is served from memory under the same name that meta puts into the courseware's
    // address, so the view loads it over HTTP like any other.
    m_room.serveFile(QStringLiteral("clip.mp4"), file.readAll());
}

void TestMMVideoView::init()
{
    m_room.begin(kLocal);
    // A room of its own per case: the coursewares of a case stay in its room's state.
    m_room.course.room = kRoom * 100 + ++m_case;
    // Room and host are filled in before the puppets are added, and the host has to match the
    // teacher's uid of this build.
    m_room.course.hostUid = int(kHost);
    m_puppet = m_room.addPuppet(kPuppet, kPuppetIdentity);
    QVERIFY(m_puppet);
    // The room takes coursewares from its managers only.
    m_opener = kLocalIdentity == 9 ? m_room.addPuppet(kAssistant, 12, QStringLiteral("assistant")) : m_puppet;
    QVERIFY(m_opener);
}

// Qt Test calls this after a failed case as well, so the next one cannot pick up pointers into a
// room that has ended.
void TestMMVideoView::cleanup()
{
    m_canvas = nullptr;
    m_puppet = m_opener = nullptr;
    m_room.end();
}

QByteArray TestMMVideoView::meta(quint16 id) const
{
    CWMetaSyncCmd cmd;
    cmd.cw_id = id;
    cmd.cw_zorder = 50; // in front of the class's board
    cmd.cw_type = CoursewareVideo;
    // The host is named as the owner even when the assistant is the one who writes the record.
    cmd.uid = int(kHost);
    cmd.cw_name = QStringLiteral("clip.mp4");
    cmd.cw_ori_url = m_room.fileUrl(QStringLiteral("clip.mp4"));
    return ConvertSyncCmdToJson(&cmd);
}

MMVideoPlayerQtAVView *TestMMVideoView::shown(ClassroomWindow *window, quint16 id)
{
    if (!window)
        return nullptr;
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return nullptr;
    m_canvas = window->GetCanvasView();
    // The courseware arrives over the room's connection some time after the window is up, so it is
    // waited for, up to 10 seconds.
    if (!QTest::qWaitFor([&] { return m_canvas->GetCourseware(id) != nullptr; }, 10000))
        return nullptr;
    return qobject_cast<MMVideoPlayerQtAVView *>(m_canvas->GetCourseware(id));
}

MMVideoPlayerQtAVView *TestMMVideoView::open(quint16 id, const QByteArray &state)
{
    // With a stored state the courseware was open before the local user came; otherwise it
    // opens while the local user is in the class.
    ClassroomWindow *window = state.isEmpty() ? m_room.openLive(kLocalIdentity) : nullptr;
    // The record that opens the courseware goes out before its state, each under a key of its own
    // derived from the id.
    if (m_opener->kvSet(RoomKey::coursewareMetaKey(id), meta(id)) != 0)
        return nullptr;
    if (!state.isEmpty() && m_opener->kvSet(RoomKey::coursewareStateKey(id), state) != 0)
        return nullptr;
    // The writes have to be in the room before the local user joins; otherwise a late joiner might
    // not find the stored state.
    if (!m_opener->settle())
        return nullptr;
    // With a stored state no window exists yet, and the class is joined only now.
    MMVideoPlayerQtAVView *view = shown(window ? window : m_room.openLive(kLocalIdentity), id);
    if (view && !m_puppet->settle())
        return nullptr;
    // Forgets what the opening brought, so that writtenStates counts from here. The settle before
    // it lets notifications still on their way arrive first.
    m_puppet->clear();
    return view;
}

MMVideoPlayerQtAVView *TestMMVideoView::openReplay(quint16 id, const std::vector<zedur::ReplayEntry> &events)
{
    zedur::ReplayTimeline t;
    t.startTs = 1700000000;
    // Leaves plenty of time after the events, which come in the first two seconds.
    t.durationMs = 20000;
    t.users = {classroomfixture::user(kPuppet, 9, QStringLiteral("teacher"))};
    // A value belongs to the state at the start of the recording, unlike the events, which are
    // applied as it plays.
    t.values.emplace_back(RoomKey::coursewareMetaKey(id), meta(id));
    t.events = events;
    const QByteArray path = "/files/rec-" + QByteArray::number(id);
    // The recording has to be on the server before the window opens its path; the id in the path
    // gives each case its own.
    m_room.service().setFile(path, zedur::encodeReplay(t));
    return shown(m_room.openReplay(path), id);
}

bool TestMMVideoView::waitStarted(MMVideoPlayerQtAVView *view)
{
    return view && QTest::qWaitFor([view] { return view->isStarted(); }, 10000);
}

void TestMMVideoView::hover(MMVideoPlayerQtAVView *view)
{
    // The pointer moving over the picture: its tool bar shows.
    QMouseEvent move(QEvent::MouseMove, QPointF(view->maskLayer()->rect().center()), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // Sent straight to the mask layer and handled before the call returns, so no real pointer has
    // to be moved.
    QCoreApplication::sendEvent(view->maskLayer(), &move);
}

bool TestMMVideoView::clickToolbar(MMVideoPlayerQtAVView *view, const char *name)
{
    // The tool bar shows only after a pointer move, and a hidden button cannot be clicked.
    hover(view);
    auto *button = view->maskLayer()->toolbar()->findChild<QPushButton *>(QLatin1String(name));
    // The order matters: a missing button ends the test before it is used, and the click comes
    // only once the button is visible.
    return button && QTest::qWaitFor([button] { return button->isVisible(); }, 5000) && classroomfixture::click(button);
}

#ifdef MEDIA_LOCAL_TEACHER

void TestMMVideoView::teacherPlayReachesPuppet()
{
    const quint16 id = ++m_nextId;
    MMVideoPlayerQtAVView *view = open(id);
    QVERIFY(view);
    QVERIFY(waitStarted(view));
    QTRY_COMPARE(view->maskLayer()->State(), MMMaskLayer::Playing);
    // A click on the picture pauses, the next plays again: both are necessary.
    const QPoint picture = view->maskLayer()->rect().center();
    QTest::mouseClick(view->maskLayer(), Qt::LeftButton, {}, picture);
    QCOMPARE(view->player()->state(), AVPlayer::PausedState);
    QTest::mouseClick(view->maskLayer(), Qt::LeftButton, {}, picture);
    QCOMPARE(view->player()->state(), AVPlayer::PlayingState);
    QList<Written> written;
    // The comma expression reads the list again on each try and then tests it, so written holds
    // the newest state when the wait ends. The other waits on written work the same way.
    QTRY_VERIFY((written = writtenStates(*m_puppet, id), written.size() >= 2));
    QVERIFY(written.size() >= 2);
    // The first click is the pause, 2, and the second the play, 1.
    QCOMPARE(written.at(0).flag, 2);
    QVERIFY(written.at(0).necessary);
    QCOMPARE(written.at(1).flag, 1);
    QVERIFY(written.at(1).necessary);
    QCOMPARE(written.at(1).cw_cmd_type, 5);
    // Then once a second the position, as unnecessary reports.
    QTRY_VERIFY_WITH_TIMEOUT(writtenStates(*m_puppet, id).size() >= 3, 5000);
    written = writtenStates(*m_puppet, id);
    // Entries 0 and 1 are the two clicks, so index 2 is the first periodic report.
    const Written report = written.at(2);
    QCOMPARE(report.flag, 1);
    QVERIFY(!report.necessary);
    QVERIFY(report.pos >= 1000);
    // Reports are cut to whole seconds: 1000, 2000 and so on, never a value such as 1040.
    QCOMPARE(report.pos % 1000, 0);
    // One report per whole second at most.
    QList<int> seconds;
    for (int i = 2; i < written.size(); ++i)
        seconds << written.at(i).pos;
    for (int i = 1; i < seconds.size(); ++i)
        QVERIFY(seconds.at(i) > seconds.at(i - 1));
}

void TestMMVideoView::sliderOnStoppedMediaWritesSeekAtZero()
{
    const quint16 id = ++m_nextId;
    MMVideoPlayerQtAVView *view = open(id);
    QVERIFY(waitStarted(view));
    view->player()->stop();
    QCOMPARE(view->maskLayer()->State(), MMMaskLayer::Ended);
    // The teacher wrote the stop at 0.
    QList<Written> written;
    QTRY_VERIFY((written = writtenStates(*m_puppet, id), !written.isEmpty() && written.constLast().flag == 4));
    QCOMPARE(written.constLast().pos, 0);
    // Made after the stop, so it counts only the restart that the slider brings.
    QSignalSpy started(view->player(), &AVPlayer::started);
    hover(view);
    QVERIFY(classroomfixture::click(view->maskLayer()->toolbar()->slider()));
    // 9 is play, 0x01, together with seek, 0x08. On stopped media the click starts the clip from
    // the beginning, so the position written is 0 and not the place that was clicked.
    QTRY_VERIFY((written = writtenStates(*m_puppet, id), written.constLast().flag == 9));
    QCOMPARE(written.constLast().pos, 0);
    QVERIFY(written.constLast().necessary);
    QTRY_VERIFY_WITH_TIMEOUT(!started.isEmpty(), 10000);
    // Below 1500 shows that it really began at the start and did not jump.
    QVERIFY(view->player()->position() < 1500);
}

void TestMMVideoView::loopRestartsWithoutWriting()
{
    const quint16 id = ++m_nextId;
    MMVideoPlayerQtAVView *view = open(id);
    QVERIFY(waitStarted(view));
    QVERIFY(clickToolbar(view, "MMToolbarNotLoopBtn"));
    QVERIFY(view->isLoop());
    QList<Written> written;
    QTRY_VERIFY((written = writtenStates(*m_puppet, id), !written.isEmpty()));
    // Play and loop together: 0x01 | 0x10. Turning the loop on is written at once, as a necessary
    // command.
    QCOMPARE(written.constLast().flag, 0x11);
    QVERIFY(written.constLast().necessary);

    QSignalSpy started(view->player(), &AVPlayer::started);
    QSignalSpy stopped(view->player(), &AVPlayer::stopped);
    // The clip is about three seconds long, so this leaves a short wait until its end. The spies
    // are made before it so that neither the stop nor the restart is missed.
    view->player()->seek(2600);
    QTRY_VERIFY_WITH_TIMEOUT(!stopped.isEmpty(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!started.isEmpty(), 10000);
    QVERIFY(view->player()->isPlaying());
    // Anything written during the restart has to reach the puppet before the list is checked;
    // without this a stop still on its way would go unnoticed.
    QVERIFY(m_puppet->settle());
    for (const Written &cmd : writtenStates(*m_puppet, id)) {
        // The player does stop for a moment between two rounds, but the class must not hear of it,
        // or the students' players would stop as well.
        QVERIFY2(!(cmd.flag & 0x04), "a stop was written");
        QVERIFY(cmd.flag & 0x10);
    }
    QVERIFY(view->maskLayer()->State() != MMMaskLayer::Ended);

    QVERIFY(clickToolbar(view, "MMToolbarLoopBtn"));
    QVERIFY(!view->isLoop());
    // Turning the loop off is written too, as a command without the 0x10 bit.
    QTRY_VERIFY((written = writtenStates(*m_puppet, id), !(written.constLast().flag & 0x10)));
}

void TestMMVideoView::endWithoutLoopWritesStop()
{
    const quint16 id = ++m_nextId;
    MMVideoPlayerQtAVView *view = open(id);
    QVERIFY(waitStarted(view));
    QSignalSpy stopped(view->player(), &AVPlayer::stopped);
    view->player()->seek(2700);
    QTRY_VERIFY_WITH_TIMEOUT(!stopped.isEmpty(), 5000);
    QCOMPARE(view->maskLayer()->State(), MMMaskLayer::Ended);
    // The slider goes back to the start at the end of the clip, which matches the 0 written with
    // the stop.
    QCOMPARE(view->maskLayer()->SliderValue(), 0);
    QList<Written> written;
    QTRY_VERIFY((written = writtenStates(*m_puppet, id), !written.isEmpty() && written.constLast().flag == 4));
    QCOMPARE(written.constLast().pos, 0);
    QVERIFY(written.constLast().necessary);
}

void TestMMVideoView::pauseAndResumeByCanvas()
{
    const quint16 id = ++m_nextId;
    MMVideoPlayerQtAVView *view = open(id);
    QVERIFY(waitStarted(view));
    // Called directly, as the canvas would do it; like a click on the picture it pauses the player
    // and writes flag 2.
    view->Pause();
    QCOMPARE(view->player()->state(), AVPlayer::PausedState);
    QList<Written> written;
    QTRY_VERIFY((written = writtenStates(*m_puppet, id), !written.isEmpty() && written.constLast().flag == 2));
    // Nothing told this view to play, so it stays paused; the teacher writes play all the same.
    view->Resume();
    QCOMPARE(view->player()->state(), AVPlayer::PausedState);
    QTRY_VERIFY((written = writtenStates(*m_puppet, id), written.constLast().flag == 1));
    QVERIFY(written.constLast().necessary);
    // Speed is local: nothing is written for it.
    const int before = writtenStates(*m_puppet, id).size();
    view->SetSpeed(1.5f);
    QCOMPARE(view->player()->speed(), 1.5);
    QVERIFY(m_puppet->settle());
    QCOMPARE(writtenStates(*m_puppet, id).size(), before);
    QVERIFY(view->IsBoardToolsDisabled());
}

#else

void TestMMVideoView::liveUnnecessaryReportIsIgnored()
{
    const quint16 id = ++m_nextId;
    MMVideoPlayerQtAVView *view = open(id);
    QVERIFY(waitStarted(view));
    // Without the board a student's controls stay off; screenshots shows them coming on.
    QVERIFY(!view->maskLayer()->ControlsEnabled());
    QCOMPARE(m_puppet->kvSet(id, peerJson(id, 0x02, 2000, false)), 0);
    // Makes sure the report has reached the local program. Without it the checks below would pass
    // simply because nothing had arrived yet.
    QVERIFY(m_room.passedThrough(m_puppet));
    QCOMPARE(view->player()->state(), AVPlayer::PlayingState);
    // Flag 0 means that no command was taken over, not even as the one to return to later.
    QCOMPARE(view->lastSyncCmd().flag, 0);
    // Had the report been applied, the player would stand at 2000.
    QVERIFY(view->player()->position() < 1500);
    // A student writes nothing of its own.
    QVERIFY(writtenStates(*m_puppet, id).isEmpty());
}

void TestMMVideoView::appliesPuppetsPlayAndSeek()
{
    const quint16 id = ++m_nextId;
    MMVideoPlayerQtAVView *view = open(id);
    QVERIFY(waitStarted(view));
    QCOMPARE(m_puppet->kvSet(id, ConvertSyncCmdToJson(media(id, 0x02, 500, true).get())), 0);
    QTRY_COMPARE(view->player()->state(), AVPlayer::PausedState);
    // The mask layer has to follow the received pause as well, not only the player.
    QTRY_COMPARE(view->maskLayer()->State(), MMMaskLayer::Paused);
    QSignalSpy seeked(view->player(), &AVPlayer::seekFinished);
    // 0x09 plays and seeks in one command, so the paused player has to do both.
    QCOMPARE(m_puppet->kvSet(id, ConvertSyncCmdToJson(media(id, 0x09, 2000, true).get())), 0);
    QTRY_COMPARE(view->player()->state(), AVPlayer::PlayingState);
    QTRY_VERIFY_WITH_TIMEOUT(!seeked.isEmpty(), 5000);
    // A seek may land on a nearby frame, hence the margin of 300 ms.
    QVERIFY2(qAbs(seeked.constLast().at(0).toLongLong() - 2000) < 300,
             qPrintable(QString::number(seeked.constLast().at(0).toLongLong())));
    QCOMPARE(view->lastSyncCmd().flag, 0x09);
    // The puppet's own commands carry a real boolean and would be counted here, so this relies on
    // the puppet not being notified of what it writes itself.
    QVERIFY(writtenStates(*m_puppet, id).isEmpty());
}

void TestMMVideoView::storedStateAppliedOnceStarted()
{
    const quint16 id = ++m_nextId;
    // The room's stored state, even a periodic report, is applied by a late joiner.
    MMVideoPlayerQtAVView *view = open(id, peerJson(id, 0x02, 2000, false));
    QVERIFY(waitStarted(view));
    // The state can be applied only after the player has started, so both pause and position are
    // waited for. The same report arriving live is ignored, as liveUnnecessaryReportIsIgnored
    // shows.
    QTRY_COMPARE(view->player()->state(), AVPlayer::PausedState);
    QTRY_VERIFY(qAbs(view->player()->position() - 2000) < 300);
    QCOMPARE(view->lastSyncCmd().pos, 2000);
    QCOMPARE(view->maskLayer()->State(), MMMaskLayer::Paused);
    // The slider counts in seconds, so the clip of about three seconds gives a maximum of 3.
    QCOMPARE(view->maskLayer()->toolbar()->slider()->maximum(), 3);
}

void TestMMVideoView::resumeAfterReceivedPauseStaysPaused()
{
    const quint16 id = ++m_nextId;
    MMVideoPlayerQtAVView *view = open(id);
    QVERIFY(waitStarted(view));
    QCOMPARE(m_puppet->kvSet(id, ConvertSyncCmdToJson(media(id, 0x02, 0, true).get())), 0);
    QTRY_COMPARE(view->player()->state(), AVPlayer::PausedState);
    // Resume goes back to what the class was last told, which is a pause, so the player must not
    // start on its own.
    view->Resume();
    QCOMPARE(view->player()->state(), AVPlayer::PausedState);
    QCOMPARE(m_puppet->kvSet(id, ConvertSyncCmdToJson(media(id, 0x01, 0, true).get())), 0);
    QTRY_COMPARE(view->player()->state(), AVPlayer::PlayingState);
    // Now the last received command is play, so a local pause can be undone by Resume. A student
    // writes nothing for either.
    view->Pause();
    view->Resume();
    QCOMPARE(view->player()->state(), AVPlayer::PlayingState);
    QVERIFY(m_puppet->settle());
    QVERIFY(writtenStates(*m_puppet, id).isEmpty());
}

void TestMMVideoView::replayShowsNoControlsAndFollows()
{
    const quint16 id = ++m_nextId;
    // The recording pauses the video after a second and plays it in a loop after two.
    std::vector<zedur::ReplayEntry> events(2);
    // Milliseconds from the start of the recording. The second between the two events leaves the
    // pause long enough to be seen by the polling checks below.
    events[0].timeMs = 1000;
    events[1].timeMs = 2000;
    // Both events are writes to the key of the courseware's state, the same way a live command
    // arrives; only their data differs.
    for (zedur::ReplayEntry &e : events) {
        e.event.kind = zedur::RoomEvent::KvOp;
        e.event.a = MultiSdk::kv_op_set;
        e.event.b = RoomKey::coursewareStateKey(id);
    }
    events[0].event.data = ConvertSyncCmdToJson(media(id, 0x02, 0, true).get());
    events[1].event.data = ConvertSyncCmdToJson(media(id, 0x01 | 0x10, 0, true).get());
    MMVideoPlayerQtAVView *view = openReplay(id, events);
    QVERIFY(view);
    // Checked here and again at the end, since starting, pausing and playing must not bring the
    // controls up either.
    QVERIFY(!view->maskLayer()->isVisible());
    QVERIFY(waitStarted(view));
    // The waits have to come in the order of the events: waiting for play first would succeed at
    // once, before the pause.
    QTRY_COMPARE_WITH_TIMEOUT(view->player()->state(), AVPlayer::PausedState, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(view->player()->state(), AVPlayer::PlayingState, 10000);
    QVERIFY(view->isLoop());
    QVERIFY(!view->maskLayer()->isVisible());
}

void TestMMVideoView::onlyWebStreamsAreOpened_data()
{
    QTest::addColumn<QString>("url");
    // The rows differ in what is missing: a path has no scheme, file and ftp are not web
    // protocols, and the last has the right scheme but an empty host after its third slash.
    QTest::newRow("local path") << m_video;
    QTest::newRow("file url") << QStringLiteral("file://") + m_video;
    QTest::newRow("other protocol") << QStringLiteral("ftp://127.0.0.1/clip.mp4");
    QTest::newRow("no host") << QStringLiteral("https:///clip.mp4");
}

void TestMMVideoView::onlyWebStreamsAreOpened()
{
    QFETCH(QString, url);
    CoursewareInfo info;
    info.id = ++m_nextId;
    info.type = CoursewareAudio;
    info.original_file_url = url;
    // Has to exist before the view, because the refusal is logged while the view is being
    // constructed.
    LogCapture log;
    // A view of its own for addresses no room gives; no class is open in this case.
    MMVideoPlayerQtAVView view(ClassModeLive, info);
    QVERIFY(log.contains(QStringLiteral("media url refused")));
    // A refused address must not reach the player at all, so it has neither a file nor a media
    // status.
    QVERIFY(view.player()->file().isEmpty());
    QCOMPARE(view.player()->mediaStatus(), QtAV::NoMedia);
    // The counterpart to the rows: http with a host is accepted, and a port does not matter.
    // Nothing is loaded for this check.
    QVERIFY(MMVideoPlayerQtAVView::IsPlayableUrl(QStringLiteral("http://127.0.0.1:8080/a.mp3")));
}

void TestMMVideoView::screenshots()
{
    const QString dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR");
    if (dir.isEmpty())
        QSKIP("screenshots are taken on the display run");
    QVERIFY(QDir().mkpath(dir));
    QByteArray sheets;
    // Paths that cannot be opened are skipped. The order counts, since in the joined sheet a later
    // rule wins over an equal earlier one.
    for (const char *path : {":/skin.css", ":/style/skin.css", ":/widgetkit.css", ":/all.css"}) {
        QFile css(QString::fromLatin1(path));
        if (css.open(QIODevice::ReadOnly))
            sheets += css.readAll() + '\n';
    }
    // Applies to the whole application and is not taken back, so this case stands last among the
    // slots.
    qApp->setStyleSheet(QString::fromUtf8(sheets));
    const quint16 id = ++m_nextId;
    MMVideoPlayerQtAVView *view = open(id);
    QVERIFY(waitStarted(view));
    // Given the board, the student sees the controls.
    QCOMPARE(m_puppet->setState(MultiSdk::op_set_user_bits, kLocal, MultiSdk::auth), 0);
    QTRY_VERIFY(view->maskLayer()->ControlsEnabled());
    QSignalSpy seeked(view->player(), &AVPlayer::seekFinished);
    // Pauses and seeks to 1500 in one command. The seek has to be finished before play is sent, so
    // that the picture comes from a known part of the clip.
    QCOMPARE(m_puppet->kvSet(id, ConvertSyncCmdToJson(media(id, 0x02 | 0x08, 1500, true).get())), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!seeked.isEmpty(), 5000);
    QCOMPARE(m_puppet->kvSet(id, ConvertSyncCmdToJson(media(id, 0x01, 0, true).get())), 0);
    // Past 1800 the player has moved on from 1500, so it is really playing and not just standing
    // at the target.
    QTRY_VERIFY(view->player()->position() > 1800);
    hover(view);
    // Waits for a decoded frame; a grab before that would show an empty picture.
    QTRY_VERIFY(!view->videoOutput()->currentImage().isNull());
    // Lets pending layout and paint events run, so that the grab shows the tool bar in its current
    // state.
    QApplication::processEvents();
    QVERIFY(m_canvas->grab().save(dir + QStringLiteral("/video_playing.png")));
    // The clip now plays to its own end, without a seek; about a second is left, well within the
    // wait of 5 seconds.
    QSignalSpy stopped(view->player(), &AVPlayer::stopped);
    QTRY_VERIFY_WITH_TIMEOUT(!stopped.isEmpty(), 5000);
    QCOMPARE(view->maskLayer()->State(), MMMaskLayer::Ended);
    QApplication::processEvents();
    QVERIFY(m_canvas->grab().save(dir + QStringLiteral("/video_ended.png")));
}

#endif

QTEST_MAIN(TestMMVideoView)
#include "tst_mmvideoview.moc"
