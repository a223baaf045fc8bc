// The classroom window in replay mode: a class recorded through the room hub by a teacher puppet,
// downloaded from the test service and played back by the room stand-in's reader.
#include "guispy.h"
#include "boardabstractwritingunit.h"
#include "boardcolor.h"
#include "boardscene.h"
#include "boardview.h"
#include "boardwritinglayer.h"
#include "canvasbgview.h"
#include "canvasview.h"
#include "classovernotificationwidget.h"
#include "classroomfixture.h"
#include "classroomwindow.h"
#include "coursewarebasewidget.h"
#include "custommsgbox.h"
#include "downloadstatusdata.h"
#include "klocale.h"
#include "mmmasklayer.h"
#include "mmtoolbarview.h"
#include "otherdownload.h"
#include "pmmspeedwidget.h"
#include "puispeedbutton.h"
#include "pdownloadmanager.h"
#include "pixelcheck.h"
#include "ploginmanager.h"
#include "ppathmanager.h"
#include "pstagemanager.h"
#include "programpush.h"
#include "pwatermark.h"
#include "pwebsocketmanager.h"
#include "replaydownloadfailpanel.h"
#include "replaydownloadpanel.h"
#include "replayfile.h"
#include "replayrecord.h"
#include "roomkeys.h"
#include "roompuppet.h"
#include "serverconfig.h"
#include "synctypeconvert.h"
#include "temphome.h"
#include "testservice.h"
#include "toastwidget.h"
#include "wyxlog.h"
#include "zoneframefeed.h"
#include "zoneframewrapper.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <memory>

using namespace KX;
using namespace classroomfixture;

