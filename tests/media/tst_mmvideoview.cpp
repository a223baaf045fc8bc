// The media courseware with two participants in one room: the local program and a puppet.
// Built twice: with the local user as the teacher (MEDIA_LOCAL_TEACHER) and as a student.
#include "guispy.h"
#include "../qtav/mediasamples.h"
#include "canvasview.h"
#include "classroomwindow.h"
#include "coursewaretestsupport.h"
#include "klocale.h"
#include "logcapture.h"
#include "mmmasklayer.h"
#include "mmtoolbarslider.h"
#include "mmtoolbarview.h"
#include "mmvideoplayerqtavview.h"
#include "puengine.h"
#include "temphome.h"
#include "testservice.h"
#include "videooutput.h"
#include "zoneframewrapper.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace KX;
using QtAV::AVPlayer;

namespace {
#ifdef MEDIA_LOCAL_TEACHER
constexpr quint32 kRoom = 7701;
constexpr int kLocalIdentity = 9;
constexpr int kPuppetIdentity = 6;
#else
constexpr quint32 kRoom = 7702;
constexpr int kLocalIdentity = 6;
constexpr int kPuppetIdentity = 9;
#endif
constexpr quint32 kLocal = 3101;
constexpr quint32 kPuppet = 3102;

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
    int flag = 0;
    int pos = 0;
    bool necessary = false;
};

QList<Written> writtenStates(const RoomPuppet &puppet, quint32 key)
{
    QList<Written> list;
    for (const RoomRecord &r : puppet.records(QStringLiteral("on_kv_op_notify"))) {
        if (r.args.value(0) != MultiSdk::kv_op_set || quint32(r.args.value(1)) != key)
            continue;
        const QJsonObject data = QJsonDocument::fromJson(r.data).object().value(QStringLiteral("data")).toObject();
        const QJsonObject detail = data.value(QStringLiteral("detail")).toObject();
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
    QByteArray json = ConvertSyncCmdToJson(media(id, flag, posMs, necessary).get());
    if (!necessary)
        json.replace("\"necessary\":false", "\"necessary\":0");
    return json;
}

} // namespace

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
    MMVideoPlayerQtAVView *open(quint16 id, ClassMode mode = ClassModeLive, bool operable = true);
    bool waitStarted(MMVideoPlayerQtAVView *view);
    void openWindow(ClassMode mode);

    QTemporaryDir m_dir;
    QString m_video;
    TestService m_service;
    RoomPuppet *m_puppet = nullptr;
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<ClassroomWindow> m_window;
    CanvasView *m_canvas = nullptr; // the window's own
    quint16 m_nextId = 40;
};

void TestMMVideoView::initTestCase()
{
    Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    PUEngine::initThemeColors();
    QString error;
    m_video = MediaSamples::makeVideo(QDir(m_dir.path()), &error);
    QVERIFY2(!m_video.isEmpty(), qPrintable(error));
    QFile file(m_video);
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_service.setFile("/cw/clip.mp4", file.readAll());
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(TestCertificates::trustInDefaultConfiguration());

    QVERIFY(CoursewareTest::joinLocal(kRoom, kLocal, kLocalIdentity));
    m_puppet = new RoomPuppet(kRoom, kPuppet, kPuppetIdentity);
    QVERIFY(m_puppet->join());
    QTRY_VERIFY(CoursewareTest::localKnows(kPuppet));
    QCOMPARE(ZoneFrameWrapper::instance()->IsLocalTeacher(), kLocalIdentity == 9);
}

void TestMMVideoView::init()
{
    m_home = std::make_unique<TempHome>();
    // The window routes the room's traffic to its canvas.
    openWindow(ClassModeLive);
    m_puppet->clear();
}

void TestMMVideoView::cleanup()
{
    m_canvas = nullptr;
    m_window.reset();
    m_home.reset();
}

MMVideoPlayerQtAVView *TestMMVideoView::open(quint16 id, ClassMode mode, bool operable)
{
    CoursewareInfo info;
    info.id = id;
    info.zorder = 1;
    info.type = CoursewareVideo;
    info.operable = operable;
    info.file_name = QStringLiteral("clip.mp4");
    info.original_file_url = m_service.httpsUrl() + QStringLiteral("cw/clip.mp4");
    if (mode == ClassModeReplay)
        openWindow(ClassModeReplay);
    return qobject_cast<MMVideoPlayerQtAVView *>(m_canvas->OpenCourseware(info));
}

void TestMMVideoView::openWindow(ClassMode mode)
{
    m_canvas = nullptr;
    m_window.reset();
    m_window = std::make_unique<ClassroomWindow>(mode);
    m_window->show();
    m_canvas = m_window->GetCanvasView();
}

