// A teacher puppet leaves a long class's room state behind (a few coursewares, many board
// objects on the whiteboard and stroke records), then the local student joins with a classroom
// window. Timed from the join until the window has applied the full state, the strokes are on
// the whiteboard and its scene is painted. In the same run the same key values are read with the
// sync command reader alone. Prints both times and the ratio window/reader.
//
//   bench_fullstate [--objects N] [--strokes S]
#include "boardglobaldata.h"
#include "boardscene.h"
#include "benchroom.h"
#include "boardview.h"
#include "boardwritinglayer.h"
#include "canvasview.h"
#include "classroomwindow.h"
#include "coursewarebasewidget.h"
#include "roomkeys.h"
#include "serverconfig.h"
#include "synctypeconvert.h"
#include "viewsize.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <cstdio>
#include <functional>
#include <vector>

namespace {
constexpr quint32 kRoom = 7499;
constexpr quint32 kLocal = 1499;
constexpr quint32 kTeacher = 2499;
constexpr int kSegmentsPerStroke = 20;

// Encodes one courseware's description as the JSON value stored under its meta key. Only types
// other than a board get an original URL, and main() passes boards throughout.
QByteArray meta(int id, int z, int type, int flags, const QString &name)
{
    KX::CWMetaSyncCmd m;
    m.cw_id = id;
    m.cw_zorder = z;
    m.cw_type = type;
    m.cw_flags = flags;
    m.uid = int(kTeacher);
    m.cw_name = name;
    if (type != KX::CoursewareBoard)
        m.cw_ori_url = QStringLiteral("https://files.example.org/course/9/%1").arg(name);
    return KX::ConvertSyncCmdToJson(&m);
}

// Object i on the whiteboard: texts spread over the first pages.
QByteArray object(int i)
{
    KX::BoardTextSyncEvent t;
    t.cw_id = 1;
    // The id is 16 bits wide, which is why main() caps the object count at 32000.
    t.object_id = qint16(i);
    t.creator_id = int(kTeacher);
    t.z = i;
    t.page = qint16(i % 8);
    // The multipliers scatter the texts while the remainders keep x below 19000 and y below 10600.
    // Object 1000 lands on page 0 at x 18000, y 0.
    t.pos_x = (i * 37) % 19000;
    t.pos_y = (i * 53) % 10600;
    t.width = 1200;
    t.height = 300;
    t.color = 1;
    t.font_size = 40;
    t.value = QStringLiteral("note %1").arg(i);
    return KX::ConvertSyncCmdToJson(&t);
}

// Builds piece j of a stroke as one 30-byte little-endian record; bytes not written stay zero.
// Strokes are numbered from 1 at offset 8, the number strokesIn() looks up. Pieces join end to end
// in x: for stroke 0, piece 0 runs from 300 to 320 and piece 1 from 320 to 340. Strokes sit 30 to
// a row, 600 apart, so stroke 31 starts at x 900, y 700.
QByteArray segment(int stroke, int j)
{
    uchar d[30] = {11, 2};
    qToLittleEndian<qint16>(1, d + 2);
    d[4] = 1;
    d[7] = uchar(1 + stroke % 8);
    qToLittleEndian<qint32>(qint32(stroke + 1), d + 8);
    qToLittleEndian<qint32>(300 + (stroke % 30) * 600 + j * 20, d + 12);
    qToLittleEndian<qint32>(300 + (stroke / 30) * 400, d + 16);
    qToLittleEndian<qint32>(320 + (stroke % 30) * 600 + j * 20, d + 20);
    qToLittleEndian<qint32>(310 + (stroke / 30) * 400, d + 24);
    d[28] = 50;
    return QByteArray(reinterpret_cast<const char *>(d), 30);
}

// Keeps this thread's event loop turning while it polls, since the window can only take in the
// state if its events are handled. The condition is tested before the clock, so one that already
// holds succeeds whatever the timeout. The timeout is checked between passes, so a long event
// handler can overrun it.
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

// Tells whether the last stroke is complete, taking that as the sign that the earlier ones, sent
// before it, are there too. A missing courseware, view, scene or unit just means not yet, so this
// can be polled from the moment of the join.
bool strokesIn(KX::CanvasView *canvas, int strokes)
{
    KX::CoursewareBaseWidget *board = canvas->GetCourseware(1);
    KX::BoardView *view = board ? board->GetBoardView() : nullptr;
    if (!view || !view->boardScene())
        return false;
    // The unit key holds the stroke number in the high 32 bits and the writer's uid in the low
    // ones; for 100 strokes it is 100 shifted left by 32, combined with 2499.
    KX::BoardAbstractWritingUnit *unit =
        view->boardScene()->writingLayer()->unit((quint64(strokes) << 32) | kTeacher);
    return unit && unit->lines().size() == kSegmentsPerStroke;
}

// Renders into an image so that the painting happens within this call and can be timed, instead of
// waiting for a paint event.
void paint(KX::BoardView *view)
{
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    view->render(&painter);
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("A long class's full room state in the classroom window against the reader alone.");
    parser.addHelpOption();
    parser.addOption({"objects", "Board objects on the whiteboard (20000).", "N", "20000"});
    parser.addOption({"strokes", "Stroke records, in strokes of 20 (2000).", "S", "2000"});
    parser.process(app);
    const int objects = qBound(1, parser.value("objects").toInt(), 32000);
    // The option counts records, and only whole strokes are sent: 2010 records become 100 strokes.
    // Anything below 20, or not a number, gives one stroke.
    const int strokes = qMax(1, parser.value("strokes").toInt() / kSegmentsPerStroke);
    // The window's requests after the board sync go nowhere.
    KX::ServerConfig::SetApiBaseUrlOverride(QStringLiteral("https://127.0.0.1:9/"));

    RoomPuppet teacher(kRoom, kTeacher, 9, QStringLiteral("teacher"));
    if (!teacher.join()) {
        std::fprintf(stderr, "the puppet could not join\n");
        return 1;
    }
    // The map is kept after sending because the reader is later timed on these same values. With
    // the default options it holds 20005 entries: four metas, the total and 20000 objects.
    QMap<uint, QByteArray> state;
    state.insert(KX::RoomKey::coursewareMetaKey(1), meta(1, 9, KX::CoursewareBoard, 0x1, QStringLiteral("board")));
    state.insert(KX::RoomKey::coursewareMetaKey(11), meta(11, 2, KX::CoursewareBoard, 0, QStringLiteral("page 2")));
    state.insert(KX::RoomKey::coursewareMetaKey(12), meta(12, 3, KX::CoursewareBoard, 0, QStringLiteral("page 3")));
    state.insert(KX::RoomKey::coursewareMetaKey(13), meta(13, 4, KX::CoursewareBoard, 0, QStringLiteral("page 4")));
    KX::CWTotalStateSyncCmd total;
    total.max_id = 13;
    state.insert(KX::RoomKey::kCoursewareTotalKey, KX::ConvertSyncCmdToJson(&total));
    for (int i = 1; i <= objects; ++i)
        state.insert(KX::RoomKey::boardObjectKey(quint16(i)), object(i));
    for (auto it = state.constBegin(); it != state.constEnd(); ++it)
        teacher.kvSet(it.key(), it.value());
    // Strokes go out in ascending order, each with its pieces together; strokesIn() relies on this
    // when it looks only at the last one.
    for (int i = 0; i < strokes; ++i)
        for (int j = 0; j < kSegmentsPerStroke; ++j)
            teacher.sendGraph(1, segment(i, j));
    teacher.settle();

    // The window is built and shown before the clock starts, so its construction is not part of
    // the result, and it exists before the local join brings in the state.
    KX::ClassroomWindow window;
    window.resize(1280, 800);
    window.show();
    KX::CanvasView *canvas = window.GetCanvasView();
    if (!canvas) {
        std::fprintf(stderr, "the window has no canvas\n");
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    // The wait starts only if the join succeeded, and gives up after ten minutes.
    if (!BenchRoom::joinLocal(kRoom, kLocal, 6)
        || !waitUntil([&] { return canvas->IsSynced() && strokesIn(canvas, strokes); }, 600000)) {
        std::fprintf(stderr, "the full state did not arrive whole\n");
        return 1;
    }
    // Still inside the timed span. strokesIn() has just found this courseware and its view, so
    // neither pointer is null here.
    paint(canvas->GetCourseware(1)->GetBoardView());
    const double applied = timer.elapsed() / 1000.0;

    timer.restart();
    int read = 0;
    for (auto it = state.constBegin(); it != state.constEnd(); ++it)
        read += KX::ConvertJsonToSyncCmd(it.value()) ? 1 : 0;
    const double reader = timer.elapsed() / 1000.0;
    // Each value has to parse, or the reader's time would cover less work than the window's.
    if (read != state.size()) {
        std::fprintf(stderr, "the reader refused %d values\n", int(state.size()) - read);
        return 1;
    }

    // Prints the number of records really sent, after rounding down to whole strokes, not the
    // number asked for.
    std::printf("coursewares=4 objects=%d stroke_records=%d\n", objects, strokes * kSegmentsPerStroke);
    std::printf("window %.3f s, reader %.3f s, ratio window/reader %.1f\n", applied, reader,
                reader > 0 ? applied / reader : 0.0);
    return 0;
}
