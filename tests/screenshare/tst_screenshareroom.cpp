// Screen share between two participants on a real display: the screen is grabbed where the
// sharer's region lies, reaches the other participant as picture 1, and is shown there; the room
// decides who may share.
#include "canvasview.h"
#include "klocale.h"
#include "ploginmanager.h"
#include "pusermanager.h"
#include "roompuppet.h"
#include "screenshareselectwnd.h"
#include "screenshareview.h"
#include "shareshots.h"
#include "videodisplayopenglwidget.h"
#include "videodisplayopenglwidgetimpl.h"
#include "zoneframefeed.h"
#include "zoneframewrapper.h"

#include <QPainter>
#include <QScopeGuard>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

using namespace KX;

namespace {

const quint32 kLocal = 100;
const quint32 kPeer = 400;
const QRect kPatternGeometry(1100, 560, 800, 480);
// Inside the pattern: its dark half is left of x = 380 of the region, the bright half right.
const QRect kRegion(1120, 600, 760, 400);

quint32 freshRoom()
{
    static quint32 next = 8600;
    return ++next;
}

// A window whose left half is black and right half white.
class PatternWindow : public QWidget
{
public:
    PatternWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) { setGeometry(kPatternGeometry); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(0, 0, width() / 2, height(), Qt::black);
        painter.fillRect(width() / 2, 0, width() - width() / 2, height(), Qt::white);
    }
};

// Keeps the luma of the last screen picture that reached a participant.
class ScreenSink : public MultiSdk::IRemoteVideoFilter
{
public:
    void on_remote_video(uint32_t, uint8_t picId, const MultiSdk::VideoFrame &f) override
    {
        if (picId != 1)
            return;
        std::lock_guard<std::mutex> guard(m_lock);
        m_size = QSize(f.width, f.height);
        m_luma.resize(size_t(f.width) * size_t(f.height));
        for (int r = 0; r < f.height; ++r)
            std::copy_n(f.y + size_t(r) * size_t(f.stride_y), size_t(f.width), m_luma.data() + size_t(r) * size_t(f.width));
    }
    QSize size() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_size;
    }
    int luma(int x, int y) const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (x < 0 || y < 0 || x >= m_size.width() || y >= m_size.height())
            return -1;
        return m_luma[size_t(y) * size_t(m_size.width()) + size_t(x)];
    }
    bool showsPattern() const { return luma(100, 200) >= 0 && luma(100, 200) < 40 && luma(660, 200) > 215; }

private:
    mutable std::mutex m_lock;
    QSize m_size;
    std::vector<uint8_t> m_luma;
};

bool showsPattern(const QImage &image, const QSize &region)
{
    if (image.size() != region)
        return false;
    return qGray(image.pixel(100, 200)) < 40 && qGray(image.pixel(660, 200)) > 215;
}

} // namespace

class TestScreenShareRoom : public QObject
{
    Q_OBJECT
private:
    MultiSdk::IZoneFrame *frame() const { return ZoneFrameWrapper::instance()->GetZoneFrame(); }

    bool join(quint32 room, int identity)
    {
        QObject context;
        int result = -1;
        connect(ZoneFrameWrapper::instance(), &ZoneFrameWrapper::signal_on_connect_notify, &context,
                [&result](uint r) { result = int(r); }, Qt::QueuedConnection);
        MultiSdk::JoinParameters params = RoomPuppet::joinParameters(room, kLocal, identity, QStringLiteral("local"), 0);
        if (frame()->join_room(&params) != 0)
            return false;
        return QTest::qWaitFor([&] { return result != -1; }, 10000) && result == 0;
    }

    // The classroom's canvas in a window that leaves the pattern uncovered.
    CanvasView *openCanvas()
    {
        m_window = std::make_unique<QWidget>();
        m_window->setGeometry(0, 0, 900, 600);
        auto *canvas = new CanvasView(ClassModeLive, m_window.get());
        canvas->setGeometry(0, 0, 900, 600);
        m_window->show();
        return canvas;
    }

    QTemporaryDir m_folder;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<RoomPuppet> m_peer;
    std::unique_ptr<PatternWindow> m_pattern;

private slots:
    void initTestCase()
    {
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        QVERIFY(ZoneFrameWrapper::instance()->Init(m_folder.path()));
        PLoginManager::LoginInfo login;
        login.uid = int(kLocal);
        PLoginManager::getInstance()->setInfo(login);
    }

