// What reaches the classroom's canvas from other threads: pen input from the pen service's thread
// (the test kit's scripted pens) and the pictures of a shared screen from the room's thread, in a
// classroom the launcher opened, with puppets of the room stand-in in the class.
#include "answersheetview.h"
#include "canvasview.h"
#include "classroomfixture.h"
#include "classroomwindow.h"
#include "klocale.h"
#include "maintoolbarview.h"
#include "pcoursemanager.h"
#include "penevent.h"
#include "roomkeys.h"
#include "roompuppet.h"
#include "scriptedpenstreamsource.h"
#include "screenshareview.h"
#include "spcdpenengine.h"
#include "synctypeconvert.h"
#include "toastwidget.h"
#include "videodisplayopenglwidget.h"
#include "videodisplayopenglwidgetimpl.h"
#include "zoneframefeed.h"
#include "zoneframewrapper.h"

#include <QDir>
#include <QPointer>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace KX;
using namespace classroomfixture;
using PenStep = Platform::ScriptedPenStreamSource::Step;

namespace {
const quint32 kLocal = 100;
const quint32 kTeacher = 400;
const quint32 kAssistant = 420;
const quint32 kStudent = 430;
quint32 s_room = 7400;

void screenshot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QCoreApplication::processEvents();
    QVERIFY(widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
}

QByteArray json(const BaseCmd &cmd) { return ConvertSyncCmdToJson(&cmd); }

// A test pattern: vertical bars in the luma, flat chroma.
struct Picture
{
    std::vector<uint8_t> y, u, v;
    MultiSdk::VideoFrame frame;
    Picture(int w, int h) : y(size_t(w * h)), u(size_t(w * h / 4), 100), v(size_t(w * h / 4), 160)
    {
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

class PenCounter : public QObject
{
public:
    QList<int> kinds;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == PenEvent::PenEventType)
            kinds << static_cast<PenEvent *>(event)->kind();
        return false;
    }
};
} // namespace

class TestCanvasThreads : public QObject
{
    Q_OBJECT
private:
    MultiSdk::IZoneFrame *frame() const { return ZoneFrameWrapper::instance()->GetZoneFrame(); }

    QStringList videoCalls() const
    {
        QStringList calls;
        for (const std::string &c : zedur::video_calls(frame()))
            calls << QString::fromStdString(c);
        return calls;
    }

    // Shown and active: pen moves reach only a canvas in the active window.
    static bool activate(ClassroomWindow *window)
    {
        return QTest::qWaitFor([window] {
            window->raise();
            window->activateWindow();
            return window->isActiveWindow();
        }, 30000);
    }

    Classroom m_room;
    std::atomic<qint64> m_now{1000};

private slots:
    void initTestCase()
    {
        // The paper-pen service of this machine is the kit's scripted one, from the first window on.
        Platform::ScriptedPenStreamSource::install();
        QVERIFY(m_room.start());
        m_room.course.id = QStringLiteral("c-threads");
        m_room.course.name = QStringLiteral("Threads");
        // The shared screen's pictures are fed by the test.
        zedur::set_screen_capture_enabled(false);
        SPCDPenEngine::getInstance().setClock([this] { return m_now.load(); });
    }

    void init()
    {
        m_room.begin(kLocal);
        // Each case its own room: what one left in the room's keys is not the next one's.
        m_room.course.room = ++s_room;
    }

    void cleanup() { m_room.end(); }

    void penInputNeedsTheRightOrTheSheet_data()
    {
        QTest::addColumn<int>("identity");
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<QList<int>>("kinds"); // what reaches the canvas, then after the sheet closed
        QTest::newRow("neither") << 6 << false << QList<int>{};
        QTest::newRow("answer sheet open") << 6 << true << QList<int>{2, 3, 4, 1};
        QTest::newRow("teacher") << 9 << false << QList<int>{2, 3, 4, 1, 2};
    }

