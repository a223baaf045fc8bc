/*
 * Feeds I420 frames made in memory to the video display surfaces and checks sizes, buffer strides
 * and painted pixels. Frames mostly enter through setFrame or storeFrame on a worker thread, while
 * the test's own thread grabs the widget and compares it with colours worked out in I420Frame. The
 * painter widget is checked down to its pixels; the OpenGL surface is used here only for what it
 * stores. Each test builds its own widgets and frames, so the tests share no state.
 */
#include "i420frame.h"
#include "videodisplaygdiwidget.h"
#include "videodisplayopenglwidgetimpl.h"

#include <QSignalSpy>
#include <QtTest>

#include <atomic>

using KX::VideoDisplayGDIWidget;

namespace {

// Counts paint events, so a test can tell one merged repaint from a repaint per frame. grab()
// paints through the same handler and raises the count too, so read it before grabbing.
class CountingGDIWidget : public VideoDisplayGDIWidget
{
public:
    using VideoDisplayGDIWidget::VideoDisplayGDIWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        VideoDisplayGDIWidget::paintEvent(event);
    }
};

// One frame's colour everywhere. Scaling and the converter's SIMD and scalar paths may round a
// channel by one or two; a torn image mixes frames whose colours lie 13 or more apart.
bool isUniform(const QImage &image, QRgb *colour)
{
    // Every pixel is held against the top left one, so the image must not be empty. The result in
    // colour is written only when the whole image passes.
    const QRgb first = image.pixel(0, 0);
    for (int r = 0; r < image.height(); ++r)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, r);
            if (qAbs(qRed(p) - qRed(first)) > 2 || qAbs(qGreen(p) - qGreen(first)) > 2
                || qAbs(qBlue(p) - qBlue(first)) > 2)
                return false;
        }
    *colour = first;
    return true;
}

} // namespace

class TestVideoFrames : public QObject
{
    Q_OBJECT

private slots:
    void convertsOddFramesWithStrides_data();
    void convertsOddFramesWithStrides();
    void planeBufferStrides_data();
    void planeBufferStrides();
    void backgroundBeforeFirstFrameAndAfterClear();
    void ignoresInvalidFrames();
    void scaleTarget();
    void framesWhileGuiBusyPaintOnceWithTheLast();
    void noTearingWhileFramesArrive();
};

void TestVideoFrames::convertsOddFramesWithStrides_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("padding");
    QTest::newRow("1x1") << 1 << 1 << 3;
    QTest::newRow("3x3") << 3 << 3 << 1;
    QTest::newRow("641x361") << 641 << 361 << 13;
    QTest::newRow("64x36 tight rows") << 64 << 36 << 0;
    QTest::newRow("97x2") << 97 << 2 << 5;
}

// The widget has the frame's size, so the converted frame is painted pixel for pixel.
void TestVideoFrames::convertsOddFramesWithStrides()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, padding);

    I420Frame frame(width, height, padding);
    frame.fillPattern([](int x, int r) { return uint8_t(64 + (x * 29 + r * 7) % 128); },
                      [](int x, int r) { return uint8_t(200 - (x * 5 + r * 31) % 150); });

    VideoDisplayGDIWidget widget;
    widget.setFixedSize(width, height);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));

    runOnWorker([&] { widget.setFrame(frame.planePointers(), frame.strides, width, height); });
    QCOMPARE(widget.convertedSize(), QSize(width, height));
    QCOMPARE(widget.scaledSize(), QSize(width, height));

    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.size(), QSize(width, height));
    int worst = 0;
    QPoint worstAt;
    for (int r = 0; r < height; ++r)
        for (int x = 0; x < width; ++x) {
            // expectedAt takes the nearest chroma sample without blending: pixels 0 and 1 share
            // column 0, and pixel 640 of a 641 wide frame uses column 320, the last one.
            const int d = colourDistance(image.pixel(x, r), frame.expectedAt(x, r));
            if (d > worst) {
                worst = d;
                worstAt = QPoint(x, r);
            }
        }
    QVERIFY2(worst <= 3, qPrintable(QStringLiteral("off by %1 at %2,%3")
                                        .arg(worst).arg(worstAt.x()).arg(worstAt.y())));
}