    void init()
    {
        m_pattern = std::make_unique<PatternWindow>();
        m_pattern->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pattern.get()));
    }

    void cleanup()
    {
        frame()->leave_room();
        if (m_peer)
            m_peer->settle();
        m_peer.reset();
        zedur::drain_callbacks(frame());
        QCoreApplication::processEvents();
        m_window.reset();
        m_pattern.reset();
        PUserManager::getInstance()->uninitialize();
    }

    void localTeacherSharesARegion()
    {
        const quint32 room = freshRoom();
        CanvasView *canvas = openCanvas();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(join(room, 9));
        m_peer = std::make_unique<RoomPuppet>(room, kPeer, 6, QStringLiteral("student"));
        QVERIFY(m_peer->join());
        ScreenSink sink;
        QCOMPARE(m_peer->frame()->add_remote_video_filter(&sink), 0);

        canvas->RequestScreenShare();
        QTRY_VERIFY(canvas->GetShareSelectWnd());
        ScreenShareSelectWnd *wnd = canvas->GetShareSelectWnd();
        QVERIFY(QTest::qWaitForWindowExposed(wnd));
        QVERIFY(!m_window->isVisible());
        wnd->setShareRegion(kRegion);
        wnd->startButton()->click();
        QVERIFY(m_peer->waitFor(QStringLiteral("on_vch_start_play"), ofPicture(1)));
        // The pictures have the region's size and show what lies under it, through the window.
        QTRY_COMPARE_WITH_TIMEOUT(sink.size(), kRegion.size(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT((m_pattern->raise(), sink.showsPattern()), 20000);

        wnd->stopShare();
        QVERIFY(m_peer->waitFor(QStringLiteral("on_vch_stop_play"), ofPicture(1)));
        QTRY_VERIFY(!canvas->GetShareSelectWnd());
        QTRY_VERIFY(m_window->isVisible());
        m_peer->frame()->remove_remote_video_filter(&sink);
    }

    // The region the user chose is what the viewer gets, at any device pixel ratio (the test
    // also runs with QT_SCALE_FACTOR=2): the room grabs device pixels, the window has points.
    void sharedRegionIsWhatTheUserChose()
    {
        const QRect pattern(40, 40, 800, 480); // fits the display at a scale of 2 as well
        const QRect region(60, 60, 760, 400);
        m_pattern->setGeometry(pattern);
        QVERIFY(QTest::qWaitForWindowExposed(m_pattern.get()));
        const quint32 room = freshRoom();
        CanvasView *canvas = openCanvas();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(join(room, 9));
        m_peer = std::make_unique<RoomPuppet>(room, kPeer, 6, QStringLiteral("student"));
        QVERIFY(m_peer->join());
        ScreenSink sink;
        QCOMPARE(m_peer->frame()->add_remote_video_filter(&sink), 0);
        const auto unhook = qScopeGuard([&] { m_peer->frame()->remove_remote_video_filter(&sink); });

        canvas->RequestScreenShare();
        QTRY_VERIFY(canvas->GetShareSelectWnd());
        ScreenShareSelectWnd *wnd = canvas->GetShareSelectWnd();
        QVERIFY(QTest::qWaitForWindowExposed(wnd));
        const qreal ratio = wnd->devicePixelRatioF();
        QCOMPARE(ratio, qreal(qEnvironmentVariableIntValue("QT_SCALE_FACTOR") > 1 ? 2 : 1));
        wnd->setShareRegion(region);
        wnd->startButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(sink.size(), region.size() * ratio, 20000);
        // The pattern's dark half ends 400 points into it, 380 into the region.
        const int row = int(200 * ratio);
        QTRY_VERIFY_WITH_TIMEOUT((m_pattern->raise(), sink.luma(int(100 * ratio), row) >= 0
                                  && sink.luma(int(100 * ratio), row) < 40 && sink.luma(int(660 * ratio), row) > 215),
                                 20000);
        wnd->stopShare();
        QVERIFY(m_peer->waitFor(QStringLiteral("on_vch_stop_play"), ofPicture(1)));
    }

    void peerShareIsShownFitted()
    {
        const quint32 room = freshRoom();
        CanvasView *canvas = openCanvas();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(join(room, 6));
        m_peer = std::make_unique<RoomPuppet>(room, kPeer, 9, QStringLiteral("teacher"));
        QVERIFY(m_peer->join());
        QCOMPARE(m_peer->frame()->request_screen_share(1), 0);
        QVERIFY(m_peer->waitFor(QStringLiteral("on_vch_start_record"), ofPicture(1)));
        QCOMPARE(m_peer->frame()->start_screen_capture(kRegion.x(), kRegion.y(), kRegion.width(), kRegion.height()), 0);

        QTRY_VERIFY(canvas->GetScreenShareView());
        ScreenShareView *view = canvas->GetScreenShareView();
        QCOMPARE(view->showRect(), QRect(50, 0, canvas->width() - 100, canvas->height()));
        // 760 x 400 fits into 800 x 600 as it is, centred.
        QTRY_COMPARE_WITH_TIMEOUT(view->geometry(), QRect(70, 100, 760, 400), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(
            (m_pattern->raise(),
             showsPattern(view->display()->surface()->grabFramebuffer().convertToFormat(QImage::Format_RGB32),
                          kRegion.size())),
            20000);
        shareScreenshot(m_window.get(), QStringLiteral("viewer-screen-view"));

        QCOMPARE(m_peer->frame()->stop_screen_share(), 0);
        QTRY_VERIFY(!canvas->GetScreenShareView());
    }

    // A share larger than one picture message of the room server (a big desktop's whole screen;
    // here a region that runs past the display) still reaches the viewer, at a size that fits,
    // showing what lies under the region.
    void largeScreenReachesTheViewer()
    {
        const quint32 room = freshRoom();
        QVERIFY(join(room, 6));
        ScreenSink sink;
        QCOMPARE(frame()->add_remote_video_filter(&sink), 0);
        const auto unhook = qScopeGuard([&] { frame()->remove_remote_video_filter(&sink); });
        m_peer = std::make_unique<RoomPuppet>(room, kPeer, 9, QStringLiteral("teacher"));
        QVERIFY(m_peer->join());
        QCOMPARE(m_peer->frame()->request_screen_share(1), 0);
        QVERIFY(m_peer->waitFor(QStringLiteral("on_vch_start_record"), ofPicture(1)));
        const QSize big(2560, 1600);
        QCOMPARE(m_peer->frame()->start_screen_capture(0, 0, big.width(), big.height()), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!sink.size().isEmpty(), 20000);
        const QSize got = sink.size();
        QVERIFY2(qint64(got.width()) * got.height() * 3 / 2 < 4 * 1024 * 1024, qPrintable(QStringLiteral("%1x%2").arg(got.width()).arg(got.height())));
        QVERIFY(qAbs(double(got.width()) / got.height() - 1.6) < 0.02);
        const double f = double(got.width()) / big.width();
        const auto at = [&](int x, int y) { return sink.luma(int(x * f), int(y * f)); };
        // The pattern's dark half, its bright half, and the black past the display's edge.
        QTRY_VERIFY_WITH_TIMEOUT((m_pattern->raise(), at(1250, 800) >= 0 && at(1250, 800) < 40 && at(1750, 800) > 215), 20000);
        QVERIFY(at(2300, 1400) < 40);
        QCOMPARE(m_peer->frame()->stop_screen_share(), 0);
    }

    void theRoomDecidesWhoShares()
    {
        const quint32 room = freshRoom();
        CanvasView *canvas = openCanvas();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(join(room, 9));
        m_peer = std::make_unique<RoomPuppet>(room, kPeer, 6, QStringLiteral("student"));
        QVERIFY(m_peer->join());

        // Without the authorisation the channel is refused.
        QCOMPARE(m_peer->frame()->request_screen_share(1), 0);
        QVERIFY(m_peer->waitFor(QStringLiteral("on_error")));
        QVERIFY(m_peer->settle());
        const auto screenRecords = [&] {
            const QList<RoomRecord> all = m_peer->records(QStringLiteral("on_vch_start_record"));
            return std::count_if(all.begin(), all.end(), ofPicture(1));
        };
        QCOMPARE(screenRecords(), 0);
        QCOMPARE(m_peer->frame()->start_screen_capture(kRegion.x(), kRegion.y(), kRegion.width(), kRegion.height()), 0);
        QTRY_COMPARE(m_peer->records(QStringLiteral("on_error")).size(), 2);
        QVERIFY(!canvas->GetScreenShareView());

        // Authorised, the student shares; taking the authorisation back ends the share.
        QCOMPARE(frame()->set_state_value(MultiSdk::op_set_user_bits, kPeer, MultiSdk::auth), 0);
        QVERIFY(m_peer->waitFor(QStringLiteral("on_user_auth_state_change")));
        QCOMPARE(m_peer->frame()->request_screen_share(1), 0);
        QVERIFY(m_peer->waitFor(QStringLiteral("on_vch_start_record"), ofPicture(1)));
        QCOMPARE(m_peer->frame()->start_screen_capture(kRegion.x(), kRegion.y(), kRegion.width(), kRegion.height()), 0);
        QTRY_VERIFY_WITH_TIMEOUT(canvas->GetScreenShareView(), 20000);
        QCOMPARE(frame()->set_state_value(MultiSdk::op_clear_user_bits, kPeer, MultiSdk::auth), 0);
        QVERIFY(m_peer->waitFor(QStringLiteral("on_vch_stop_record"), ofPicture(1)));
        QTRY_VERIFY(!canvas->GetScreenShareView());
        zedur::ScreenShareState state;
        QVERIFY(zedur::screen_share_state(room, &state));
        QCOMPARE(state.sharer, quint32(0));
    }
};

QTEST_MAIN(TestScreenShareRoom)
#include "tst_screenshareroom.moc"
