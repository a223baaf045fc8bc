// Screen share between two participants on a real display: the screen is grabbed where the
// sharer's region lies, reaches the other participant as picture 1, and is shown there; the room
// decides who may share. The local classroom is the one the launcher opens.
#include "canvasview.h"
#include "classroomfixture.h"
#include "maintoolbarview.h"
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
using namespace classroomfixture;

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

    // The launcher opens the classroom of a fresh room as identity, with the peer of the other
    // identity in it; the window is shown as its user sees it.
    ClassroomWindow *openClass(int identity, int peerIdentity)
    {
        m_room.course.room = freshRoom();
        m_peer = m_room.addPuppet(kPeer, peerIdentity, peerIdentity == 9 ? QStringLiteral("teacher")
                                                                          : QStringLiteral("student"));
        if (!m_peer)
            return nullptr;
        ClassroomWindow *window = m_room.openLive(identity);
        if (!window)
            return nullptr;
        window->show();
        return QTest::qWaitForWindowExposed(window) ? window : nullptr;
    }

    // The teacher's way to a share: the gadget box's share item; the share window opens.
    ScreenShareSelectWnd *startSharing(CanvasView *canvas)
    {
        if (!clickBoxItem(canvas->Toolbar(), 100, QStringLiteral("ScreenShare"))
            || !QTest::qWaitFor([canvas] { return canvas->GetShareSelectWnd() != nullptr; }, 5000))
            return nullptr;
        ScreenShareSelectWnd *wnd = canvas->GetShareSelectWnd();
        return QTest::qWaitForWindowExposed(wnd) ? wnd : nullptr;
    }

    Classroom m_room;
    RoomPuppet *m_peer = nullptr;
    std::unique_ptr<PatternWindow> m_pattern;

private slots:
    void initTestCase()
    {
        QVERIFY(m_room.start());
        m_room.course.id = QStringLiteral("c-share");
    }

    void init()
    {
        m_room.begin(kLocal);
        m_pattern = std::make_unique<PatternWindow>();
        m_pattern->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pattern.get()));
    }

    void cleanup()
    {
        m_room.end();
        m_peer = nullptr;
        m_pattern.reset();
    }

    void localTeacherSharesARegion()
    {
        ClassroomWindow *window = openClass(9, 6);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        ScreenSink sink;
        QCOMPARE(m_peer->frame()->add_remote_video_filter(&sink), 0);

        ScreenShareSelectWnd *wnd = startSharing(canvas);
        QVERIFY(wnd);
        QVERIFY(!window->isVisible());
        wnd->setShareRegion(kRegion);
        QVERIFY(click(wnd->startButton()));
        QVERIFY(m_peer->waitFor(QStringLiteral("on_vch_start_play"), ofPicture(1)));
        // The pictures have the region's size and show what lies under it, through the window.
        QTRY_COMPARE_WITH_TIMEOUT(sink.size(), kRegion.size(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT((m_pattern->raise(), sink.showsPattern()), 20000);

        wnd->stopShare();
        QVERIFY(m_peer->waitFor(QStringLiteral("on_vch_stop_play"), ofPicture(1)));
        QTRY_VERIFY(!canvas->GetShareSelectWnd());
        QTRY_VERIFY(window->isVisible());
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
        ClassroomWindow *window = openClass(9, 6);
        QVERIFY(window);
        ScreenSink sink;
        QCOMPARE(m_peer->frame()->add_remote_video_filter(&sink), 0);
        const auto unhook = qScopeGuard([&] { m_peer->frame()->remove_remote_video_filter(&sink); });

        ScreenShareSelectWnd *wnd = startSharing(window->GetCanvasView());
        QVERIFY(wnd);
        const qreal ratio = wnd->devicePixelRatioF();
        QCOMPARE(ratio, qreal(qEnvironmentVariableIntValue("QT_SCALE_FACTOR") > 1 ? 2 : 1));
        wnd->setShareRegion(region);
        QVERIFY(click(wnd->startButton()));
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
        ClassroomWindow *window = openClass(6, 9);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        QCOMPARE(m_peer->frame()->request_screen_share(1), 0);
        QVERIFY(m_peer->waitFor(QStringLiteral("on_vch_start_record"), ofPicture(1)));
        QCOMPARE(m_peer->frame()->start_screen_capture(kRegion.x(), kRegion.y(), kRegion.width(), kRegion.height()), 0);

        QTRY_VERIFY(canvas->GetScreenShareView());
        ScreenShareView *view = canvas->GetScreenShareView();
        // The classroom's canvas is 1596 x 897 on the test display; the view keeps 50 free on
        // either side, and 760 x 400 fits into the rest as it is, centred.
        QCOMPARE(canvas->size(), QSize(1596, 897));
        QCOMPARE(view->showRect(), QRect(50, 0, 1496, 897));
        QTRY_COMPARE_WITH_TIMEOUT(view->geometry(), QRect(418, 248, 760, 400), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(
            (m_pattern->raise(),
             showsPattern(view->display()->surface()->grabFramebuffer().convertToFormat(QImage::Format_RGB32),
                          kRegion.size())),
            20000);
        shareScreenshot(window, QStringLiteral("viewer-screen-view"));

        QCOMPARE(m_peer->frame()->stop_screen_share(), 0);
        QTRY_VERIFY(!canvas->GetScreenShareView());
    }

    // A share larger than one picture message of the room server (a big desktop's whole screen;
    // here a region that runs past the display) still reaches the viewer, at a size that fits,
    // showing what lies under the region.
    void largeScreenReachesTheViewer()
    {
        QVERIFY(openClass(6, 9));
        ScreenSink sink;
        QCOMPARE(frame()->add_remote_video_filter(&sink), 0);
        const auto unhook = qScopeGuard([&] { frame()->remove_remote_video_filter(&sink); });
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
        ClassroomWindow *window = openClass(9, 6);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();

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
        // The student's next message came out of the window's dispatch: no share came before it.
        QVERIFY(m_room.passedThrough(m_peer));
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
        QVERIFY(zedur::screen_share_state(m_room.course.room, &state));
        QCOMPARE(state.sharer, quint32(0));
    }
};

QTEST_MAIN(TestScreenShareRoom)
#include "tst_screenshareroom.moc"
