/*
 * Runs the window grabber's real loop and thread against a synthetic window and a clock that moves
 * only when the loop sleeps, and checks the delivered frames: size, pixels, still mark, timing and
 * cursor. A Rig ties the parts together, and a script given to the source changes the window, the
 * picture or the outcome of a grab at a chosen loop step. The usual path is to set up the source,
 * start the grabber, wait until the sink has counted enough frames, stop, and only then read the
 * frames. Other tests cover refused calls, failed starts and changes of sinks while frames are
 * being delivered.
 */
#include "grabbertestsink.h"
#include "logcapture.h"
#include "pwindowgrabber.h"
#include "syntheticcapturesource.h"

#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <thread>

using MediaFileRecorder::PWindowGrabber;
using Platform::CaptureCursor;
using Platform::SyntheticCaptureSource;

Q_DECLARE_METATYPE(QVector<int>)

namespace {

// A made-up window id. It must not be 0, because opening window 0 fails, as initFailures expects.
constexpr WId kWindow = 0x4200001;
constexpr QRgb kBlue = 0xff0000ff;
constexpr QRgb kRed = 0xffff0000;

// Time that passes only when the grab loop sleeps, so a test runs minutes of frames at once.
class FastClock : public PWindowGrabber::Clock
{
public:
    qint64 nowMs() override { return m_now; }
    // The only place where time moves on, so the differences between frame times are exact and the
    // tests can compare them without a tolerance.
    void sleepMs(int ms) override { m_now += ms; }

private:
    // Atomic because the clock is shared between the test and the grab thread, which moves it on
    // at each sleep.
    std::atomic<qint64> m_now{1600000000000};
};

// A grabber on a synthetic window, with one sink that notes the loop step of every frame.
struct Rig
{
    explicit Rig(int fps = 1, const QSize &size = QSize(16, 12))
    {
        auto owned = std::make_unique<SyntheticCaptureSource>();
        // The plain pointer is taken before ownership moves into the grabber; the tests go on
        // steering the source through it while the grabber lives.
        source = owned.get();
        source->setClientSize(size);
        source->setFill(kBlue);
        clock = std::make_shared<FastClock>();
        grabber = std::make_unique<PWindowGrabber>(std::move(owned), clock);
        grabber->SetFrameRate(fps);
        grabber->SetWindow(kWindow);
        // steps() has already counted the current step, so one less gives the number the script
        // was called with: the first frame of a visible window notes 0.
        sink.noter = [this] { return qint64(source->steps() - 1); };
        // stillMarked reads the most frames by index, 320, so this limit must not fall below that.
        sink.keepFirst = 400; // the loop runs on much faster than the test looks
        grabber->RegisterDataCallback(&sink);
    }
    // A failed check returns from a test with the loop still running; stopping here ends the
    // deliveries before the sink goes. After a normal stop the second call only returns -1.
    ~Rig() { grabber->StopGrab(); }

