// A student puppet sends strokes through the room stand-in to a shown plain board: first before
// the local user joins (the strokes then arrive as the join bulk), then live. Each mode is timed
// from the first record sent until the board's scene is painted into an image. In the same run a
// bare QGraphicsScene gets the same strokes as path items and paints them. Prints both times and
// the ratio board/bare of each mode. Every stroke is checked on the board, whole, before the ratios
// count: both sides then drew the same strokes.
// Goal: board/bare at most 2.0 in both modes.
//
//   bench_remotestrokes [--strokes N] [--segments S]

#include "boardglobaldata.h"
#include "boardscene.h"
#include "benchroom.h"
#include "boardwritinglayer.h"
#include "classroomwindow.h"
#include "plainboardview.h"
#include "viewsize.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {
constexpr quint32 kRoom = 7399;
constexpr quint32 kLocal = 1399;
constexpr quint32 kStudent = 2399;
constexpr qint16 kBoard = 3;

// Segment j of stroke i on the logical grid of page 0: short wavy strokes over the page.
QPoint pointOf(int stroke, int j)
{
    const int row = stroke % 40;
    const int column = (stroke / 40) % 40;
    return QPoint(200 + column * 470 + j * 20, 200 + row * 260 + int(60 * std::sin(j / 3.0)));
}

QByteArray segment(int stroke, int j)
{
    uchar d[30] = {11, 2};
    qToLittleEndian<qint16>(kBoard, d + 2);
    d[4] = 1;
    d[7] = uchar(1 + stroke % 8);
    qToLittleEndian<qint32>(qint32(stroke + 1), d + 8);
    const QPoint a = pointOf(stroke, j);
    const QPoint b = pointOf(stroke, j + 1);
    qToLittleEndian<qint32>(a.x(), d + 12);
    qToLittleEndian<qint32>(a.y(), d + 16);
    qToLittleEndian<qint32>(b.x(), d + 20);
    qToLittleEndian<qint32>(b.y(), d + 24);
    d[28] = 50;
    return QByteArray(reinterpret_cast<const char *>(d), 30);
}

QImage paint(QGraphicsScene *scene, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

int strokesDone(KX::PlainBoardView *view, int offset, int strokes, int segments)
{
    KX::BoardWritingLayer *layer = view->boardScene()->writingLayer();
    const quint64 last = (quint64(offset + strokes) << 32) | kStudent;
    KX::BoardAbstractWritingUnit *unit = layer->unit(last);
    return unit && unit->lines().size() == segments;
}

// The same strokes as bare path items in scene coordinates, painted once.
double bare(int offset, int strokes, int segments, const QSize &size)
{
    QElapsedTimer t;
    t.start();
    QGraphicsScene scene(0, 0, size.width(), size.height() * 50);
    scene.setItemIndexMethod(QGraphicsScene::NoIndex);
    const double f = size.height() / 10800.0;
    for (int i = offset; i < offset + strokes; ++i) {
        QPainterPath path;
        for (int j = 0; j < segments; ++j) {
            const QPoint a = pointOf(i, j);
            const QPoint b = pointOf(i, j + 1);
            path.moveTo(a.x() * f, a.y() * f);
            path.lineTo(b.x() * f, b.y() * f);
        }
        auto *item = scene.addPath(path, QPen(Qt::blue, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        item->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    }
    const QImage image = paint(&scene, size);
    return image.isNull() ? -1 : t.elapsed() / 1000.0;
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Remote strokes on a shown plain board against a bare scene of path items, as a\n"
                                     "join bulk and live. Goal: board/bare <= 2.0 in both modes.");
    parser.addHelpOption();
    parser.addOption({"strokes", "Strokes per mode (10000).", "N", "10000"});
    parser.addOption({"segments", "Segments per stroke (20).", "S", "20"});
    parser.process(app);
    const int strokes = qMax(1, parser.value("strokes").toInt());
    const int segments = qMax(1, parser.value("segments").toInt());
    const QSize size(1280, 720);
    KX::SetLocalViewSize(size.width(), size.height());

    // The student draws before the local user is in the room: a join bulk.
    RoomPuppet student(kRoom, kStudent, 6, QStringLiteral("bench"));
    if (!student.join()) {
        std::fprintf(stderr, "the puppet could not join\n");
        return 1;
    }
    KX::PlainBoardView view;
    view.resize(size);
    view.show();
    view.setBoardId(kBoard);
    KX::ClassroomWindow window;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < strokes; ++i)
        for (int j = 0; j < segments; ++j)
            student.sendGraph(1, segment(i, j));
    if (!BenchRoom::joinLocal(kRoom, kLocal, 9)
        || !waitUntil([&] { return strokesDone(&view, 0, strokes, segments); }, 600000)) {
        std::fprintf(stderr, "the join bulk did not arrive whole\n");
        return 1;
    }
    paint(view.boardScene(), size);
    const double bulk = timer.elapsed() / 1000.0;
    const double bulkBare = bare(0, strokes, segments, size);

    timer.restart();
    for (int i = strokes; i < 2 * strokes; ++i)
        for (int j = 0; j < segments; ++j)
            student.sendGraph(1, segment(i, j));
    if (!waitUntil([&] { return strokesDone(&view, strokes, strokes, segments); }, 600000)) {
        std::fprintf(stderr, "the live strokes did not arrive whole\n");
        return 1;
    }
    paint(view.boardScene(), size);
    const double live = timer.elapsed() / 1000.0;
    const double liveBare = bare(strokes, strokes, segments, size);

    int whole = 0;
    for (int i = 0; i < 2 * strokes; ++i) {
        KX::BoardAbstractWritingUnit *unit = view.boardScene()->writingLayer()->unit((quint64(i + 1) << 32) | kStudent);
        whole += unit && unit->lines().size() == segments;
    }
    std::printf("strokes=%d segments=%d\n", strokes, segments);
    std::printf("board: %d of %d strokes whole (%s)\n", whole, 2 * strokes, whole == 2 * strokes ? "the same work" : "MISSING");
    std::printf("bulk: board %.3f s, bare %.3f s, ratio board/bare %.2f\n", bulk, bulkBare, bulk / bulkBare);
    std::printf("live: board %.3f s, bare %.3f s, ratio board/bare %.2f\n", live, liveBare, live / liveBare);
    const bool met = whole == 2 * strokes && bulk / bulkBare <= 2.0 && live / liveBare <= 2.0;
    std::printf("goal: board/bare <= 2.00 live and bulk: %s\n", met ? "met" : "NOT met");
    return whole == 2 * strokes ? (met ? 0 : 3) : 1;
}