namespace {
// The viewer and the recorded teacher need different ids, or the strokes could not be told from
// the viewer's own. The board id goes into the courseware metadata and into each stroke; if the
// two differed, the strokes would not be found on the board.
const quint32 kLocal = 100;
const quint32 kTeacher = 900;
const int kBoard = 11;

QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

// Does nothing unless TAVRIN_SCREENSHOT_DIR is set, so a normal run does not depend on it. With
// settle set to false no events are processed first, which keeps a passing state such as the
// loading one from moving on before the picture is taken. A failed QVERIFY in here marks the test
// as failed but returns only from this helper.
void screenshot(QWidget *window, const QString &name, bool settle = true)
{
    const QString dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    if (settle)
        QCoreApplication::processEvents();
    QVERIFY(window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
}

QByteArray metaJson(int id)
{
    CWMetaSyncCmd meta;
    meta.cw_id = id;
    meta.cw_zorder = 1000;
    meta.cw_type = CoursewareBoard;
    meta.uid = int(kTeacher);
    meta.cw_name = QStringLiteral("board %1").arg(id);
    return ConvertSyncCmdToJson(&meta);
}

// One stroke of the teacher on the board: a line of the wave across the page.
QByteArray stroke(int j)
{
    // The initializer zero-fills the rest of the array, so bytes that are not set below go out as
    // 0. Numbers are written in little-endian order whatever the machine's own order is.
    uchar d[30] = {11, 2};
    qToLittleEndian<qint16>(kBoard, d + 2);
    d[4] = 1;
    d[7] = 1;
    qToLittleEndian<qint32>(1, d + 8);
    // The two end points. Stroke 0 runs from (2000, 5000) to (2400, 6500), stroke 1 from (2400,
    // 6500) to (2800, 5000): each one starts where the one before ended, which makes the strokes a
    // single zigzag.
    qToLittleEndian<qint32>(2000 + j * 400, d + 12);
    qToLittleEndian<qint32>(5000 + (j % 2) * 1500, d + 16);
    qToLittleEndian<qint32>(2400 + j * 400, d + 20);
    qToLittleEndian<qint32>(5000 + ((j + 1) % 2) * 1500, d + 24);
    d[28] = 50;
    return QByteArray(reinterpret_cast<const char *>(d), 30);
}

// All strokes of the teacher are lines of one writing unit, found under a key with 1 in its upper
// 32 bits and the teacher's uid in the lower. Returns null as long as the board, its view or the
// unit does not exist, so it can be polled while the replay is still building up.
BoardAbstractWritingUnit *strokeOn(CanvasView *canvas)
{
    CoursewareBaseWidget *board = canvas->GetCourseware(kBoard);
    BoardView *view = board ? board->GetBoardView() : nullptr;
    return view ? view->boardScene()->writingLayer()->unit((quint64(1) << 32) | kTeacher) : nullptr;
}

// A missing board counts as 0 strokes, which lets the tests wait for a number without first
// waiting for the board.
int strokesOn(CanvasView *canvas)
{
    BoardAbstractWritingUnit *unit = strokeOn(canvas);
    return unit ? unit->lines().size() : 0;
}

// A long recording made by hand: the board and its strokes at the start, a chat in the middle.
zedur::ReplayTimeline longTimeline(quint32 durationMs = 600000)
{
    // The start is in seconds and the length in milliseconds. The default of 600000 makes a
    // recording of 600 s, long enough not to end in the middle of a test.
    zedur::ReplayTimeline t;
    t.startTs = 1700000000;
    t.durationMs = durationMs;
    MultiSdk::UserInfo teacher;
    teacher.uid = kTeacher;
    teacher.identity = 9;
    teacher.nick_name = "teacher";
    t.users.push_back(teacher);
    t.values.emplace_back(RoomKey::coursewareMetaKey(kBoard), metaJson(kBoard));
    for (int j = 0; j < 10; ++j)
        t.graphs.emplace_back(kTeacher, stroke(j));
    return t;
}

QByteArray longRecording(quint32 durationMs = 600000) { return zedur::encodeReplay(longTimeline(durationMs)); }

// The user drags the progress slider's handle to that second and lets it go.
void dragSliderTo(ClassroomWindow *window, int seconds)
{
    QSlider *slider = window->replayMask()->toolbar()->findChild<QSlider *>();
    QVERIFY(slider);
    // While the slider is down, setValue() also emits sliderMoved(), and letting go emits
    // sliderReleased(), the same signals a real drag brings. If the slider already stands at that
    // second, setValue() emits nothing and just the press and the release remain.
    slider->setSliderDown(true);
    slider->setValue(seconds);
    slider->setSliderDown(false);
}

// Returns null when no box is shown, so it serves both as the condition of a wait and, after it,
// to fetch the box.
CustomMsgBox *visibleBox(QWidget *window)
{
    for (CustomMsgBox *box : window->findChildren<CustomMsgBox *>()) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

// One entry per request, in the service's order. A body that is not a JSON object becomes an empty
// object rather than being dropped.
QList<QJsonObject> bodies(const TestService &service, const QByteArray &path)
{
    QList<QJsonObject> found;
    for (const TestService::Request &r : service.requests(path))
        found << QJsonDocument::fromJson(r.body).object();
    return found;
}

// The replay reports of one course: an earlier test's window may still report at its close.
QList<QJsonObject> courseReports(const TestService &service, const QString &courseId)
{
    QList<QJsonObject> found;
    for (const QJsonObject &b : bodies(service, "/course/replay/report")) {
        if (b.value(QStringLiteral("course_id")).toString() == courseId)
            found << b;
    }
    return found;
}

// Counts over all courses, unlike courseReports().
int events(const TestService &service, int id)
{
    int n = 0;
    for (const QJsonObject &b : bodies(service, "/event/report"))
        n += b.value(QStringLiteral("event_id")).toInt() == id ? 1 : 0;
    return n;
}

} // namespace

// A test puts the bytes of a recording on the service under /files/ and a course id, opens the
// replay of that id and then watches the window, its mask and its reader. Download, reading and
// playback follow one another through the event loop, so nearly every step is polled. Reports and
// saved positions are kept by course id, which is why the tests use ids of their own.
class TestClassroomReplay : public QObject
{
    Q_OBJECT
private:
    MultiSdk::IZoneFrame *frame() const { return ZoneFrameWrapper::instance()->GetZoneFrame(); }

    // The launcher opens the course's replay from the record the service serves under its id.
    ClassroomWindow *openReplay(const QString &id, qint64 courseTime = 0)
    {
        // The course has to be complete before m_room.openReplay() is called, since the record is
        // served from it. The stage count of 7 is what noticesInAReplay() relies on.
        m_room.course.id = id;
        m_room.course.name = QStringLiteral("Replay");
        m_room.course.config = QJsonObject{{"stage_count", 7}};
        m_room.course.courseTime = courseTime;
        return m_room.openReplay(QByteArray("/files/") + id.toUtf8());
    }

    // Open, downloaded, read and playing.
    ClassroomWindow *openPlaying(const QString &id, const QByteArray &bytes)
    {
        // The file must be on the service before the window opens, because opening starts the
        // download.
        m_service.setFile(QByteArray("/files/") + id.toUtf8(), bytes);
        ClassroomWindow *window = openReplay(id);
        // A visible mask is taken as the sign that the file has been downloaded and read. If it
        // does not show within 10 s, the state of the window and the requests made are logged and
        // null is returned, so callers have to check the result.
        if (!window || !QTest::qWaitFor([&] { return window->replayMask() && window->replayMask()->isVisible(); }, 10000)) {
            qWarning() << "not playing: reader" << (window && window->replayReader()) << "fail panel"
                       << (window && window->replayDownloadFailPanel()) << "file requests"
                       << m_service.requests(QByteArray("/files/") + id.toUtf8()).size() << "all"
                       << m_service.requests().size();
            for (const TestService::Request &r : m_service.requests())
                qWarning() << r.method << r.path;
            return nullptr;
        }
        return window;
    }

    // The service's timing push for a course, as the push channel brings it; back once the
    // program has told it to its listeners.
    bool pushCounter(const QString &courseId, qint64 serverTime, qint64 endTime, qint64 courseTime = 0,
                     qint64 realTime = 0)
    {
        // The time left in the class is the end time minus the server time, so 1000 and 1300 mean
        // 300 s.
        const QJsonObject body{{"course_id", courseId}, {"server_time", serverTime}, {"course_end_time", endTime},
                               {"course_time", courseTime}, {"course_real_time", realTime}};
        return ProgramPush::send(m_push, 163, body, &PWebSocketManager::sigPushCounterDataChanged);
    }

    Classroom m_room;
    // A reference into m_room, so m_room has to be declared before it: members are initialized in
    // the order of their declaration.
    TestService &m_service = m_room.service();
    QTemporaryDir m_folder; // recordings made by the tests
    PushTestServer m_push;

private slots:
    void initTestCase()
    {
        QVERIFY(m_room.start());
        // Pushes reach the classroom through the program's own push channel.
        QVERIFY(ProgramPush::connect(m_push));
    }

    void init()
    {
        m_room.begin(kLocal, QStringLiteral("viewer"));
        // The id 77 is what the window learns from its first report; positionsAndReports() then
        // expects it in the later ones.
        m_service.setReply("/course/replay/report", ok({{"replay_id", 77}, {"replay_progress", 0}}));
    }

    void cleanup()
    {
        // Message boxes that are windows of their own are not children of the classroom window and
        // would outlive it. deleteLater() only schedules their deletion.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<CustomMsgBox *>(w))
                box->deleteLater();
        }
        m_room.end();
        PDownloadManager::getInstance()->uninitialize();
        // Runs the deletions scheduled above and while the room was ended now, so that no leftover
        // widget reaches the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A class recorded through the hub plays back in a replay window that rebuilds it.
    void recordedClassEndToEnd()
    {
        const quint32 room = 7301;
        RoomPuppet teacher(room, kTeacher, 9, QStringLiteral("teacher"));
        QVERIFY(teacher.join());
        // The recording starts once the teacher is in the room and before anything is drawn, so
        // the board, all 40 strokes and the chat fall into it.
        QVERIFY(zedur::start_room_recording(room));
        QCOMPARE(teacher.kvSet(RoomKey::coursewareMetaKey(kBoard), metaJson(kBoard)), 0);
        for (int j = 0; j < 40; ++j)
            QCOMPARE(teacher.sendGraph(1, stroke(j)), 0);
        QCOMPARE(teacher.sendChat(0, 1, QJsonDocument(QJsonObject{{"ver", 1}, {"type", 1}, {"to_uid", 0},
                                                                   {"data", QJsonObject{{"uid", int(kTeacher)},
                                                                                        {"msg", "hello"}}}})
                                             .toJson(QJsonDocument::Compact),
                                   0),
                 0);
        // What the puppet has sent must have gone through before the recording is stopped, or its
        // end could be missing from the file.
        QVERIFY(teacher.settle());
        const QString recorded = m_folder.filePath(QStringLiteral("class.rec"));
        QVERIFY(zedur::stop_room_recording(room, QFile::encodeName(recorded).toStdString()));
        QFile file(recorded);
        QVERIFY(file.open(QIODevice::ReadOnly));

        ClassroomWindow *window = openPlaying(QStringLiteral("rec-1"), file.readAll());
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        QVERIFY(canvas);
        QTRY_VERIFY_WITH_TIMEOUT(canvas->GetCourseware(kBoard), 10000);
        // Each recorded stroke is one line of the teacher's unit, so the 40 sent above must come
        // back as 40.
        QTRY_COMPARE_WITH_TIMEOUT(strokesOn(canvas), 40, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(window->replayFinished(), 10000);
        QCOMPARE(window->replayMask()->State(), MMMaskLayer::Ended);
        // After a good download the panel is gone altogether and the fail panel has never been
        // made, hence null pointers and not just hidden widgets.
        QVERIFY(!window->replayDownloadPanel());
        QVERIFY(!window->replayDownloadFailPanel());
        QVERIFY(window->waterMark());
        // The downloaded copy stays on disk after playback, in contrast to an unreadable one.
        QVERIFY(QFileInfo::exists(ClassroomWindow::replayFilePath(QStringLiteral("rec-1"))));
        // The opening of a replay is reported once. The report travels on its own, so it is waited
        // for.
        QTRY_COMPARE(events(m_service, 10051), 1);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        screenshot(window, QStringLiteral("replay-ended"));

        // Back to the start: the board is built again from the state at 0, then played again.
        GuiSpy answers(ZoneFrameWrapper::instance(), &ZoneFrameWrapper::signal_on_rep_seek_notify);
        dragSliderTo(window, 0);
        // Checked without running the event loop in between: the window goes into the loading
        // state during the drag itself, before the reader has answered.
        QCOMPARE(window->replayMask()->State(), MMMaskLayer::Loading);
        QVERIFY(!window->replayMask()->ControlsEnabled());
        // Taken without settling, as processing events could let the seek finish and the loading
        // state pass.
        screenshot(window, QStringLiteral("replay-loading"), false);
        // The answer to the seek comes first, then the window ends its seeking state, then the
        // strokes are played again. The waits follow that order, so a failure shows which stage
        // got stuck.
        QTRY_COMPARE(answers.size(), 1);
        QTRY_VERIFY(!window->replaySeeking());
        QTRY_VERIFY_WITH_TIMEOUT(canvas->GetCourseware(kBoard), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(strokesOn(canvas), 40, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(window->replayFinished(), 10000);
    }

    // A playing replay's window resized: the board scales with the canvas, its strokes keep
    // their shape and their place on the page.
    void resizedWindowScalesTheStrokes()
    {
        ClassroomWindow *window = openPlaying(QStringLiteral("long-resized"), longRecording());
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        QTRY_COMPARE_WITH_TIMEOUT(strokesOn(canvas), 10, 10000);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The view is kept over all the resizes below, so the board has to be scaled in place; a
        // board built anew would leave this pointer dangling.
        BoardView *view = canvas->GetCourseware(kBoard)->GetBoardView();
        QTRY_COMPARE(view->size(), canvas->size());
        // Every size is compared with this first picture and not with the size before it, so small
        // rounding errors cannot add up unnoticed.
        const QRectF first = strokeOn(canvas)->sceneBoundingRect();
        const int firstWidth = canvas->width();
        for (const QSize &size : {QSize(960, 1080), QSize(1600, 900), QSize(700, 700)}) {
            const int before = canvas->width();
            window->resize(size);
            // The board follows the canvas a little later, so both have to be waited for. Each
            // size in the list must change the canvas width, or this wait runs out.
            QTRY_VERIFY(canvas->width() != before && view->size() == canvas->size());
            const qreal scale = qreal(canvas->width()) / firstWidth;
            // Position and size scale by the same factor. With a canvas going from 1000 to 500
            // wide, strokes at (200, 500) of 400 x 150 are expected at (100, 250) with 200 x 75.
            const QRectF expected(first.topLeft() * scale, first.size() * scale);
            const QRectF drawn = strokeOn(canvas)->sceneBoundingRect();
            // The largest distance between matching edges of the two rectangles, so a shift and a
            // wrong size are both caught by one number.
            const auto apart = [](const QRectF &a, const QRectF &b) {
                return qMax(qMax(qAbs(a.left() - b.left()), qAbs(a.top() - b.top())),
                            qMax(qAbs(a.right() - b.right()), qAbs(a.bottom() - b.bottom())));
            };
            QVERIFY2(apart(drawn, expected) <= 2,
                     qPrintable(QStringLiteral("%1 x %2: the strokes at (%3, %4) %5 x %6, expected (%7, %8) %9 x %10")
                                    .arg(size.width()).arg(size.height()).arg(drawn.x()).arg(drawn.y())
                                    .arg(drawn.width()).arg(drawn.height()).arg(expected.x()).arg(expected.y())
                                    .arg(expected.width()).arg(expected.height())));
            // On the screen too: the teacher's red fills that area.
            QCoreApplication::processEvents();
            const QImage frame = view->grab().toImage();
            // The search area is 6 pixels wider on each side, so that ink slightly outside the
            // expected place is still measured.
            const QRect area = view->mapFromScene(expected).boundingRect().adjusted(-6, -6, 6, 6);
            const QRect ink = PixelCheck::boundsNear(frame, area, castToColor(BoardColor(1)), 60);
            // Allows 8 pixels less than expected for antialiased edges and rounding. The scene
            // check above is stricter; this one shows that the strokes are really painted and not
            // merely placed.
            QVERIFY2(ink.width() >= expected.width() - 8 && ink.height() >= expected.height() - 8,
                     qPrintable(QStringLiteral("%1 x %2: red ink %3 x %4 at (%5, %6), expected %7 x %8")
                                    .arg(size.width()).arg(size.height()).arg(ink.width()).arg(ink.height())
                                    .arg(ink.x()).arg(ink.y()).arg(expected.width()).arg(expected.height())));
        }
    }

    void playPauseAndKeys()
    {
        // Ten minutes of recording, so the replay cannot reach its end while the controls are
        // tried.
        ClassroomWindow *window = openPlaying(QStringLiteral("long-1"), longRecording());
        QVERIFY(window);
        MultiSdk::IReplayReader *reader = window->replayReader();
        QVERIFY(reader);
        QTRY_COMPARE(reader->state(), int(MultiSdk::IReplayReader::state_playing));
        QTRY_VERIFY_WITH_TIMEOUT(window->GetCanvasView()->GetCourseware(kBoard), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(strokesOn(window->GetCanvasView()), 10, 10000);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        screenshot(window, QStringLiteral("replay-playing"));

        QTest::keyRelease(window, Qt::Key_Space);
        // Read straight after the key event: the reader and the mask change state during the
        // event, with no wait in between.
        QCOMPARE(reader->state(), int(MultiSdk::IReplayReader::state_paused));
        QCOMPARE(window->replayMask()->State(), MMMaskLayer::Paused);
        screenshot(window, QStringLiteral("replay-paused"));
        // A held space bar repeats: no toggle.
        QKeyEvent repeated(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QCoreApplication::sendEvent(window, &repeated);
        QCOMPARE(reader->state(), int(MultiSdk::IReplayReader::state_paused));
        // The resume takes the course's speed.
        PCourseManager::getInstance()->setCurrentReplaySpeed(2.0f);
        MMMaskLayer *mask = window->replayMask();
        // The pointer moving over the picture brings the control bar back.
        QMouseEvent moved(QEvent::MouseMove, QPointF(mask->rect().center()), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(mask, &moved);
        QVERIFY(click(mask->toolbar()->findChild<QPushButton *>(QStringLiteral("MMToolbarPlayBtn"))));
        QCOMPARE(reader->state(), int(MultiSdk::IReplayReader::state_playing));
        QCOMPARE(mask->State(), MMMaskLayer::Playing);
        QVERIFY(click(mask->toolbar()->findChild<QPushButton *>(QStringLiteral("MMToolbarSpeedBtn"))));
        QVERIFY(mask->speedWidget() && mask->speedWidget()->isVisible());
        PUISpeedButton *speed = nullptr;
        for (PUISpeedButton *button : mask->speedWidget()->findChildren<PUISpeedButton *>()) {
            // The button is found by its label, so the test does not depend on the order of the
            // speeds.
            if (button->speedText() == QLatin1String("1.5"))
                speed = button;
        }
        QVERIFY(click(speed));
        // The choice replaces the 2.0 stored before the resume and closes the list of speeds.
        QCOMPARE(PCourseManager::getInstance()->getCurrentReplaySpeed(), 1.5f);
        QVERIFY(!mask->speedWidget()->isVisible());
    }

    void readingDurationAndKeyTime_data()
    {
        QTest::addColumn<int>("times");
        QTest::addColumn<qint64>("courseTime");
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("keyTime");
        // The key time is the scheduled start minus the recording's start, in seconds: 1700000100
        // - 1700000000 = 100. It is -1 when it lies outside the recording: 700 is past the 600 s,
        // -1000 is before the start, and with a length of 0 even 100 is past the end.
        QTest::newRow("inside") << 600000 << qint64(1700000100) << 600 << 100;
        QTest::newRow("after the end") << 600000 << qint64(1700000700) << 600 << -1;
        QTest::newRow("before the start") << 600000 << qint64(1699999000) << 600 << -1;
        QTest::newRow("no length") << 0 << qint64(1700000100) << 0 << -1;
    }

    // The reader reads the downloaded file piece by piece: the window shows how far it came, then
    // the recording's length and where the scheduled start lies in it.
    void readingDurationAndKeyTime()
    {
        QFETCH(int, times);
        QFETCH(qint64, courseTime);
        QFETCH(int, duration);
        QFETCH(int, keyTime);
        // Long enough that the reader's first piece is 537 per mille of it.
        zedur::ReplayTimeline t = longTimeline(quint32(times));
        // The size decides the first progress notice. 537 fits a first piece of 65536 bytes: 65536
        // * 1000 / 121900 is 537.6, cut to 537. Another size would change the values expected
        // below.
        const int wanted = 121900;
        const int bare = zedur::encodeReplay(t).size();
        QVERIFY(bare < wanted);
        // The padding goes behind the board's JSON text, where spaces are allowed, so the
        // recording still holds the same board. The check of the final size makes sure that each
        // space added exactly one byte.
        t.values.front().second.append(QByteArray(wanted - bare, ' '));
        const QByteArray bytes = zedur::encodeReplay(t);
        QCOMPARE(bytes.size(), wanted);
        // Every row gets an id of its own, for instance k-after-the-end, with the spaces replaced
        // because the id becomes part of the URL path.
        const QString id = QStringLiteral("k-%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
        const QByteArray path = QByteArray("/files/") + id.toUtf8();
        // The first download fails; the window is there, waiting for the user's reload.
        m_service.setReply(path, TestService::Reply::json("", 404));
        ClassroomWindow *window = openReplay(id, courseTime);
        QVERIFY(window);
        // Waiting for the fail panel leaves the window standing with nothing being read, which
        // gives the test time to connect before the first notice.
        QTRY_VERIFY_WITH_TIMEOUT(window->replayDownloadFailPanel() && window->replayDownloadFailPanel()->isVisible(),
                                 10000);

        // What the window shows at each notice, looked at right after the window took it.
        QList<uint> reading;
        QList<int> shown;
        bool read = false, panelGone = false, maskShown = false;
        // -2 is neither a slider maximum nor a key time, which may be -1, so a value that was
        // never filled in cannot pass for a result.
        int maximum = -2, key = -2;
        // Owner of the two connections below. Their lambdas hold references to the locals above,
        // and since the watcher is declared after those locals it is destroyed first and takes the
        // connections with it.
        QObject watcher;
        ZoneFrameWrapper *room = ZoneFrameWrapper::instance();
        // Qt calls slots in the order in which they were connected. The window exists already, so
        // its own handling runs ahead of this lambda, which then sees the updated panel.
        connect(room, &ZoneFrameWrapper::signal_on_rep_reading, &watcher, [&](uint process) {
            reading << process;
            ReplayDownloadPanel *panel = window->replayDownloadPanel();
            // -1 stands for a panel that is missing or hidden, so a notice without a visible
            // progress bar shows up in the list.
            shown << (panel && panel->isVisible() ? panel->findChild<QProgressBar *>()->value() : -1);
        });
        connect(room, &ZoneFrameWrapper::signal_on_rep_read_notify, &watcher, [&] {
            // At this notice the window must already have swapped the download panel for the mask.
            // The values are taken here, not later, to pin down that moment.
            read = true;
            panelGone = !window->replayDownloadPanel();
            maskShown = window->replayMask()->isVisible();
            maximum = window->replayMask()->toolbar()->findChild<QSlider *>()->maximum();
            key = window->replayMask()->toolbar()->keyTime();
        });
        // Replaces the 404 before the click, so the reload finds the file.
        m_service.setFile(path, bytes);
        auto *reload = window->replayDownloadFailPanel()->findChild<QPushButton *>(QStringLiteral("CommonBtn1"));
        QVERIFY(reload);
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_VERIFY(read);
        QCOMPARE(reading, (QList<uint>{0, 537, 1000}));
        // The notices are per mille and the bar shows per cent, cut to whole numbers: 537 becomes
        // 53.
        QCOMPARE(shown, (QList<int>{0, 53, 100}));
        QVERIFY(panelGone);
        QVERIFY(maskShown);
        QCOMPARE(maximum, duration);
        QCOMPARE(key, keyTime);
    }

    void positionsAndReports()
    {
        // A position saved by an earlier replay of the course.
        {
            // The inner block closes this record store before the window opens its own. The
            // position is in seconds.
            ReplayRecord record;
            QVERIFY(record.Init());
            QVERIFY(record.SaveRecord({QStringLiteral("pos-1"), 120}));
        }
        // Made before the window opens, since the saved position makes the window seek on its own;
        // that answer is the first of the four counted in this test.
        GuiSpy answers(ZoneFrameWrapper::instance(), &ZoneFrameWrapper::signal_on_rep_seek_notify);
        ClassroomWindow *window = openPlaying(QStringLiteral("pos-1"), longRecording());
        QVERIFY(window);
        QTRY_COMPARE(answers.size(), 1);
        QTRY_VERIFY(!window->replaySeeking());
        // The reader still runs on real time here, so the position may already be past 120. Exact
        // values are compared only after the clock is held.
        QTRY_VERIFY(window->replayPosition() >= 120);
        QCOMPARE(window->replayMask()->State(), MMMaskLayer::Playing);
        // The first report: the saved position and no replay id yet.
        QTRY_COMPARE(courseReports(m_service, QStringLiteral("pos-1")).size(), 1);
        // The report tells the service where the replay starts from. Its replay id is 0 because
        // the service hands one out only in the answer to this report.
        QJsonObject first = courseReports(m_service, QStringLiteral("pos-1")).first();
        QCOMPARE(first.value("replay_progress").toInt(), 120);
        QCOMPARE(first.value("replay_id").toInt(), 0);
        QCOMPARE(first.value("course_id").toString(), QStringLiteral("pos-1"));
        // The later reports have to carry this id, so it must have arrived before the test goes
        // on.
        QTRY_COMPARE(window->replayId(), 77);

        // From here the reader's clock is the test's.
        QVERIFY(zedur::hold_replay_clock(frame(), true));
        // Plays the held reader on by that many milliseconds. The callbacks have to be drained
        // before the event loop runs, as it is the event loop that brings the new position to the
        // window; false means that the clock or the drain failed.
        const auto playFor = [this](quint32 ms) {
            if (!zedur::advance_replay_clock(frame(), ms) || !zedur::drain_callbacks(frame()))
                return false;
            QCoreApplication::processEvents();
            return true;
        };
        const auto reported = [this] { return courseReports(m_service, QStringLiteral("pos-1")); };
        // The later counts are relative to this one, so they do not depend on how many reports the
        // opening made.
        const int reports = reported().size();

        // A position the reader reached is on its way when the user seeks: during the seek it is
        // neither taken nor reported, and a second slider move sends nothing.
        QVERIFY(zedur::advance_replay_clock(frame(), 5000));
        // Unlike playFor(), this leaves the event loop alone, so the new position is still queued
        // when the slider is dragged.
        QVERIFY(zedur::drain_callbacks(frame()));
        // With the last report 301 s back, the next position the window accepts is reported. If it
        // took the stale one, that would be the value in the report instead of 30.
        window->setReplayReportTime(QDateTime::currentDateTime().addSecs(-301));
        dragSliderTo(window, 30);
        QVERIFY(window->replaySeeking());
        dragSliderTo(window, 40);
        QCOMPARE(window->replayMask()->State(), MMMaskLayer::Loading);
        QTRY_COMPARE(answers.size(), 2);
        // The seek ends at 30, the first target; the drag to 40 made while it was running has been
        // ignored.
        QTRY_COMPARE(window->replayPosition(), 30);
        QVERIFY(!window->replaySeeking());
        QTRY_COMPARE(reported().size(), reports + 1);
        QCOMPARE(reported().last().value("replay_progress").toInt(), 30);
        // A second on, the reader still plays from 30 s: no seek to 40 went out.
        QVERIFY(playFor(1000));
        // 30 plus the one second played. A seek to 40 sent after all would give 41.
        QCOMPARE(window->replayPosition(), 31);
        QCOMPARE(answers.size(), 2);

        // A refused seek gives the controls back and the replay plays on; the next seek goes out.
        QVERIFY(zedur::refuse_next_seek(frame(), 1));
        dragSliderTo(window, 50);
        QVERIFY(window->replaySeeking());
        QTRY_COMPARE(answers.size(), 3);
        // The first argument of the answer is the result, here the 1 the refusal was set up with.
        QCOMPARE(answers.last().value(0).toUInt(), 1u);
        QVERIFY(!window->replaySeeking());
        QVERIFY(window->replayMask()->ControlsEnabled());
        QCOMPARE(window->replayMask()->State(), MMMaskLayer::Playing);
        QVERIFY(playFor(1000));
        // Goes on from 31, the position before the refused seek, and not from 50.
        QCOMPARE(window->replayPosition(), 32);
        dragSliderTo(window, 60);
        QVERIFY(window->replaySeeking());
        QTRY_COMPARE(answers.size(), 4);
        QTRY_COMPARE(window->replayPosition(), 60);
        QVERIFY(!window->replaySeeking());

        // Reports: at most one every 300 s of the report clock.
        QVERIFY(playFor(10000));
        QCOMPARE(window->replayPosition(), 70);
        QVERIFY(playFor(1000));
        // Eleven seconds of playing have brought no further report, since the last one was made
        // only moments ago.
        QCOMPARE(reported().size(), reports + 1);
        // Makes a report due again. The next second brings the position to 72 and reports it; the
        // second after it reaches 73 without a report, because the interval has just started anew.
        window->setReplayReportTime(QDateTime::currentDateTime().addSecs(-301));
        QVERIFY(playFor(1000));
        QVERIFY(playFor(1000));
        QTRY_COMPARE(reported().size(), reports + 2);
        QJsonObject later = reported().last();
        QCOMPARE(later.value("replay_id").toInt(), 77);
        QCOMPARE(later.value("replay_progress").toInt(), 72);

        // Closing before the end keeps the position in seconds, and reports once more.
        QVERIFY(playFor(8999));
        // 73 s plus 8.999 s are 81.999 s: the position is cut to whole seconds, not rounded.
        QCOMPARE(window->replayPosition(), 81);
        window->close();
        // This report comes although the 300 s are not over, so closing does not wait for the
        // interval.
        QTRY_COMPARE(reported().size(), reports + 3);
        QCOMPARE(reported().last().value("replay_progress").toInt(), 81);
        // Lets the closed window be deleted before the record is read, so that whatever it still
        // saves on its way out is there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ReplayRecord record;
        QVERIFY(record.Init());
        QHash<QString, ReplayRecord::Record> saved;
        QVERIFY(record.GetRecords(saved));
        QCOMPARE(saved.value(QStringLiteral("pos-1")).pos, 81);
    }

    void closedAfterTheEndForgetsThePosition()
    {
        {
            ReplayRecord record;
            QVERIFY(record.Init());
            // The saved 3 s lie past the end of the 2 s recording, so the window has to cope with
            // a position it cannot reach and still come to the end.
            QVERIFY(record.SaveRecord({QStringLiteral("end-1"), 3}));
        }
        ClassroomWindow *window = openPlaying(QStringLiteral("end-1"), longRecording(2000));
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(window->replayFinished(), 10000);
        closeOpenWindow();
        ReplayRecord record;
        QVERIFY(record.Init());
        QHash<QString, ReplayRecord::Record> saved;
        QVERIFY(record.GetRecords(saved));
        // The entry must be gone, not merely set to 0: a replay watched to its end starts from the
        // beginning next time.
        QVERIFY(!saved.contains(QStringLiteral("end-1")));
    }

    // The panel says what went wrong: a file the service does not have is not a network fault.
    void failedDownloadAndReload_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("tip");
        QTest::newRow("missing file") << 404 << QStringLiteral("IDS_REPLAY_FILE_MISSING");
        QTest::newRow("service fault") << 503 << QStringLiteral("IDS_CHECK_NETWORK_TIP");
    }

    void failedDownloadAndReload()
    {
        QFETCH(int, status);
        QFETCH(QString, tip);
        m_service.setReply("/files/dl-1", TestService::Reply::json("", status));
        ClassroomWindow *window = openReplay(QStringLiteral("dl-1"));
        QVERIFY(window);
        // The panel is there as soon as the window is, before the first answer from the service.
        QVERIFY(window->replayDownloadPanel());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        screenshot(window, QStringLiteral("download-panel"));
        QTRY_VERIFY_WITH_TIMEOUT(window->replayDownloadFailPanel() && window->replayDownloadFailPanel()->isVisible(),
                                 10000);
        // Hidden but not deleted, since the reload shows the same panel again. It is removed only
        // after a successful read, as readingDurationAndKeyTime() checks.
        QVERIFY(!window->replayDownloadPanel()->isVisible());
        screenshot(window, QStringLiteral("download-fail-panel-%1").arg(status));
        auto *tip2 = window->replayDownloadFailPanel()->findChild<QLabel *>(QStringLiteral("ReplayDownloadFailPanelTip2"));
        QVERIFY(tip2);
        QCOMPARE(tip2->text(), Locale::GetInstance().GetStringFromID(tip));
        // At least one request and not exactly one, so the test leaves room for repeated attempts.
        QCOMPARE(m_service.requests("/files/dl-1").size() >= 1, true);

        // Another download's end changes nothing, even when it brings a good recording.
        m_service.setFile("/files/other-1", longRecording());
        // The other file is a valid recording, so a window that took any finished download for its
        // own would now create a reader and drop the fail panel.
        QVERIFY(downloadOtherFile(m_service.httpsUrl() + "files/other-1", m_folder.filePath("x")));
        QVERIFY(window->replayDownloadFailPanel()->isVisible());
        QVERIFY(!window->replayReader());

        // Reload: the file is there now.
        const int asked = m_service.requests("/files/dl-1").size();
        m_service.setFile("/files/dl-1", longRecording());
        auto *reload = window->replayDownloadFailPanel()->findChild<QPushButton *>(QStringLiteral("CommonBtn1"));
        QVERIFY(reload);
        QTest::mouseClick(reload, Qt::LeftButton);
        // The panels change places during the click itself, before anything has been downloaded.
        QVERIFY(!window->replayDownloadFailPanel()->isVisible());
        QVERIFY(window->replayDownloadPanel()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(window->replayReader(), 10000);
        // The reload has to ask the service again; the count was taken before the click because
        // the failed attempts are in it too.
        QVERIFY(m_service.requests("/files/dl-1").size() > asked);
        QTRY_VERIFY_WITH_TIMEOUT(window->replayMask()->isVisible(), 10000);
    }

    void unreadableFileClosesOnOk()
    {
        m_service.setFile("/files/bad-1", QByteArray("not a recording"));
        // A QPointer, because the OK at the end closes the window and may delete it.
        QPointer<ClassroomWindow> window = openReplay(QStringLiteral("bad-1"));
        QVERIFY(window);
        // The download itself succeeds here; it is the reading that fails, and this ends in a
        // message box and not in the fail panel.
        QTRY_VERIFY_WITH_TIMEOUT(visibleBox(window), 10000);
        CustomMsgBox *box = visibleBox(window);
        QCOMPARE(box->contentLabel()->text(), ids("IDS_ENTER_CLASSROOM_FAILED"));
        QVERIFY(!window->replayReader());
        // The unreadable copy is not kept, so the next entry downloads it again.
        QVERIFY(!QFileInfo::exists(ClassroomWindow::replayFilePath(QStringLiteral("bad-1"))));
        QTest::mouseClick(box->okButton(), Qt::LeftButton);
        QTRY_VERIFY(!ClassroomWindow::currentWindow());
    }

    void courseIdStaysInTheReplaysFolder()
    {
        const QString folder = PPathManager::getInstance()->joinReplaysPath(QStringLiteral("x"));
        // Slashes and dots are dropped from the id, so "../x" leaves "x" and the file stays inside
        // the folder.
        QCOMPARE(ClassroomWindow::replayFilePath(QStringLiteral("../x")), folder + QStringLiteral(".rec"));
        // Spaces and backslashes go as well, which leaves "abcd" of this id.
        QCOMPARE(ClassroomWindow::replayFilePath(QStringLiteral("a/../../b c\\d")),
                 PPathManager::getInstance()->joinReplaysPath(QStringLiteral("abcd.rec")));
        // Nothing is left of this id, and the result is an empty path rather than a file named
        // just ".rec".
        QVERIFY(ClassroomWindow::replayFilePath(QStringLiteral("../..")).isEmpty());
        // A file beside the replays folder with the name the id points at is left alone.
        const QString outside = QFileInfo(folder).dir().filePath(QStringLiteral("../x.rec"));
        {
            QFile f(outside);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep");
        }
        // A path with ".." may be asked for as it stands or in a resolved form. The recording is
        // served under each of these paths, so the download can succeed whichever is used.
        m_service.setFile("/files/../x", longRecording());
        m_service.setFile("/files/x", longRecording());
        m_service.setFile("/x", longRecording());
        ClassroomWindow *window = openReplay(QStringLiteral("../x"));
        QVERIFY(window);
        // Either outcome will do: by then the window has finished with the file it chose, and only
        // the one outside the folder matters.
        QTRY_VERIFY_WITH_TIMEOUT(window->replayReader() || window->replayDownloadFailPanel(), 10000);
        QVERIFY(QFile::exists(outside));
        QFile kept(outside);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep"));
    }

    void noticesInAReplay()
    {
        ClassroomWindow *window = openPlaying(QStringLiteral("n-1"), longRecording());
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Toasts: 20 px below the top of the canvas area.
        window->showToastWidget(QStringLiteral("hello"), 3000);
        ToastWidget *toast = nullptr;
        for (ToastWidget *t : window->findChildren<ToastWidget *>()) {
            if (t->text() == QStringLiteral("hello"))
                toast = t;
        }
        QVERIFY(toast);
        // Measured in the window's coordinates, hence the mapping of the canvas area's top left
        // corner.
        QCOMPARE(toast->y(), window->canvasBGView()->mapTo(window, QPoint()).y() + 20);
        // Rotation error 4 carries the stage count.
        QCOMPARE(PStageManager::getInstance()->getStageCount(), 6);
        // The course was configured with a stage count of 7 and the stage manager reports 6; the
        // text has to name the latter.
        window->onRotateErrorHappend(4);
        bool six = false;
        for (ToastWidget *t : window->findChildren<ToastWidget *>())
            six = six || t->text() == ids("IDS_LOCKED_MAX_ROTATE_STATE_TOOLTIP").arg(6);
        QVERIFY(six);
        const int toasts = window->findChildren<ToastWidget *>().size();
        // An error number the window has no text for adds no toast, so the number of toasts stays
        // as it was.
        window->onRotateErrorHappend(9);
        QCOMPARE(window->findChildren<ToastWidget *>().size(), toasts);

        // A forced logout in a replay files no class step and closes on OK.
        QPointer<ClassroomWindow> guard(window);
        m_push.sendFrame(150, "{}");
        // The push arrives over the socket, so the box appears only after some turns of the event
        // loop.
        QTRY_VERIFY(visibleBox(window));
        CustomMsgBox *box = visibleBox(window);
        QCOMPARE(box->contentLabel()->text(), ids("IDS_FORCE_LOGOUT_CLASSROOM"));
        QTest::mouseClick(box->okButton(), Qt::LeftButton);
        QTRY_VERIFY(!ClassroomWindow::currentWindow());
        // The next replay's opening report leaves after the OK: once it is in, a step would be too.
        QVERIFY(openPlaying(QStringLiteral("n-2"), longRecording()));
        // Looks for the opening event of n-2 by its course id, because n-1 has sent the same event
        // before.
        const auto nextOpened = [this] {
            for (const QJsonObject &b : bodies(m_service, "/event/report")) {
                if (b.value(QStringLiteral("event_id")).toInt() == 10051
                    && b.value(QStringLiteral("course_id")).toString() == QLatin1String("n-2"))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY(nextOpened());
        // Counted over all courses, so a step filed under either replay would be noticed.
        QCOMPARE(events(m_service, 10058), 0);
    }

    void classOverPushes()
    {
        ClassroomWindow *window = openPlaying(QStringLiteral("p-1"), longRecording());
        QVERIFY(window);
        // The user becomes the teacher of the class only after the replay is open; the check below
        // makes sure that this took effect before the first push.
        joinAs(9, kLocal);
        QVERIFY(PUserManager::getInstance()->isLocalTeacher());
        const QString course = QStringLiteral("p-1");
        // The class ends at this very second: with 0 s left no notice is made.
        QVERIFY(pushCounter(course, 1000, 1000));
        QVERIFY(!window->classTimeWidget());
        QVERIFY(pushCounter(course, 1000, 1300));
        QPointer<ClassOverNotificationWidget> notice = window->classTimeWidget();
        QVERIFY(notice);
        QCOMPARE(notice->remainingSeconds(), 300);
        // A second push updates the notice that is already there: 1300 - 1030 leaves 270 s, with
        // no second widget.
        QVERIFY(pushCounter(course, 1030, 1300));
        QCOMPARE(window->classTimeWidget(), notice.data());
        QCOMPARE(notice->remainingSeconds(), 270);
        QCOMPARE(window->findChildren<ClassOverNotificationWidget *>().size(), 1);
        // Another course's push changes nothing.
        QVERIFY(pushCounter(QStringLiteral("other"), 1030, 5000));
        QCOMPARE(notice->remainingSeconds(), 270);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The notice fades in; waiting for the effect to end keeps a half-transparent badge out of
        // the picture.
        QTRY_VERIFY(!notice->fadeEffect());
        screenshot(window, QStringLiteral("class-over-notice"));
    }

    void classOverNotice()
    {
        ClassroomWindow *window = openPlaying(QStringLiteral("c-1"), longRecording());
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QPointer<ClassOverNotificationWidget> one = new ClassOverNotificationWidget(1, window);
        QVERIFY(one->countdownTimer()->isActive());
        QCOMPARE(one->countdownTimer()->interval(), 1000);
        // With the timer stopped, the test's own calls of onTimeout() are the only ticks, so the
        // remaining time is exact.
        one->countdownTimer()->stop();
        // This tick uses up the last second and the notice schedules its own deletion, which runs
        // with the posted events on the next line.
        one->onTimeout();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(one.isNull());

        auto *notice = new ClassOverNotificationWidget(3725, window);
        notice->countdownTimer()->stop();
        // 3725 s are 1 h 2 min 5 s. The text takes the minutes within the hour and the seconds, so
        // 2 and 5, without the hour.
        QCOMPARE(notice->text(), ids("IDS_CLASS_ALMOST_OVER").arg(2).arg(5));
        QCOMPARE(notice->pos(), QPoint(window->width() - 210 - 60,
                                       window->titleBarSize().height() + window->peerViewListSize().height() + 10));
        QVERIFY(notice->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(notice->fadeEffect());
        notice->show();
        QTRY_VERIFY(!notice->fadeEffect());
        notice->hide();
        // The fade belongs to the first showing alone. Shown again, the notice is there at once,
        // but it keeps a graphics effect.
        notice->show();
        QVERIFY(!notice->fadeEffect());
        QVERIFY(notice->graphicsEffect());
        // A click on the badge reaches what lies under it.
        const QPoint centre = notice->geometry().center();
        // childAt() passes over widgets that are transparent for mouse events, so it finds what
        // lies below the notice at its centre.
        QWidget *under = window->childAt(centre);
        QVERIFY(under);
        QVERIFY(under != notice && !notice->isAncestorOf(under));
        notice->onTimeout();
        // One tick from 3725 to 3724 s, so the seconds go from 5 to 4.
        QVERIFY(notice->text() == ids("IDS_CLASS_ALMOST_OVER").arg(2).arg(4));
        window->EnterFullScreen();
        // The distance to the right edge grows from 60 to 80 in full screen, and the notice that
        // is already there has to move, not just one made later.
        QCOMPARE(notice->x(), window->width() - 210 - 80);
    }
};

QTEST_MAIN(TestClassroomReplay)
#include "tst_classroomreplay.moc"
