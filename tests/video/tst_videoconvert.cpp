#include "i420frame.h"
#include "videoframeconvert.h"

#include <QtTest>

#include <libyuv/convert_argb.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// What one whole-frame call of libyuv gives: the banded conversion must match it byte for byte.
std::vector<uint8_t> reference(I420Frame &frame, int argbStride)
{
    std::vector<uint8_t> argb(size_t(argbStride) * size_t(frame.height), 0);
    const uint8_t *const *p = frame.planePointers();
    libyuv::I420ToARGBMatrix(p[0], frame.strides[0], p[1], frame.strides[1], p[2],
                             frame.strides[2], argb.data(), argbStride, &libyuv::kYuvI601Constants,
                             frame.width, frame.height);
    return argb;
}

void pattern(I420Frame &frame, int seed)
{
    frame.fillPattern([seed](int x, int r) { return uint8_t(40 + (x * 13 + r * 3 + seed) % 180); },
                      [seed](int x, int r) { return uint8_t(220 - (x * 7 + r * 19 + seed) % 190); });
}

// The first row that differs, or -1. The middle rows, where the two threads mostly meet, are read
// first: the band converted last lies there, so a return before it is done shows at once.
int firstDifferentRow(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b, int stride)
{
    const size_t rows = a.size() / size_t(stride);
    const size_t middle = rows / 2 * size_t(stride);
    const size_t around = std::min(middle, size_t(128) * size_t(stride));
    for (size_t i = middle - around; i < std::min(a.size(), middle + around); ++i)
        if (a[i] != b[i])
            return int(i / size_t(stride));
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return int(i / size_t(stride));
    return -1;
}

} // namespace

class TestVideoConvert : public QObject
{
    Q_OBJECT

private slots:
    void bandsMatchOneWholeConversion_data();
    void bandsMatchOneWholeConversion();
    void framesOfSeveralThreadsAtOnce();
};

void TestVideoConvert::bandsMatchOneWholeConversion_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("padding");
    QTest::addColumn<int>("argbPadding");
    QTest::newRow("1280x720") << 1280 << 720 << 0 << 0;
    QTest::newRow("odd 1281x721, padded rows") << 1281 << 721 << 11 << 12;
    QTest::newRow("just below the banded size") << 639 << 360 << 3 << 0;
    QTest::newRow("at the banded size, one short band") << 640 << 360 << 0 << 4;
    QTest::newRow("two bands, the last of one row") << 3601 << 65 << 1 << 0;
    QTest::newRow("1920x1080") << 1920 << 1080 << 32 << 0;
}

void TestVideoConvert::bandsMatchOneWholeConversion()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, padding);
    QFETCH(int, argbPadding);

    I420Frame frame(width, height, padding);
    pattern(frame, 5);
    const int argbStride = width * 4 + argbPadding;
    const std::vector<uint8_t> expected = reference(frame, argbStride);
    // Several frames in a row: the helper then takes bands of some of them and not of others.
    for (int i = 0; i < 20; ++i) {
        std::vector<uint8_t> argb(expected.size(), 0);
        KX::convertI420ToARGB(frame.planePointers(), frame.strides, argb.data(), argbStride, width,
                              height);
        const int row = firstDifferentRow(argb, expected, argbStride);
        QVERIFY2(row < 0, qPrintable(QStringLiteral("frame %1: row %2 differs").arg(i).arg(row)));
    }
}

// Widgets deliver on threads of their own and share the one helper: no frame gets another's rows
// or misses any of its own.
void TestVideoConvert::framesOfSeveralThreadsAtOnce()
{
    constexpr int kThreads = 4;
    constexpr int kFrames = 150;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            I420Frame frame(1280 - 64 * t, 720 - 2 * t, t);
            pattern(frame, 40 * t);
            const int stride = frame.width * 4;
            const std::vector<uint8_t> expected = reference(frame, stride);
            std::vector<uint8_t> argb(expected.size());
            for (int i = 0; i < kFrames; ++i) {
                std::fill(argb.begin(), argb.end(), uint8_t(0));
                KX::convertI420ToARGB(frame.planePointers(), frame.strides, argb.data(), stride,
                                      frame.width, frame.height);
                if (argb != expected)
                    failures.fetch_add(1);
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(failures.load(), 0);
}

QTEST_GUILESS_MAIN(TestVideoConvert)
#include "tst_videoconvert.moc"
