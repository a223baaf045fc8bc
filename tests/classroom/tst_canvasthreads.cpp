// What reaches the canvas from other threads: pen input from the pen devices' threads and the
// pictures of a shared screen from the room's thread, with a puppet of the room stand-in sharing.
// No course service here, so that a thread-checking build sees only these hand-overs.
#include "canvasview.h"
#include "klocale.h"
#include "pcoursemanager.h"
#include "pendata.h"
#include "penevent.h"
#include "ploginmanager.h"
#include "pusermanager.h"
#include "roompuppet.h"
#include "screenshareview.h"
#include "toastwidget.h"
#include "videodisplayopenglwidget.h"
#include "videodisplayopenglwidgetimpl.h"
#include "zoneframefeed.h"
#include "zoneframewrapper.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace KX;

namespace {
const quint32 kLocal = 100;
const quint32 kTeacher = 400;
const quint32 kRoom = 7400;

void screenshot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QCoreApplication::processEvents();
    QVERIFY(widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
}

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

    bool join(int identity)
    {
        // Queued to this thread: the wrapper emits on the room's thread.
        QObject context;
        int result = -1;
        connect(ZoneFrameWrapper::instance(), &ZoneFrameWrapper::signal_on_connect_notify, &context,
                [&result](uint r) { result = int(r); }, Qt::QueuedConnection);
        MultiSdk::JoinParameters params = RoomPuppet::joinParameters(kRoom, kLocal, identity, QStringLiteral("local"), 0);
        if (frame()->join_room(&params) != 0)
            return false;
        return QTest::qWaitFor([&] { return result != -1; }, 5000) && result == 0;
    }

    void settle()
    {
        if (m_teacher)
            m_teacher->settle();
        zedur::drain_callbacks(frame());
        QCoreApplication::processEvents();
    }

    QTemporaryDir m_folder;
    std::unique_ptr<RoomPuppet> m_teacher;

private slots:
    void initTestCase()
    {
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        // The shared screen's pictures are fed by the test.
        zedur::set_screen_capture_enabled(false);
        QVERIFY(ZoneFrameWrapper::instance()->Init(m_folder.path()));
        PLoginManager::LoginInfo login;
        login.uid = int(kLocal);
        PLoginManager::getInstance()->setInfo(login);
    }

    void init()
    {
        m_teacher = std::make_unique<RoomPuppet>(kRoom, kTeacher, 9, QStringLiteral("teacher"));
        QVERIFY(m_teacher->join());
    }

    void cleanup()
    {
        frame()->leave_room();
        m_teacher.reset();
        settle();
        PUserManager::getInstance()->uninitialize();
    }

    void penInputNeedsTheRightOrTheSheet_data()
    {
        QTest::addColumn<int>("identity");
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<QList<int>>("kinds"); // what reaches the canvas, then after the sheet closed
        QTest::newRow("neither") << 6 << false << QList<int>{};
        QTest::newRow("answer sheet open") << 6 << true << QList<int>{2, 3, 4, 1};
        QTest::newRow("teacher") << 9 << false << QList<int>{2, 3, 4, 1, 2};
    }

    void penInputNeedsTheRightOrTheSheet()
    {
        QFETCH(int, identity);
        QFETCH(bool, sheet);
        QFETCH(QList<int>, kinds);
        CanvasView canvas{ClassModeLive};
        QVERIFY(join(identity));
        settle();
        PenCounter counter;
        canvas.installEventFilter(&counter);
        canvas.SetAnswerSheetOpen(sheet);
        PenData moved;
        moved.status = 1;
        moved.flag = 7;
        moved.x1 = 10;
        moved.y1 = 20;
        moved.x2 = 30;
        moved.y2 = 40;
        PenData hovering = moved;
        hovering.status = 0;
        std::thread pen([&] {
            canvas.PostPenEventKind2();
            canvas.PostPenData(&moved);
            canvas.PostPenData(&hovering);
            canvas.PostPenData(nullptr);
            canvas.PostPenEventKind1();
        });
        pen.join();
        QCoreApplication::sendPostedEvents(&canvas);
        canvas.SetAnswerSheetOpen(false);
        std::thread after([&] { canvas.PostPenEventKind2(); });
        after.join();
        QCoreApplication::sendPostedEvents(&canvas);
        QCOMPARE(counter.kinds, kinds);
    }