void TestVideoFrames::planeBufferStrides_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("yStride");
    QTest::addColumn<int>("uvStride");
    // Widths round up to the next multiple of 4: 641 gives 644, and its chroma width (641 + 1) / 2
    // = 321 gives 324. A width that is already a multiple, such as 1280, stays as it is.
    QTest::newRow("641 wide") << 641 << 361 << 644 << 324;
    QTest::newRow("1x1") << 1 << 1 << 4 << 4;
    QTest::newRow("6 wide, chroma 3") << 6 << 5 << 8 << 4;
    QTest::newRow("1280x720") << 1280 << 720 << 1280 << 640;
    QTest::newRow("9 wide, chroma 5") << 9 << 9 << 12 << 8;
}

// Rows of the OpenGL widget's buffers are a multiple of 4 bytes: the texture uploads rely on it.
void TestVideoFrames::planeBufferStrides()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, yStride);
    QFETCH(int, uvStride);

    KX::VideoDisplayOpenGLWidgetImpl surface;
    // The source rows have 7 bytes of padding, so at 641 wide they are 648 and 328 bytes long. The
    // expected 644 and 324 therefore show that the surface lays out rows itself instead of taking
    // over the source strides.
    I420Frame frame(width, height);
    frame.fill(100, 110, 120);
    runOnWorker([&] { surface.storeFrame(frame.planePointers(), frame.strides, width, height); });
    QCOMPARE(surface.frameSize(), QSize(width, height));
    const std::array<int, 3> strides = surface.frameStrides();
    QCOMPARE(strides[0], yStride);
    QCOMPARE(strides[1], uvStride);
    QCOMPARE(strides[2], uvStride);

    surface.clearFrame();
    QCOMPARE(surface.frameSize(), QSize(0, 0));
    QCOMPARE(surface.frameStrides()[0], 0);
}

void TestVideoFrames::backgroundBeforeFirstFrameAndAfterClear()
{
    VideoDisplayGDIWidget widget;
    widget.setFixedSize(40, 30);
    QCOMPARE(widget.grab().toImage().pixel(20, 15), qRgb(0, 0, 0));

    widget.setBackgroundColor(QColor(10, 120, 200));
    I420Frame frame(40, 30);
    frame.fill(235, 128, 128);
    widget.setFrame(frame.planePointers(), frame.strides, 40, 30);
    QVERIFY(colourDistance(widget.grab().toImage().pixel(20, 15), qRgb(255, 255, 255)) <= 2);

    widget.clearFrame();
    QCOMPARE(widget.convertedSize(), QSize(0, 0));
    QCOMPARE(widget.scaledSize(), QSize(0, 0));
    QCOMPARE(widget.grab().toImage().pixel(20, 15), qRgb(10, 120, 200));
}

void TestVideoFrames::ignoresInvalidFrames()
{
    VideoDisplayGDIWidget widget;
    QSignalSpy spy(&widget, &KX::VideoDisplayWidget::displayFrame);
    I420Frame frame(8, 8);
    frame.fill(50, 60, 70);
    // Only the U pointer is missing, so testing the first pointer alone would let this frame
    // through.
    const uint8_t *missingU[3] = {frame.planes[0].data(), nullptr, frame.planes[2].data()};

    widget.setFrame(missingU, frame.strides, 8, 8);
    widget.setFrame(frame.planePointers(), frame.strides, 0, 8);
    widget.setFrame(frame.planePointers(), frame.strides, 8, -2);
    widget.setFrame(nullptr, frame.strides, 8, 8);
    QCOMPARE(widget.convertedSize(), QSize(0, 0));
    QCOMPARE(spy.count(), 0);
}

void TestVideoFrames::scaleTarget()
{
    VideoDisplayGDIWidget widget;
    widget.resize(50, 30);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));

    I420Frame frame(101, 61);
    // These values give nearly pure red: red is 75.66 + 1.596 * 112 = 254.4, while green and blue
    // come out just below 0 and are clamped.
    frame.fill(81, 90, 240);
    auto deliver = [&] {
        runOnWorker([&] { widget.setFrame(frame.planePointers(), frame.strides, 101, 61); });
    };

    deliver();
    QCOMPARE(widget.scaledSize(), QSize(50, 30));

    widget.resize(70, 40);
    deliver();
    QCOMPARE(widget.scaledSize(), QSize(70, 40));

    // A video size larger in one dimension only does not count.
    widget.setVideoSize(QSize(640, 20));
    deliver();
    QCOMPARE(widget.scaledSize(), QSize(70, 40));

    // Larger in both: frames are scaled to it, and the painter shrinks them to the widget.
    widget.setVideoSize(QSize(320, 180));
    deliver();
    QCOMPARE(widget.scaledSize(), QSize(320, 180));
    const QRgb red = I420Frame::expectedRgb(81, 90, 240);
    QVERIFY(colourDistance(widget.grab().toImage().pixel(35, 20), red) <= 3);
}