bool TestMMVideoView::waitStarted(MMVideoPlayerQtAVView *view)
{
    return view && QTest::qWaitFor([view] { return view->isStarted(); }, 10000);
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
    emit view->maskLayer()->signal_pause();
    QCOMPARE(view->player()->state(), AVPlayer::PausedState);
    emit view->maskLayer()->signal_play();
    QCOMPARE(view->player()->state(), AVPlayer::PlayingState);
    QList<Written> written;
    QTRY_VERIFY((written = writtenStates(*m_puppet, id), written.size() >= 2));
    QVERIFY(written.size() >= 2);
    QCOMPARE(written.at(0).flag, 2);
    QVERIFY(written.at(0).necessary);
    QCOMPARE(written.at(1).flag, 1);
    QVERIFY(written.at(1).necessary);
    QCOMPARE(written.at(1).cw_cmd_type, 5);
    // Then once a second the position, as unnecessary reports.
    QTRY_VERIFY_WITH_TIMEOUT(writtenStates(*m_puppet, id).size() >= 3, 5000);
    written = writtenStates(*m_puppet, id);
    const Written report = written.at(2);
    QCOMPARE(report.flag, 1);
    QVERIFY(!report.necessary);
    QVERIFY(report.pos >= 1000);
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
    QSignalSpy started(view->player(), &AVPlayer::started);
    emit view->maskLayer()->signal_posChanged(2);
    QTRY_VERIFY((written = writtenStates(*m_puppet, id), written.constLast().flag == 9));
    QCOMPARE(written.constLast().pos, 0);
    QVERIFY(written.constLast().necessary);
    QTRY_VERIFY_WITH_TIMEOUT(!started.isEmpty(), 10000);
    QVERIFY(view->player()->position() < 1500);
}