    SyntheticCaptureSource *source = nullptr;
    std::shared_ptr<FastClock> clock;
    GrabberTestSink sink;
    // Declared last so that it is destroyed first, while the sink and the clock it uses still
    // exist.
    std::unique_ptr<PWindowGrabber> grabber;
};

QImage filled(const QSize &size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Where two pictures first differ in red, green or blue; empty text when they do not.
QString difference(const QImage &got, const QImage &want)
{
    // Compared first, so that the loops below read only pixels that both pictures have.
    if (got.size() != want.size())
        return QStringLiteral("size %1x%2, want %3x%4")
            .arg(got.width())
            .arg(got.height())
            .arg(want.width())
            .arg(want.height());
    // Goes row by row and leaves alpha out, since qRgb makes both sides opaque. The returned text
    // shows up in the failed QCOMPARE, with colours as six hex digits, such as 0000ff for blue.
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (qRgb(qRed(got.pixel(x, y)), qGreen(got.pixel(x, y)), qBlue(got.pixel(x, y)))
                != qRgb(qRed(want.pixel(x, y)), qGreen(want.pixel(x, y)), qBlue(want.pixel(x, y))))
                return QStringLiteral("pixel (%1,%2) is %3, want %4")
                    .arg(x)
                    .arg(y)
                    .arg(got.pixel(x, y) & 0xffffff, 6, 16, QLatin1Char('0'))
                    .arg(want.pixel(x, y) & 0xffffff, 6, 16, QLatin1Char('0'));
    return QString();
}

// The hot spot is the pixel of the image that lies on the position, so the image starts at
// position minus hotSpot: (10, 10) with a hot spot of (2, 2) is drawn from (8, 8).
CaptureCursor solidCursor(const QPoint &position, const QPoint &hotSpot, bool showing = true)
{
    CaptureCursor cursor;
    cursor.showing = showing;
    cursor.position = position;
    cursor.hotSpot = hotSpot;
    cursor.image = QImage(6, 6, QImage::Format_ARGB32_Premultiplied);
    cursor.image.fill(kRed);
    return cursor;
}

} // namespace

class TestWindowGrabber : public QObject
{
    Q_OBJECT

private slots:
    void stillMarked_data();
    void stillMarked();
    void stillClearedByInit();
    void stillSamplesSetting_data();
    void stillSamplesSetting();
    void resizeFollowed_data();
    void resizeFollowed();
    void hiddenWindowYieldsNoFrames();
    void failedGrabDeliversPreviousPicture();
    void frameRate_data();
    void frameRate();
    void frameTimeline_data();
    void frameTimeline();
    void configurationRefusedWhileStarted();
    void startAndStopRefusals();
    void initFailures_data();
    void initFailures();
    void sinkRegistration();
    void sinkChangeWaitsForDelivery_data();
    void sinkChangeWaitsForDelivery();
    void cursorDrawnOverClientArea_data();
    void cursorDrawnOverClientArea();
    void cursorBlendsWithItsAlpha();
};

void TestWindowGrabber::stillMarked_data()
{
    QTest::addColumn<int>("fps");
    QTest::addColumn<QVector<int>>("changes"); // frames (from 1) whose picture is new
    QTest::addColumn<QVector<int>>("failing"); // frames whose grab fails
    QTest::addColumn<bool>("movingCursor");
    QTest::addColumn<int>("firstStill"); // 0: never

    // At 1 and 2 frames per second every frame is sampled; at 3 two of every three; at 25 two
    // of every 25 (frames 1, 25, 26, 50, 51, ...).
    QTest::newRow("1 fps, constant") << 1 << QVector<int>() << QVector<int>() << false << 20;
    QTest::newRow("2 fps, constant") << 2 << QVector<int>() << QVector<int>() << false << 20;
    QTest::newRow("3 fps, constant") << 3 << QVector<int>() << QVector<int>() << false << 30;
    QTest::newRow("25 fps, constant") << 25 << QVector<int>() << QVector<int>() << false << 250;
    // The change at frame 10 is noticed at the second sample, frame 25. A sample that differs sets
    // the count to 0, not 1, so 20 more are needed: sample 22, which is frame 275.
    QTest::newRow("25 fps, change between samples")
        << 25 << QVector<int>{10} << QVector<int>() << false << 275;
    // The same count after a change: the picture of frame 10 is new, and frames 11 to 30 are the
    // 20 equal ones.
    QTest::newRow("changed twice") << 1 << QVector<int>{5, 10} << QVector<int>() << false << 30;
    // The third change ends the test for good: however long the picture then stays the same, no
    // frame is marked.
    QTest::newRow("changed three times")
        << 1 << QVector<int>{5, 10, 15} << QVector<int>() << false << 0;
    // The changes are seen at the samples on frames 25, 50 and 75, so they count as three although
    // none falls on a sampled frame.
    QTest::newRow("changed three times at 25 fps")
        << 25 << QVector<int>{20, 40, 60} << QVector<int>() << false << 0;
    // Once the mark is set, the change at frame 40 does not take it away.
    QTest::newRow("a change after the mark keeps it")
        << 1 << QVector<int>{5, 10, 40} << QVector<int>() << false << 30;
    // Ten failed frames neither count nor reset: frames 1 and 2 give two samples, frames 13 to 30
    // the other 18.
    QTest::newRow("failed grabs are not sampled")
        << 1 << QVector<int>() << QVector<int>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12} << false << 30;
    // The cursor moves on every frame, yet the mark comes at frame 20 as for a constant picture,
    // so the comparison has to leave the cursor out.
    QTest::newRow("a moving cursor is not a change")
        << 1 << QVector<int>() << QVector<int>() << true << 20;
}