void TestVideoFrames::framesWhileGuiBusyPaintOnceWithTheLast()
{
    CountingGDIWidget widget;
    widget.setFixedSize(32, 24);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    // Showing the widget queues paints of its own. They are run off before the count is reset, or
    // they would be counted with the frames'.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    widget.paints = 0;

    QSignalSpy spy(&widget, &KX::VideoDisplayWidget::displayFrame);
    // The GUI thread waits for the worker, so every repaint request is still queued afterwards.
    runOnWorker([&] {
        I420Frame frame(32, 24);
        for (int i = 0; i < 30; ++i) {
            // Luma climbs from 20 to 223 in steps of 7, about 8 levels of grey per frame, so the
            // tolerance of 2 at the end tells the last frame from the one before it.
            frame.fill(uint8_t(20 + i * 7), 128, 128);
            widget.setFrame(frame.planePointers(), frame.strides, 32, 24);
        }
    });
    // The spy is connected directly and so records on the worker's thread; the join inside
    // runOnWorker makes the count complete here.
    QCOMPARE(spy.count(), 30);
    QCOMPARE(widget.paints, 0);

    QTRY_VERIFY_WITH_TIMEOUT(widget.paints >= 1, 2000);
    // After the first paint the queue is drained once more, so that a second repaint still waiting
    // would raise the count above 1.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(widget.paints, 1);
    const QRgb last = I420Frame::expectedRgb(20 + 29 * 7, 128, 128);
    QVERIFY(colourDistance(widget.grab().toImage().pixel(16, 12), last) <= 2);
}

// Frames of changing sizes keep arriving while the GUI thread paints: every painted image is
// one whole frame, and the buffers are never read while they are replaced.
void TestVideoFrames::noTearingWhileFramesArrive()
{
    VideoDisplayGDIWidget painter;
    painter.setFixedSize(48, 28);
    painter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&painter));
    KX::VideoDisplayOpenGLWidgetImpl surface;

    std::atomic<bool> stop{false};
    std::thread worker;
    // A failed check returns early: the worker must still stop before the widgets go.
    struct Joiner
    {
        std::atomic<bool> &stop;
        std::thread &thread;
        ~Joiner()
        {
            // The flag has to be set before the join, as the worker's loop ends on nothing else
            // and the join would wait forever. The joiner is declared after the widgets, flag and
            // thread, so it is destroyed before them.
            stop = true;
            if (thread.joinable())
                thread.join();
        }
    } joiner{stop, worker};
    worker = std::thread([&] {
        I420Frame sizes[3] = {I420Frame(97, 55, 3), I420Frame(48, 28, 0), I420Frame(33, 17, 9)};
        for (int i = 0; !stop.load(); ++i) {
            I420Frame &frame = sizes[i % 3];
            // Luma stays within 16 to 235 and wraps: i = 16 gives 224 and i = 17 gives 17. Neutral
            // chroma keeps each frame grey, which the red against green check below relies on.
            frame.fill(uint8_t(16 + (i * 13) % 220), 128, 128);
            painter.setFrame(frame.planePointers(), frame.strides, frame.width, frame.height);
            surface.storeFrame(frame.planePointers(), frame.strides, frame.width, frame.height);
        }
    });

    for (int i = 0; i < 60; ++i) {
        const QImage image = painter.grab().toImage();
        QRgb colour = 0;
        QVERIFY2(isUniform(image, &colour), qPrintable(QStringLiteral("grab %1 torn").arg(i)));
        QVERIFY(qAbs(qRed(colour) - qGreen(colour)) <= 2);
        const QSize size = surface.frameSize();
        // Empty is allowed because no frame may have been stored yet or the surface was just
        // cleared. Otherwise width and height must belong to the same frame; 97x28 would mean they
        // were read halfway through a change.
        QVERIFY(size.isEmpty() || size == QSize(97, 55) || size == QSize(48, 28) || size == QSize(33, 17));
        if (i % 10 == 0)
            surface.clearFrame();
        QCoreApplication::processEvents();
    }
}

QTEST_MAIN(TestVideoFrames)
#include "tst_videoframes.moc"