    void receivedShareShowsPictureOne()
    {
        QWidget window;
        window.resize(1280, 720);
        auto *canvas = new CanvasView(ClassModeLive, &window);
        canvas->setGeometry(0, 0, 1280, 720);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(join(6));
        QCOMPARE(m_teacher->frame()->request_screen_share(1), 0);
        QVERIFY(m_teacher->waitFor(QStringLiteral("on_vch_start_record"), ofPicture(1)));
        QCOMPARE(m_teacher->frame()->start_screen_capture(0, 0, 640, 360), 0);
        QTRY_VERIFY(canvas->GetScreenShareView());
        ScreenShareView *view = canvas->GetScreenShareView();
        QCOMPARE(view->showRect(), QRect(50, 0, canvas->width() - 100, canvas->height()));
        QVERIFY(view->isVisible());
        QVERIFY(PCourseManager::getInstance()->isRemoteScreenShown());
        // No local share while another one is shown.
        canvas->RequestScreenShare();
        bool told = false;
        for (ToastWidget *toast : canvas->findChildren<ToastWidget *>())
            told = told || toast->text() == Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_SCREEN_SHARING"));
        QVERIFY(told);
        settle();
        QVERIFY(!canvas->GetShareSelectWnd());

        Picture camera(32, 16), screen(64, 36);
        QCOMPARE(m_teacher->frame()->start_camera_video(0, 0, 32, 16, 16, 9), 0);
        QCOMPARE(zedur::feed_local_camera(m_teacher->frame(), 0, camera.frame), 0);
        QCOMPARE(zedur::feed_local_camera(m_teacher->frame(), 1, screen.frame), 0);
        QTRY_COMPARE(view->display()->surface()->frameSize(), QSize(64, 36));
        QCOMPARE(zedur::feed_local_camera(m_teacher->frame(), 0, camera.frame), 0);
        settle();
        QCOMPARE(view->display()->surface()->frameSize(), QSize(64, 36));
        // Fitted to the picture's shape inside the show rectangle, and kept there on a resize.
        QTRY_COMPARE(view->width() * 36 / 64, view->height());
        QVERIFY(view->showRect().contains(view->geometry()));
        screenshot(&window, QStringLiteral("received-share"));
        canvas->resize(1000, 600);
        QCOMPARE(view->showRect(), QRect(50, 0, 900, 600));
        QVERIFY(view->showRect().contains(view->geometry()));

        // A stop of another picture changes nothing.
        canvas->OnVchStopPlay(kTeacher, 0);
        QCOMPARE(canvas->GetScreenShareView(), view);

        // The stop comes while pictures keep arriving.
        std::atomic<bool> running{true};
        std::atomic<int> fed{0};
        std::thread feeder([&] {
            while (running) {
                zedur::feed_local_camera(m_teacher->frame(), 1, screen.frame);
                ++fed;
            }
        });
        QTRY_VERIFY(fed > 50);
        QCOMPARE(m_teacher->frame()->stop_screen_share(), 0);
        QTRY_VERIFY(!canvas->GetScreenShareView());
        QVERIFY(!PCourseManager::getInstance()->isRemoteScreenShown());
        const int atStop = fed;
        QTRY_VERIFY(fed > atStop + 50);
        running = false;
        feeder.join();
        settle();
        QVERIFY(!canvas->GetScreenShareView());

        // Shared again, then the canvas goes while pictures arrive.
        QCOMPARE(m_teacher->frame()->start_screen_capture(0, 0, 640, 360), 0);
        QTRY_VERIFY(canvas->GetScreenShareView());
        running = true;
        fed = 0;
        std::thread again([&] {
            while (running) {
                zedur::feed_local_camera(m_teacher->frame(), 1, screen.frame);
                ++fed;
            }
        });
        QTRY_VERIFY(fed > 50);
        delete canvas;
        const int atDelete = fed;
        QTRY_VERIFY(fed > atDelete + 50);
        running = false;
        again.join();
        settle();
    }
};

QTEST_MAIN(TestCanvasThreads)
#include "tst_canvasthreads.moc"