    // The pen service's thread posts to the canvas; nothing it posts is lost or added.
    void penInputNeedsTheRightOrTheSheet()
    {
        QFETCH(int, identity);
        QFETCH(bool, sheet);
        QFETCH(QList<int>, kinds);
        m_room.course.hostUid = int(identity == 9 ? kLocal : kTeacher);
        RoomPuppet *teacher = identity == 9 ? nullptr : m_room.addPuppet(kTeacher, 9, QStringLiteral("teacher"));
        QVERIFY(identity == 9 || teacher);
        QVERIFY(m_room.addPuppet(kStudent, 6, QStringLiteral("student")));
        ClassroomWindow *window = m_room.openLive(identity);
        QVERIFY(window);
        QVERIFY(activate(window));
        CanvasView *canvas = window->GetCanvasView();
        Platform::ScriptedPenStreamSource *source = Platform::ScriptedPenStreamSource::installed();
        QVERIFY(source);
        QCOMPARE(SPCDPenEngine::getInstance().listener(), static_cast<ISPCDPenEngineListener *>(window));
        if (sheet) {
            AnswerSheetUserCmd user;
            user.id = qint32(kLocal);
            user.page = 0;
            user.nick_name = QStringLiteral("local");
            AnswerSheetBoardCmd board;
            board.boardId = 1000;
            AnswerSheetActionCmd answering;
            answering.page = 0;
            answering.action = 1;
            QCOMPARE(teacher->kvSet(RoomKey::answerSheetUserKey(0), json(user)), 0);
            QCOMPARE(teacher->kvSet(RoomKey::kAnswerSheetBoardKey, json(board)), 0);
            QCOMPARE(teacher->kvSet(RoomKey::kAnswerSheetActionKey, json(answering)), 0);
            QTRY_VERIFY(canvas->GetAnswerSheet() && canvas->GetAnswerSheet()->isAnswering());
            QVERIFY(!canvas->IsPenOperable());
        }
        PenCounter counter;
        canvas->installEventFilter(&counter);
        // Each sample a good while after the one before: the engine's thinning keeps them all.
        const auto later = [this] { return PenStep::run([this] { m_now += 100; }); };
        source->play({PenStep::down(), later(), PenStep::writing(2000, 3000), later(), PenStep::writing(2100, 3000),
                      later(), PenStep::hover(2200, 3100), later(), PenStep::hover(2300, 3100), PenStep::up()});
        // Posted on the service's thread before it is done: the GUI thread delivers them now.
        source->waitPlayed();
        QCoreApplication::sendPostedEvents(canvas, PenEvent::PenEventType);
        if (sheet) {
            QPointer<QWidget> guard(canvas->GetAnswerSheet());
            QCOMPARE(teacher->kvDelete(RoomKey::kAnswerSheetActionKey), 0);
            QTRY_VERIFY(guard.isNull());
        }
        source->play({PenStep::down()});
        source->waitPlayed();
        QCoreApplication::sendPostedEvents(canvas, PenEvent::PenEventType);
        QCOMPARE(counter.kinds, kinds);
        source->play({PenStep::up()});
        source->waitPlayed();
        canvas->removeEventFilter(&counter);
    }

