// Renders every frame of one animation at 256 x 256 with our renderer (copy of the tree,
// evaluation, painting: what the render thread and the view do per frame) and with rlottie,
// and prints the frame rates and their ratio.
//
// Before timing, every frame of both is compared pixel by pixel: both renderers must have drawn
// the same picture (antialiased edges may differ a little), or the rates mean nothing.
// Goal: ours at least twice rlottie's frame rate, with the pictures the same.
//
//   bench_lottie [resource or file] [--seconds S] [--dump DIR]

#include "batchrenderer.h"
#include "bmbase.h"
#include "lottierasterrenderer.h"

#include <rlottie_capi.h>

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>

namespace {

constexpr int kSize = 256;
// What antialiasing and gradient rounding may leave between two renderers of one picture.
constexpr double kMostMeanDifference = 2.0;
constexpr double kMostFarShare = 0.01;

struct Result
{
    qint64 frames = 0;
    qint64 nanoseconds = 0;
    double cpuSeconds = 0; // of the whole process: rlottie rasterises on a pool of threads
    double fps() const { return nanoseconds > 0 ? frames * 1e9 / nanoseconds : 0.0; }
    double cpuMsPerFrame() const { return frames > 0 ? cpuSeconds * 1000 / double(frames) : 0.0; }
};

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Whole passes over the animation until the time budget is used up.
Result measure(int frameCount, double seconds, const std::function<void(int)> &renderFrame)
{
    for (int i = 0; i < frameCount; ++i) // warm-up pass
        renderFrame(i);
    Result result;
    QElapsedTimer timer;
    timer.start();
    const double cpu0 = processCpuSeconds();
    do {
        for (int i = 0; i < frameCount; ++i)
            renderFrame(i);
        result.frames += frameCount;
    } while (timer.nsecsElapsed() < qint64(seconds * 1e9));
    result.nanoseconds = timer.nsecsElapsed();
    result.cpuSeconds = processCpuSeconds() - cpu0;
    return result;
}

// The threads of this process now (rlottie starts its pool with its first frame).
int threadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Renders every frame of a Lottie animation at 256 x 256 with our renderer and with rlottie,\n"
        "compares the pictures frame by frame, and prints both frame rates and their ratio.\n"
        "Goal: ours at least 2.00 x rlottie's frame rate, with the same pictures.");
    parser.addHelpOption();
    parser.addPositionalArgument("animation", "Lottie file or resource", "[animation]");
    QCommandLineOption secondsOption("seconds", "Time per renderer", "seconds", "2");
    QCommandLineOption dumpOption("dump", "Write every frame of both renderers as PNG", "dir");
    parser.addOption(secondsOption);
    parser.addOption(dumpOption);
    parser.process(app);
    const QString path = parser.positionalArguments().value(0, ":/Lottie/PraiseAnimation.json");
    const double seconds = qMax(0.1, parser.value(secondsOption).toDouble());

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }
    const QByteArray json = file.readAll();
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    const int width = root.value("w").toInt();
    const int height = root.value("h").toInt();
    const int firstFrame = root.value("ip").toInt();
    const int frameCount = root.value("op").toInt() - firstFrame;
    if (width <= 0 || height <= 0 || frameCount <= 0) {
        std::fprintf(stderr, "%s has no size or no frames\n", qPrintable(path));
        return 1;
    }

    std::unique_ptr<BMBase> blueprint(new BMBase);
    if (BatchRenderer::parse(blueprint.get(), json) != 0) {
        std::fprintf(stderr, "%s does not parse\n", qPrintable(path));
        return 1;
    }
    Lottie_Animation *reference = lottie_animation_from_data(json.constData(), "bench", "");
    if (!reference) {
        std::fprintf(stderr, "rlottie cannot load %s\n", qPrintable(path));
        return 1;
    }

    QImage ours(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    auto renderOurs = [&](int index) {
        const int frame = firstFrame + index;
        std::unique_ptr<BMBase> tree(blueprint->clone());
        for (BMBase *child : tree->children()) {
            if (child->active(frame))
                child->updateProperties(frame);
        }
        ours.fill(Qt::transparent);
        QPainter painter(&ours);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(qreal(kSize) / width, qreal(kSize) / height);
        LottieRasterRenderer renderer(&painter);
        for (const BMBase *child : tree->children()) {
            if (child->active(frame))
                child->render(renderer);
        }
    };
    QImage theirs(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    auto renderTheirs = [&](int index) {
        theirs.fill(Qt::transparent);
        lottie_animation_render(reference, size_t(index), reinterpret_cast<uint32_t *>(theirs.bits()),
                                kSize, kSize, size_t(theirs.bytesPerLine()));
    };

    if (parser.isSet(dumpOption)) {
        const QDir dir(parser.value(dumpOption));
        QDir().mkpath(dir.path());
        for (int i = 0; i < frameCount; ++i) {
            renderOurs(i);
            renderTheirs(i);
            ours.save(dir.filePath(QString("ours_%1.png").arg(i, 3, 10, QChar('0'))));
            theirs.save(dir.filePath(QString("rlottie_%1.png").arg(i, 3, 10, QChar('0'))));
        }
    }

    // The same pictures: per frame, the mean difference of a channel and the share of pixels
    // whose largest channel difference is more than a quarter of the range.
    double worstMean = 0, worstShare = 0;
    int worstFrame = 0;
    for (int i = 0; i < frameCount; ++i) {
        renderOurs(i);
        renderTheirs(i);
        qint64 sum = 0, far = 0;
        for (int y = 0; y < kSize; ++y) {
            const auto *a = reinterpret_cast<const uchar *>(ours.constScanLine(y));
            const auto *b = reinterpret_cast<const uchar *>(theirs.constScanLine(y));
            for (int x = 0; x < kSize; ++x) {
                int most = 0;
                for (int c = 0; c < 4; ++c) {
                    const int d = std::abs(int(a[x * 4 + c]) - int(b[x * 4 + c]));
                    sum += d;
                    most = std::max(most, d);
                }
                far += most > 64;
            }
        }
        const double mean = double(sum) / (double(kSize) * kSize * 4);
        const double share = double(far) / (double(kSize) * kSize);
        if (mean > worstMean || share > worstShare)
            worstFrame = i;
        worstMean = std::max(worstMean, mean);
        worstShare = std::max(worstShare, share);
    }
    const bool same = worstMean <= kMostMeanDifference && worstShare <= kMostFarShare;

    const Result oursResult = measure(frameCount, seconds, renderOurs);
    const Result theirsResult = measure(frameCount, seconds, renderTheirs);
    lottie_animation_destroy(reference);

    std::printf("animation: %s (%d x %d, %d frames) at %d x %d\n", qPrintable(path), width, height,
                frameCount, kSize, kSize);
    std::printf("ours:    %10.1f frames/s (%lld frames), %.3f ms of CPU a frame\n", oursResult.fps(), oursResult.frames,
                oursResult.cpuMsPerFrame());
    std::printf("rlottie: %10.1f frames/s (%lld frames), %.3f ms of CPU a frame, on %d threads\n", theirsResult.fps(),
                theirsResult.frames, theirsResult.cpuMsPerFrame(), threadCount());
    const double ratio = theirsResult.fps() > 0 ? oursResult.fps() / theirsResult.fps() : 0.0;
    std::printf("pictures: worst frame %d, mean channel difference %.2f, %.2f %% of pixels off by more "
                "than 64 (%s)\n",
                worstFrame, worstMean, worstShare * 100, same ? "the same" : "DIFFERENT");
    std::printf("ratio ours/rlottie: %.2f (CPU a frame, rlottie/ours: %.2f)\n", ratio,
                oursResult.cpuMsPerFrame() > 0 ? theirsResult.cpuMsPerFrame() / oursResult.cpuMsPerFrame() : 0.0);
    const bool met = same && ratio >= 2.0;
    std::printf("goal: ours >= 2.00 x rlottie's frame rate, the same pictures: %s\n", met ? "met" : "NOT met");
    return same ? (met ? 0 : 3) : 1;
}
