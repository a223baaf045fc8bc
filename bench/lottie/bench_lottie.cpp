// Renders every frame of one animation at 256 x 256 with our renderer (copy of the tree,
// evaluation, painting: what the render thread and the view do per frame) and with rlottie,
// and prints the frame rates and their ratio.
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

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int kSize = 256;

struct Result
{
    qint64 frames = 0;
    qint64 nanoseconds = 0;
    double fps() const { return nanoseconds > 0 ? frames * 1e9 / nanoseconds : 0.0; }
};

// Whole passes over the animation until the time budget is used up.
Result measure(int frameCount, double seconds, const std::function<void(int)> &renderFrame)
{
    for (int i = 0; i < frameCount; ++i) // warm-up pass
        renderFrame(i);
    Result result;
    QElapsedTimer timer;
    timer.start();
    do {
        for (int i = 0; i < frameCount; ++i)
            renderFrame(i);
        result.frames += frameCount;
    } while (timer.nsecsElapsed() < qint64(seconds * 1e9));
    result.nanoseconds = timer.nsecsElapsed();
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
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

    const Result oursResult = measure(frameCount, seconds, renderOurs);
    const Result theirsResult = measure(frameCount, seconds, renderTheirs);
    lottie_animation_destroy(reference);

    std::printf("animation: %s (%d x %d, %d frames) at %d x %d\n", qPrintable(path), width, height,
                frameCount, kSize, kSize);
    std::printf("ours:    %10.1f frames/s (%lld frames)\n", oursResult.fps(), oursResult.frames);
    std::printf("rlottie: %10.1f frames/s (%lld frames)\n", theirsResult.fps(), theirsResult.frames);
    std::printf("ratio ours/rlottie: %.2f\n",
                theirsResult.fps() > 0 ? oursResult.fps() / theirsResult.fps() : 0.0);
    return 0;
}