    // An assistant shares the screen to the local teacher: the canvas shows picture 1 while the
    // room's thread delivers it, and lets it go safely while pictures keep arriving.
    void receivedShareShowsPictureOne()
    {
        m_room.course.hostUid = int(kLocal);
        RoomPuppet *sharer = m_room.addPuppet(kAssistant, 12, QStringLiteral("assistant"));
        QVERIFY(sharer);
        ClassroomWindow *window = m_room.openLive(9);
        QVERIFY(window);
        window->resize(1280, 760);
        QVERIFY(activate(window));
        CanvasView *canvas = window->GetCanvasView();
        QCOMPARE(sharer->frame()->request_screen_share(1), 0);
        QVERIFY(sharer->waitFor(QStringLiteral("on_vch_start_record"), ofPicture(1)));
        QCOMPARE(sharer->frame()->start_screen_capture(0, 0, 640, 360), 0);
        QTRY_VERIFY(canvas->GetScreenShareView());
        ScreenShareView *view = canvas->GetScreenShareView();
        QCOMPARE(view->showRect(), QRect(50, 0, canvas->width() - 100, canvas->height()));
        QVERIFY(view->isVisible());
        QVERIFY(PCourseManager::getInstance()->isRemoteScreenShown());
        // No local share while another one is shown: the tool bar's share is refused.
        QVERIFY(clickBoxItem(canvas->Toolbar(), 100, QStringLiteral("ScreenShare")));
        const QString sharing = Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_SCREEN_SHARING"));
        QTRY_VERIFY([&] {
            for (ToastWidget *toast : canvas->findChildren<ToastWidget *>()) {
                if (toast->text() == sharing)
                    return true;
            }
            return false;
        }());
        m_room.settle();
        QVERIFY(!canvas->GetShareSelectWnd());

        Picture camera(32, 16), screen(64, 36);
        QCOMPARE(sharer->frame()->start_camera_video(0, 0, 32, 16, 16, 9), 0);
        QTRY_VERIFY(videoCalls().contains(QStringLiteral("start_video_play %1,0").arg(kAssistant)));
        QCOMPARE(zedur::feed_local_camera(sharer->frame(), 0, camera.frame), 0);
        QCOMPARE(zedur::feed_local_camera(sharer->frame(), 1, screen.frame), 0);
        QTRY_COMPARE(view->display()->surface()->frameSize(), QSize(64, 36));
        QCOMPARE(zedur::feed_local_camera(sharer->frame(), 0, camera.frame), 0);
        m_room.settle();
        QCOMPARE(view->display()->surface()->frameSize(), QSize(64, 36));
        // Fitted to the picture's shape inside the show rectangle, and kept there on a resize.
        QTRY_COMPARE(view->width() * 36 / 64, view->height());
        QVERIFY(view->showRect().contains(view->geometry()));
        screenshot(window, QStringLiteral("received-share"));
        const QSize before = canvas->size();
        window->resize(1000, 640);
        QTRY_VERIFY(canvas->size() != before);
        QCOMPARE(view->showRect(), QRect(50, 0, canvas->width() - 100, canvas->height()));
        QTRY_VERIFY(view->showRect().contains(view->geometry()));

        // The stop of the sharer's camera changes nothing here: the window has stopped playing
        // it (the same room event) when the share is looked at.
        QCOMPARE(sharer->frame()->stop_camera_video(), 0);
        QTRY_VERIFY(videoCalls().contains(QStringLiteral("stop_video_play %1,0").arg(kAssistant)));
        QCoreApplication::processEvents();
        QCOMPARE(canvas->GetScreenShareView(), view);

        // The stop comes while pictures keep arriving.
        std::atomic<bool> running{true};
        std::atomic<int> fed{0};
        std::thread feeder([&] {
            while (running) {
                zedur::feed_local_camera(sharer->frame(), 1, screen.frame);
                ++fed;
            }
        });
        QTRY_VERIFY(fed > 50);
        QCOMPARE(sharer->frame()->stop_screen_share(), 0);
        QTRY_VERIFY(!canvas->GetScreenShareView());
        QVERIFY(!PCourseManager::getInstance()->isRemoteScreenShown());
        const int atStop = fed;
        QTRY_VERIFY(fed > atStop + 50);
        running = false;
        feeder.join();
        m_room.settle();
        QVERIFY(!canvas->GetScreenShareView());

        // Shared again, then the classroom closes while pictures arrive.
        QCOMPARE(sharer->frame()->request_screen_share(1), 0);
        QCOMPARE(sharer->frame()->start_screen_capture(0, 0, 640, 360), 0);
        QTRY_VERIFY(canvas->GetScreenShareView());
        running = true;
        fed = 0;
        std::thread again([&] {
            while (running) {
                zedur::feed_local_camera(sharer->frame(), 1, screen.frame);
                ++fed;
            }
        });
        QTRY_VERIFY(fed > 50);
        QPointer<CanvasView> gone(canvas);
        closeOpenWindow();
        QVERIFY(gone.isNull());
        const int atClose = fed;
        QTRY_VERIFY(fed > atClose + 50);
        running = false;
        again.join();
        m_room.settle();
    }
};

QTEST_MAIN(TestCanvasThreads)
#include "tst_canvasthreads.moc"