void TestWindowGrabber::stillMarked()
{
    QFETCH(int, fps);
    QFETCH(QVector<int>, changes);
    QFETCH(QVector<int>, failing);
    QFETCH(bool, movingCursor);
    QFETCH(int, firstStill);

    Rig rig(fps);
    const QRgb colours[] = {0xff102030, 0xff405060, 0xff708090, 0xffa0b0c0};
    rig.source->setScript([&](SyntheticCaptureSource &source, int step) {
        // Steps count from 0 and frames from 1. The two stay in line because the window is
        // viewable throughout and a failed grab still delivers a frame.
        const int frame = step + 1;
        // The place in the list picks the colour, so each change brings a new one; indexOf gives
        // -1 for a frame without a change.
        const int changed = changes.indexOf(frame);
        if (changed >= 0)
            source.setFill(colours[changed]);
        // Set at every step, not only at the listed ones, so that grabs work again after the last
        // failing frame.
        source.setGrabFails(failing.contains(frame));
        if (movingCursor)
            source.setCursor(solidCursor(QPoint(2 + frame % 8, 3), QPoint(0, 0)));
    });
    // 320 frames for each of the rows, the largest firstStill being 275.
    const int total = std::max(firstStill, 300) + 20;
    QCOMPARE(rig.grabber->StartGrab(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(rig.sink.count() >= total, 20000);
    QCOMPARE(rig.grabber->StopGrab(), 0);

    const QVector<GrabberTestSink::Frame> frames = rig.sink.frames();
    for (int i = 0; i < total; ++i) {
        // A firstStill of 0 makes this false for each frame, which is how the rows without a mark
        // are checked.
        const bool want = firstStill > 0 && i + 1 >= firstStill;
        if (frames[i].still != want)
            QFAIL(qPrintable(QStringLiteral("frame %1: still=%2").arg(i + 1).arg(frames[i].still)));
    }
}

void TestWindowGrabber::stillClearedByInit()
{
    // Size checks come on frames 11, 22 and 33; a new size set before frame 31 is taken up on
    // frame 33, whose Init arms the still test again.
    Rig rig(1);
    rig.source->setScript([](SyntheticCaptureSource &source, int step) {
        if (step == 30)
            source.setClientSize(QSize(20, 10));
    });
    QCOMPARE(rig.grabber->StartGrab(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(rig.sink.count() >= 60, 20000);
    QCOMPARE(rig.grabber->StopGrab(), 0);

    const QVector<GrabberTestSink::Frame> frames = rig.sink.frames();
    for (int i = 0; i < 60; ++i) {
        const int frame = i + 1;
        // Frame 33 is the first sample of the new size, so the twentieth is frame 33 + 19 = 52.
        // Frames 31 and 32 keep the mark and the old width, although the window has already
        // changed.
        const bool want = (frame >= 20 && frame < 33) || frame >= 52;
        QVERIFY2(frames[i].still == want, qPrintable(QStringLiteral("frame %1").arg(frame)));
        QCOMPARE(frames[i].width, frame < 33 ? 16 : 20);
    }
}

void TestWindowGrabber::stillSamplesSetting_data()
{
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<int>("firstStill"); // at 1 fps every frame is sampled
    QTest::newRow("3") << QByteArray("3") << 3;
    QTest::newRow("1") << QByteArray("1") << 1;
    // A number below 1 and a text that is no number are both ignored, not refused: the grab starts
    // and uses 20 samples.
    QTest::newRow("0: the usual 20") << QByteArray("0") << 20;
    QTest::newRow("-4: the usual 20") << QByteArray("-4") << 20;
    QTest::newRow("not a number: the usual 20") << QByteArray("ten") << 20;
}

void TestWindowGrabber::stillSamplesSetting()
{
    QFETCH(QByteArray, setting);
    QFETCH(int, firstStill);
    qputenv(MediaFileRecorder::kStillSamplesVariable, setting);
    Rig rig(1);
    // The result is kept and compared only after the variable is unset; a failed QCOMPARE returns
    // at once and would leave the setting in place for the tests that follow.
    const int started = rig.grabber->StartGrab();
    // Read at the start: unsetting it now changes nothing for this grab.
    qunsetenv(MediaFileRecorder::kStillSamplesVariable);
    QCOMPARE(started, 0);
    QTRY_VERIFY_WITH_TIMEOUT(rig.sink.count() >= firstStill + 5, 20000);
    QCOMPARE(rig.grabber->StopGrab(), 0);
    const QVector<GrabberTestSink::Frame> frames = rig.sink.frames();
    for (int i = 0; i < firstStill + 5; ++i)
        QVERIFY2(frames[i].still == (i + 1 >= firstStill), qPrintable(QStringLiteral("frame %1").arg(i + 1)));
}

void TestWindowGrabber::resizeFollowed_data()
{
    QTest::addColumn<int>("changeFrame"); // the first frame after the change
    QTest::addColumn<QSize>("newSize");
    QTest::addColumn<int>("firstNew");

    // The size is checked on frames 11, 22 and 33, and the script acts before the check of its own
    // frame. A change at frame 11 is thus seen at once, while one at frame 12 waits until frame
    // 22.
    QTest::newRow("before the first frame") << 1 << QSize(32, 24) << 11;
    QTest::newRow("just before a check") << 11 << QSize(32, 24) << 11;
    QTest::newRow("just after a check") << 12 << QSize(32, 24) << 22;
    QTest::newRow("shrink") << 15 << QSize(8, 6) << 22;
    QTest::newRow("width only") << 30 << QSize(40, 12) << 33;
}

void TestWindowGrabber::resizeFollowed()
{
    QFETCH(int, changeFrame);
    QFETCH(QSize, newSize);
    QFETCH(int, firstNew);

    // The checks fall on the same frames here at 25 frames per second as in stillClearedByInit at
    // 1, so they go by frames and not by time.
    Rig rig(25);
    rig.source->setScript([&](SyntheticCaptureSource &source, int step) {
        if (step + 1 == changeFrame) {
            source.setClientSize(newSize);
            source.setFill(kRed);
        }
    });
    QCOMPARE(rig.grabber->StartGrab(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(rig.sink.count() >= 50, 10000);
    QCOMPARE(rig.grabber->StopGrab(), 0);

    const QVector<GrabberTestSink::Frame> frames = rig.sink.frames();
    // The longest wait for a new size: a change just after a check, at frame 12, shows at frame
    // 22, ten frames later.
    QVERIFY(firstNew - changeFrame <= 10);
    for (int i = 0; i < 50; ++i) {
        const int frame = i + 1;
        const QSize want = frame < firstNew ? QSize(16, 12) : newSize;
        QVERIFY2(frames[i].image.size() == want, qPrintable(QStringLiteral("frame %1").arg(frame)));
        QCOMPARE(frames[i].bytesPerPixel, 4);
        // The colour is compared only from here on. Between the change and the check the source is
        // already red while the frames still have the old size, so their pixels are left alone.
        if (frame >= firstNew)
            QCOMPARE(difference(frames[i].image, filled(newSize, kRed)), QString());
    }
}

void TestWindowGrabber::hiddenWindowYieldsNoFrames()
{
    Rig rig(1);
    rig.source->setScript([](SyntheticCaptureSource &source, int step) {
        // Steps 0 to 4 and from 25 on are visible. The loop keeps stepping through the 20 hidden
        // ones but delivers nothing.
        source.setViewable(step < 5 || step >= 25);
    });
    QCOMPARE(rig.grabber->StartGrab(), 0);
    QTRY_VERIFY(rig.sink.count() >= 15);
    QCOMPARE(rig.grabber->StopGrab(), 0);

    const QVector<GrabberTestSink::Frame> frames = rig.sink.frames();
    for (int i = 0; i < frames.size(); ++i) {
        const qint64 step = frames[i].note;
        QVERIFY2(step < 5 || step >= 25, qPrintable(QStringLiteral("frame at step %1").arg(step)));
    }
    // The fifth frame comes from step 4 and the sixth from step 25, so the gap holds no frame and
    // the first visible step after it delivers at once.
    QCOMPARE(frames[4].note, qint64(4));
    QCOMPARE(frames[5].note, qint64(25));
}

void TestWindowGrabber::failedGrabDeliversPreviousPicture()
{
    Rig rig(1);
    rig.source->setScript([](SyntheticCaptureSource &source, int step) {
        // The window turns red at the very step where the grabs begin to fail, so a blue frame in
        // steps 5 to 9 can only be the picture kept from step 4. Step 10 grabs again and shows
        // red.
        if (step == 5)
            source.setFill(kRed);
        source.setGrabFails(step >= 5 && step < 10);
    });
    QCOMPARE(rig.grabber->StartGrab(), 0);
    QTRY_VERIFY(rig.sink.count() >= 12);
    QCOMPARE(rig.grabber->StopGrab(), 0);

    const QVector<GrabberTestSink::Frame> frames = rig.sink.frames();
    for (int i = 0; i < 12; ++i)
        QCOMPARE(difference(frames[i].image, filled(QSize(16, 12), i < 10 ? kBlue : kRed)),
                 QString());
}

void TestWindowGrabber::frameRate_data()
{
    QTest::addColumn<int>("fps");
    QTest::addColumn<int>("result");
    QTest::addColumn<qint64>("interval");

    // The rig starts at 5 frames per second.
    QTest::newRow("10 fps") << 10 << 0 << qint64(100);
    QTest::newRow("4 fps") << 4 << 0 << qint64(250);
    // A refused rate leaves the one set before: 1000 / 5 = 200 ms.
    QTest::newRow("0 refused") << 0 << -1 << qint64(200);
    QTest::newRow("negative refused") << -3 << -1 << qint64(200);
}

void TestWindowGrabber::frameRate()
{
    QFETCH(int, fps);
    QFETCH(int, result);
    QFETCH(qint64, interval);

    Rig rig(5);
    // Notes the clock's time instead of the loop step; it has to be set before the start, as the
    // grab thread calls it.
    rig.sink.noter = [&rig] { return rig.clock->nowMs(); };
    QCOMPARE(rig.grabber->SetFrameRate(fps), result);
    QCOMPARE(rig.grabber->StartGrab(), 0);
    QTRY_VERIFY(rig.sink.count() >= 5);
    QCOMPARE(rig.grabber->StopGrab(), 0);
    const QVector<GrabberTestSink::Frame> frames = rig.sink.frames();
    for (int i = 1; i < 5; ++i)
        QCOMPARE(frames[i].note - frames[i - 1].note, interval);
}

void TestWindowGrabber::frameTimeline_data()
{
    QTest::addColumn<int>("fps");
    // Rates whose interval is no whole number of milliseconds, or shorter than the polling step
    // allows to hit on time when each interval is counted from the frame before.
    QTest::newRow("60 fps") << 60;
    // One frame at 30 per second is 33.3 ms. Rounding each interval to 33 would put frame 30 at
    // 990 ms and not 1000, so the due times must not add up rounded intervals.
    QTest::newRow("30 fps") << 30;
    QTest::newRow("25 fps") << 25;
}

// The frames follow the asked rate over a whole second, none lost to polling or rounding.
void TestWindowGrabber::frameTimeline()
{
    QFETCH(int, fps);
    Rig rig(fps);
    rig.sink.noter = [&rig] { return rig.clock->nowMs(); };
    QCOMPARE(rig.grabber->StartGrab(), 0);
    // Index 2 * fps is read below, so one frame more than two seconds' worth is needed: 121 at 60
    // frames per second.
    QTRY_VERIFY(rig.sink.count() >= 2 * fps + 1);
    QCOMPARE(rig.grabber->StopGrab(), 0);
    const QVector<GrabberTestSink::Frame> frames = rig.sink.frames();
    QCOMPARE(frames[fps].note - frames[0].note, qint64(1000));
    QCOMPARE(frames[2 * fps].note - frames[fps].note, qint64(1000));
}

void TestWindowGrabber::configurationRefusedWhileStarted()
{
    Rig rig(10);
    rig.sink.noter = [&rig] { return rig.clock->nowMs(); };
    QCOMPARE(rig.grabber->StartGrab(), 0);
    QCOMPARE(rig.grabber->SetWindow(0x999), -1);
    QCOMPARE(rig.grabber->SetFrameRate(2), -1);
    QCOMPARE(rig.grabber->StopGrab(), 0);

    // The old window and rate are those of the next start.
    rig.sink.clear();
    // The sink was emptied above, so the frames read below come from this second run alone.
    QCOMPARE(rig.grabber->StartGrab(), 0);
    // The window is opened on the grab thread, yet it can be checked at once: StartGrab returns
    // only when the opening is done.
    QCOMPARE(rig.source->openedWindow(), kWindow);
    QTRY_VERIFY(rig.sink.count() >= 3);
    QCOMPARE(rig.grabber->StopGrab(), 0);
    const QVector<GrabberTestSink::Frame> frames = rig.sink.frames();
    // 100 ms is the interval of 10 frames per second; had the refused rate of 2 been taken over,
    // it would be 500.
    QCOMPARE(frames[2].note - frames[1].note, qint64(100));
}

void TestWindowGrabber::startAndStopRefusals()
{
    // Made before the rig, so it outlives the grabber and is in place for the lines logged at the
    // start.
    LogCapture log;
    Rig rig(25);
    QCOMPARE(rig.grabber->StopGrab(), -1);
    QCOMPARE(rig.grabber->StartGrab(), 0);
    QVERIFY(log.contains(QStringLiteral("ScreenGdiGrabber: start grab succeed!")));
    QVERIFY(log.contains(QStringLiteral("width=16")));
    QVERIFY(log.contains(QStringLiteral("height=12")));
    QCOMPARE(rig.grabber->StartGrab(), -1);
    QVERIFY(log.contains(QStringLiteral("PWindowGrabber: Already started")));
    QTRY_VERIFY(rig.sink.count() >= 3);

    QCOMPARE(rig.grabber->StopGrab(), 0);
    // Counts taken after the stop. They must be the same after the refused second stop, which
    // shows that the loop had ended when StopGrab returned.
    const int grabs = rig.source->grabs();
    const int frames = rig.sink.count();
    QCOMPARE(rig.source->openedWindow(), WId(0)); // let go at the stop
    QCOMPARE(rig.grabber->StopGrab(), -1);
    QCOMPARE(rig.source->grabs(), grabs);
    QCOMPARE(rig.sink.count(), frames);

    // A stopped grabber starts again.
    QCOMPARE(rig.grabber->StartGrab(), 0);
    // The sink was not cleared, so its count goes on from the first run.
    QTRY_VERIFY(rig.sink.count() >= frames + 3);
    QCOMPARE(rig.grabber->StopGrab(), 0);
    // Opening, grabbing and letting go all happen on the grab thread.
    QVERIFY(!rig.source->usedOnThread(std::this_thread::get_id()));
}

void TestWindowGrabber::initFailures_data()
{
    QTest::addColumn<WId>("window");
    QTest::addColumn<bool>("openFails");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("line");

    QTest::newRow("no window") << WId(0) << false << QSize(16, 12)
                               << QStringLiteral("PWindowGrabber: open window failed");
    QTest::newRow("window cannot be opened")
        << kWindow << true << QSize(16, 12) << QStringLiteral("PWindowGrabber: open window failed");
    // Here the window does open and the failure comes later, when there is no picture to make for
    // a width of 0, hence the other log line.
    QTest::newRow("empty client area")
        << kWindow << false << QSize(0, 12) << QStringLiteral("Create DIB section failed");
}

void TestWindowGrabber::initFailures()
{
    QFETCH(WId, window);
    QFETCH(bool, openFails);
    QFETCH(QSize, size);
    QFETCH(QString, line);

    LogCapture log;
    Rig rig(25, size);
    rig.grabber->SetWindow(window);
    rig.source->setOpenFails(openFails);
    // The opening fails on the grab thread, so StartGrab has to wait for the outcome before it can
    // return -1.
    QCOMPARE(rig.grabber->StartGrab(), -1);
    QVERIFY(log.contains(line));
    QVERIFY(!log.contains(QStringLiteral("start grab succeed")));
    // In the row with the empty client area the window had been opened, so the failed start has to
    // let it go again.
    QCOMPARE(rig.source->openedWindow(), WId(0));
    QCOMPARE(rig.grabber->StopGrab(), -1); // never started
    QVERIFY(!rig.source->usedOnThread(std::this_thread::get_id()));

    // Nothing is left half started: once the window is right, it starts.
    rig.grabber->SetWindow(kWindow);
    // The causes of all three rows are undone, whichever of them applied, and setting the window
    // is allowed because the grabber does not count as started.
    rig.source->setOpenFails(false);
    rig.source->setClientSize(QSize(16, 12));
    QCOMPARE(rig.grabber->StartGrab(), 0);
    // The grabber is left running here; the rig's destructor stops it.
    QTRY_VERIFY(rig.sink.count() >= 1);
}

void TestWindowGrabber::sinkRegistration()
{
    Rig rig(25);
    GrabberTestSink second;
    // The notes are written on the grab thread and read by the test, so both take this lock.
    std::mutex orderMutex;
    QVector<int> order;
    rig.sink.noter = [&] {
        std::lock_guard<std::mutex> lock(orderMutex);
        order.append(1);
        return 0;
    };
    second.noter = [&] {
        std::lock_guard<std::mutex> lock(orderMutex);
        order.append(2);
        return 0;
    };
    // Three refusals: a sink that is already registered, a null one, and taking out one that is
    // not registered.
    QCOMPARE(rig.grabber->RegisterDataCallback(&rig.sink), -1);
    QCOMPARE(rig.grabber->RegisterDataCallback(nullptr), -1);
    QCOMPARE(rig.grabber->UnregisterDataCallback(&second), -1);
    QCOMPARE(rig.grabber->RegisterDataCallback(&second), 0);

    QCOMPARE(rig.grabber->StartGrab(), 0);
    QTRY_VERIFY(second.count() >= 3);
    QCOMPARE(rig.grabber->UnregisterDataCallback(&rig.sink), 0);
    // This count is final. Unregistering waits for a delivery in progress, so the first sink gets
    // nothing after the call has returned, however long the second one goes on.
    const int firstCount = rig.sink.count();
    const int secondCount = second.count();
    QTRY_VERIFY(second.count() >= secondCount + 5);
    QCOMPARE(rig.grabber->StopGrab(), 0);
    QCOMPARE(rig.sink.count(), firstCount);
    QCOMPARE(rig.grabber->UnregisterDataCallback(&rig.sink), -1);
    QCOMPARE(rig.grabber->UnregisterDataCallback(&second), 0);

    std::lock_guard<std::mutex> lock(orderMutex);
    // Each frame goes to the sinks in the order they were registered. With 3 frames for the first
    // sink the list begins 1 2 1 2 1 2, and only 2s follow once that sink is out.
    for (int i = 0; i < 2 * firstCount; ++i)
        QCOMPARE(order[i], i % 2 + 1);
}

void TestWindowGrabber::sinkChangeWaitsForDelivery_data()
{
    QTest::addColumn<bool>("unregister");
    QTest::newRow("register") << false;
    QTest::newRow("unregister") << true;
}

void TestWindowGrabber::sinkChangeWaitsForDelivery()
{
    QFETCH(bool, unregister);

    Rig rig(25);
    GrabberTestSink other;
    if (unregister)
        QCOMPARE(rig.grabber->RegisterDataCallback(&other), 0);

    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    std::atomic<bool> inDelivery{false};
    // Starts at 1, which is neither of the two results, so a call that did not finish cannot pass
    // for a success.
    std::atomic<int> result{1};
    // -1 until the worker's call returns, then 1 if the delivery was still going on and 0 if it
    // had ended.
    std::atomic<int> returnedDuringDelivery{-1};
    std::thread worker;
    std::atomic<bool> first{true};

    // During the first delivery another thread changes the sinks; it must not get through
    // before the delivery ends. The delivery gives it a fair while to do so.
    rig.sink.during = [&] {
        // Only the first delivery starts a worker; a second one would assign over a thread that
        // has not been joined, which ends the program.
        if (!first.exchange(false))
            return;
        inDelivery = true;
        worker = std::thread([&] {
            result = unregister ? rig.grabber->UnregisterDataCallback(&other)
                                : rig.grabber->RegisterDataCallback(&other);
            returnedDuringDelivery = inDelivery ? 1 : 0;
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
            changed.notify_all();
        });
        std::unique_lock<std::mutex> lock(mutex);
        // This waits in real time, not by the rig's clock. If the change gets through too early,
        // done ends the wait at once; otherwise it gives up after 300 ms. The lock is free while
        // waiting, so the worker can set done.
        changed.wait_for(lock, std::chrono::milliseconds(300), [&] { return done; });
        // Cleared before the callback returns, and so before the grabber can let the waiting
        // worker through; a worker that waited properly therefore reads false.
        inDelivery = false;
    };
    QCOMPARE(rig.grabber->StartGrab(), 0);
    QTRY_VERIFY(returnedDuringDelivery != -1);
    QCOMPARE(rig.grabber->StopGrab(), 0);
    // Joined before the mutex and the condition variable go, as the worker may still be using them
    // after storing its answer.
    worker.join();
    QCOMPARE(result.load(), 0);
    QCOMPARE(returnedDuringDelivery.load(), 0);
    // Shows that the change really took effect: an unregistered sink is no longer found, and a
    // newly registered one can be taken out.
    QCOMPARE(rig.grabber->UnregisterDataCallback(&other), unregister ? -1 : 0);
}

void TestWindowGrabber::cursorDrawnOverClientArea_data()
{
    QTest::addColumn<QPoint>("at"); // cursor position relative to the client origin
    QTest::addColumn<bool>("showing");
    QTest::addColumn<QRect>("drawn"); // in the frame; empty: not drawn

    // A 6 x 6 cursor with its hot spot at (2, 2) over a 40 x 30 client area.
    QTest::newRow("inside") << QPoint(10, 10) << true << QRect(8, 8, 6, 6);
    // The image starts at (-2, -2), so two rows and two columns are cut off and 4 x 4 pixels
    // remain.
    QTest::newRow("top-left corner") << QPoint(0, 0) << true << QRect(0, 0, 4, 4);
    QTest::newRow("left border line") << QPoint(0, 15) << true << QRect(0, 13, 4, 6);
    // The position (40, 30) lies one past the last pixel (39, 29) but still counts as inside; 2 x
    // 2 pixels of the image reach into the frame.
    QTest::newRow("bottom-right border line") << QPoint(40, 30) << true << QRect(38, 28, 2, 2);
    // The position decides, not the overlap: an image starting at x 39 would still cover the last
    // column, yet nothing is drawn.
    QTest::newRow("right of the border") << QPoint(41, 15) << true << QRect();
    QTest::newRow("left of the border") << QPoint(-1, 15) << true << QRect();
    QTest::newRow("above the border") << QPoint(20, -1) << true << QRect();
    QTest::newRow("below the border") << QPoint(20, 31) << true << QRect();
    QTest::newRow("not showing") << QPoint(10, 10) << false << QRect();
}

void TestWindowGrabber::cursorDrawnOverClientArea()
{
    QFETCH(QPoint, at);
    QFETCH(bool, showing);
    QFETCH(QRect, drawn);

    const QPoint origin(100, 200);
    const QSize size(40, 30);
    Rig rig(25, size);
    rig.source->setClientOrigin(origin);
    // The cursor's position is given in the same coordinates as the client origin: (10, 10) inside
    // the window is (110, 210) here, which would miss the 40 x 30 frame if the origin were not
    // taken off.
    rig.source->setCursor(solidCursor(origin + at, QPoint(2, 2), showing));
    QCOMPARE(rig.grabber->StartGrab(), 0);
    QTRY_VERIFY(rig.sink.count() >= 2);
    QCOMPARE(rig.grabber->StopGrab(), 0);

    QImage want = filled(size, kBlue);
    // An empty QRect has its bottom at -1 and its top at 0, so the loops do not run and the wanted
    // picture stays blue.
    for (int y = drawn.top(); y <= drawn.bottom(); ++y)
        for (int x = drawn.left(); x <= drawn.right(); ++x)
            want.setPixel(x, y, kRed);
    for (const GrabberTestSink::Frame &frame : rig.sink.frames())
        QCOMPARE(difference(frame.image, want), QString());
}

void TestWindowGrabber::cursorBlendsWithItsAlpha()
{
    Rig rig(25, QSize(8, 4));
    CaptureCursor cursor;
    cursor.showing = true;
    cursor.position = QPoint(1, 1);
    cursor.image = QImage(3, 1, QImage::Format_ARGB32_Premultiplied);
    cursor.image.setPixel(0, 0, 0x00000000);       // transparent
    // The colours are already multiplied by alpha. Over blue, red and green become 128 + 0 and
    // blue 128 + 255 * 127 / 255 = 255, the (128, 128, 255) expected below.
    cursor.image.setPixel(1, 0, 0x80808080);       // half white
    cursor.image.setPixel(2, 0, qRgba(0, 255, 0, 255)); // opaque green
    rig.source->setCursor(cursor);
    QCOMPARE(rig.grabber->StartGrab(), 0);
    QTRY_VERIFY(rig.sink.count() >= 1);
    QCOMPARE(rig.grabber->StopGrab(), 0);

    const QImage image = rig.sink.last().image;
    QCOMPARE(image.pixel(1, 1) & 0xffffff, kBlue & 0xffffff);
    QCOMPARE(image.pixel(2, 1) & 0xffffff, qRgb(128, 128, 255) & 0xffffff);
    QCOMPARE(image.pixel(3, 1) & 0xffffff, 0x00ff00u);
    // The cursor covers x 1 to 3 only, so the pixel right after it has to keep the window's blue.
    QCOMPARE(image.pixel(4, 1) & 0xffffff, kBlue & 0xffffff);
}

QTEST_GUILESS_MAIN(TestWindowGrabber)
#include "tst_windowgrabber.moc"