void TestMMVideoView::loopRestartsWithoutWriting()
{
    const quint16 id = ++m_nextId;
    MMVideoPlayerQtAVView *view = open(id);
    QVERIFY(waitStarted(view));
    emit view->maskLayer()->signal_notLoopClicked();
    QVERIFY(view->isLoop());
    QList<Written> written;
    QTRY_VERIFY((written = writtenStates(*m_puppet, id), !written.isEmpty()));
    QCOMPARE(written.constLast().flag, 0x11);
    QVERIFY(written.constLast().necessary);

    QSignalSpy started(view->player(), &AVPlayer::started);
    QSignalSpy stopped(view->player(), &AVPlayer::stopped);
    view->player()->seek(2600);
    QTRY_VERIFY_WITH_TIMEOUT(!stopped.isEmpty(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!started.isEmpty(), 10000);
    QVERIFY(view->player()->isPlaying());
    QVERIFY(m_puppet->settle());
    for (const Written &cmd : writtenStates(*m_puppet, id)) {
        QVERIFY2(!(cmd.flag & 0x04), "a stop was written");
        QVERIFY(cmd.flag & 0x10);
    }
    QVERIFY(view->maskLayer()->State() != MMMaskLayer::Ended);

    emit view->maskLayer()->signal_loopClicked();
    QVERIFY(!view->isLoop());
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
    MMVideoPlayerQtAVView *view = open(id, ClassModeLive, false);
    QVERIFY(waitStarted(view));
    QVERIFY(!view->maskLayer()->ControlsEnabled());
    GuiSpy received(ZoneFrameWrapper::instance(), &ZoneFrameWrapper::signal_on_kv_op_notify);
    QCOMPARE(m_puppet->kvSet(id, peerJson(id, 0x02, 2000, false)), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!received.isEmpty(), 5000);
    QCOMPARE(view->player()->state(), AVPlayer::PlayingState);
    QCOMPARE(view->lastSyncCmd().flag, 0);
    QVERIFY(view->player()->position() < 1500);
    // A student writes nothing of its own.
    QVERIFY(writtenStates(*m_puppet, id).isEmpty());
}

void TestMMVideoView::appliesPuppetsPlayAndSeek()
{
    const quint16 id = ++m_nextId;
    MMVideoPlayerQtAVView *view = open(id, ClassModeLive, false);
    QVERIFY(waitStarted(view));
    QCOMPARE(m_puppet->kvSet(id, ConvertSyncCmdToJson(media(id, 0x02, 500, true).get())), 0);
    QTRY_COMPARE(view->player()->state(), AVPlayer::PausedState);
    QTRY_COMPARE(view->maskLayer()->State(), MMMaskLayer::Paused);
    QSignalSpy seeked(view->player(), &AVPlayer::seekFinished);
    QCOMPARE(m_puppet->kvSet(id, ConvertSyncCmdToJson(media(id, 0x09, 2000, true).get())), 0);
    QTRY_COMPARE(view->player()->state(), AVPlayer::PlayingState);
    QTRY_VERIFY_WITH_TIMEOUT(!seeked.isEmpty(), 5000);
    QVERIFY2(qAbs(seeked.constLast().at(0).toLongLong() - 2000) < 300,
             qPrintable(QString::number(seeked.constLast().at(0).toLongLong())));
    QCOMPARE(view->lastSyncCmd().flag, 0x09);
    QVERIFY(writtenStates(*m_puppet, id).isEmpty());
}

void TestMMVideoView::storedStateAppliedOnceStarted()
{
    const quint16 id = ++m_nextId;
    MMVideoPlayerQtAVView *view = open(id, ClassModeLive, false);
    QVERIFY(view);
    QVERIFY(!view->isStarted());
    // The room's stored state, even a periodic report, is applied by a late joiner.
    view->HandleInitStateCmd(media(id, 0x02, 2000, false));
    QVERIFY(waitStarted(view));
    QCOMPARE(view->player()->state(), AVPlayer::PausedState);
    QTRY_VERIFY(qAbs(view->player()->position() - 2000) < 300);
    QCOMPARE(view->lastSyncCmd().pos, 2000);
    QCOMPARE(view->maskLayer()->State(), MMMaskLayer::Paused);
    QCOMPARE(view->maskLayer()->toolbar()->slider()->maximum(), 3);
    // Once started a stored state applies at once.
    view->HandleInitStateCmd(media(id, 0x01, 1000, false));
    QCOMPARE(view->player()->state(), AVPlayer::PlayingState);
}

void TestMMVideoView::resumeAfterReceivedPauseStaysPaused()
{
    const quint16 id = ++m_nextId;
    MMVideoPlayerQtAVView *view = open(id, ClassModeLive, false);
    QVERIFY(waitStarted(view));
    view->HandleStateCmd(media(id, 0x02, 0, true));
    QCOMPARE(view->player()->state(), AVPlayer::PausedState);
    view->Resume();
    QCOMPARE(view->player()->state(), AVPlayer::PausedState);
    view->HandleStateCmd(media(id, 0x01, 0, true));
    view->Pause();
    view->Resume();
    QCOMPARE(view->player()->state(), AVPlayer::PlayingState);
    QVERIFY(m_puppet->settle());
    QVERIFY(writtenStates(*m_puppet, id).isEmpty());
}

void TestMMVideoView::replayShowsNoControlsAndFollows()
{
    const quint16 id = ++m_nextId;
    MMVideoPlayerQtAVView *view = open(id, ClassModeReplay, false);
    QVERIFY(view);
    QVERIFY(!view->maskLayer()->isVisible());
    QVERIFY(waitStarted(view));
    view->HandleStateCmd(media(id, 0x02, 0, true));
    QCOMPARE(view->player()->state(), AVPlayer::PausedState);
    view->HandleStateCmd(media(id, 0x01 | 0x10, 0, true));
    QCOMPARE(view->player()->state(), AVPlayer::PlayingState);
    QVERIFY(view->isLoop());
    QVERIFY(!view->maskLayer()->isVisible());
}

void TestMMVideoView::onlyWebStreamsAreOpened_data()
{
    QTest::addColumn<QString>("url");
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
    LogCapture log;
    MMVideoPlayerQtAVView view(ClassModeLive, info);
    QVERIFY(log.contains(QStringLiteral("media url refused")));
    QVERIFY(view.player()->file().isEmpty());
    QCOMPARE(view.player()->mediaStatus(), QtAV::NoMedia);
    QVERIFY(MMVideoPlayerQtAVView::IsPlayableUrl(QStringLiteral("http://127.0.0.1:8080/a.mp3")));
}

void TestMMVideoView::screenshots()
{
    const QString dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR");
    if (dir.isEmpty())
        QSKIP("screenshots are taken on the display run");
    QVERIFY(QDir().mkpath(dir));
    QByteArray sheets;
    for (const char *path : {":/skin.css", ":/style/skin.css", ":/widgetkit.css", ":/all.css"}) {
        QFile css(QString::fromLatin1(path));
        if (css.open(QIODevice::ReadOnly))
            sheets += css.readAll() + '\n';
    }
    qApp->setStyleSheet(QString::fromUtf8(sheets));
    const quint16 id = ++m_nextId;
    MMVideoPlayerQtAVView *view = open(id, ClassModeLive, true);
    QVERIFY(waitStarted(view));
    QSignalSpy seeked(view->player(), &AVPlayer::seekFinished);
    view->HandleStateCmd(media(id, 0x02 | 0x08, 1500, true));
    QTRY_VERIFY_WITH_TIMEOUT(!seeked.isEmpty(), 5000);
    view->HandleStateCmd(media(id, 0x01, 0, true));
    QTRY_VERIFY(view->player()->position() > 1800);
    QTest::mouseMove(view->maskLayer(), QPoint(400, 300));
    QTRY_VERIFY(!view->videoOutput()->currentImage().isNull());
    QApplication::processEvents();
    QVERIFY(m_canvas->grab().save(dir + QStringLiteral("/video_playing.png")));
    QSignalSpy stopped(view->player(), &AVPlayer::stopped);
    QTRY_VERIFY_WITH_TIMEOUT(!stopped.isEmpty(), 5000);
    QCOMPARE(view->maskLayer()->State(), MMMaskLayer::Ended);
    QApplication::processEvents();
    QVERIFY(m_canvas->grab().save(dir + QStringLiteral("/video_ended.png")));
}

#endif

QTEST_MAIN(TestMMVideoView)
#include "tst_mmvideoview.moc"
