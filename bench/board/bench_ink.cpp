// Pointer-to-ink latency on a 1920 x 1080 plain board, shown as in the classroom. Boards holding
// 0, 1,000, 10,000 and 50,000 strokes are written to a board file by the board's own writer and
// loaded from it; then a pen stroke is drawn by mouse events at 240 per second for 2 s. For each
// event the time from its delivery to the end of the next paint of the board's viewport is kept;
// the median and the 99th percentile are printed per board, beside the same figures for the
// floor: a bare QGraphicsView with one QPainterPath item fed the same events. It also times
// switching to an empty page on each board, and a local stroke drawn while a room puppet sends
// remote strokes. The goals are checked and printed last.
//
//   bench_ink [--sizes 0,1000,10000,50000] [--remote N]

#include "boardglobaldata.h"
#include "boardeventhandler.h"
#include "boardinput.h"
#include "boardscene.h"
#include "benchroom.h"
#include "boardwritinglayer.h"
#include "classroomwindow.h"
#include "plainboardview.h"
#include "ploginmanager.h"
#include "viewsize.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPaintEvent>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {
constexpr int kRate = 240;        // events per second
constexpr int kEvents = 2 * kRate; // two seconds
constexpr int kSegments = 12;     // segments of each stroke already on a board
constexpr quint32 kRoom = 7499;
constexpr quint32 kLocal = 1499;
constexpr quint32 kStudent = 2499;
constexpr qint16 kBoard = 3;
const QSize kSize(1920, 1080);

// Ends of paints of one viewport, and the delivery times of the events they answer.
struct PaintClock
{
    QElapsedTimer clock;
    std::vector<qint64> waiting; // deliveries not yet shown, in ns
    std::vector<double> latencies; // ms
    qint64 lastPaintEnd = 0;

    void delivered() { waiting.push_back(clock.nsecsElapsed()); }
    void painted()
    {
        lastPaintEnd = clock.nsecsElapsed();
        for (qint64 t : waiting)
            latencies.push_back((lastPaintEnd - t) / 1e6);
        waiting.clear();
    }
};

// Times the end of every paint of a view's viewport.
class PaintTimer : public QObject
{
public:
    PaintTimer(QWidget *viewport, PaintClock *clock) : m_viewport(viewport), m_clock(clock)
    {
        viewport->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_viewport && event->type() == QEvent::Paint && !m_inside) {
            // Paint now, through the widget's own handler, to know when it ended.
            m_inside = true;
            QCoreApplication::sendEvent(m_viewport, event);
            m_inside = false;
            m_clock->painted();
            return true;
        }
        return false;
    }

private:
    QWidget *m_viewport;
    PaintClock *m_clock;
    bool m_inside = false;
};

// Event i of the measured stroke, in viewport coordinates: a wave across the screen.
QPoint strokePoint(int i)
{
    return QPoint(120 + i * 3, 540 + int(220 * std::sin(i / 25.0)));
}

// Segment end j of stored stroke s on the logical grid of its page: short waves, 1,600 strokes
// to a page, page after page.
QPoint storedPoint(int s, int j)
{
    const int row = (s % 1600) / 40;
    const int column = s % 40;
    return QPoint(200 + column * 475 + j * 30, 150 + row * 265 + int(80 * std::sin((j + s) / 2.0)));
}

// The local user's segment of a stored stroke as the room carries it, with its sender.
QByteArray storedSegment(int s, int j)
{
    uchar d[34] = {11, 2};
    qToLittleEndian<qint16>(kBoard, d + 2);
    qToLittleEndian<qint16>(qint16(s / 1600), d + 5);
    d[7] = uchar(1 + s % 8);
    qToLittleEndian<qint32>(qint32(s + 1), d + 8);
    const QPoint a = storedPoint(s, j);
    const QPoint b = storedPoint(s, j + 1);
    qToLittleEndian<qint32>(a.x(), d + 12);
    qToLittleEndian<qint32>(a.y(), d + 16);
    qToLittleEndian<qint32>(b.x(), d + 20);
    qToLittleEndian<qint32>(b.y(), d + 24);
    d[28] = 50;
    qToLittleEndian<qint32>(qint32(kLocal), d + 30);
    return QByteArray(reinterpret_cast<const char *>(d), 34);
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Writes a board file of that many strokes of the local user's with the board's own writer.
bool writeBoard(const QString &path, int strokes)
{
    KX::PlainBoardView view;
    view.resize(kSize);
    view.setBoardId(kBoard);
    for (int s = 0; s < strokes; ++s) {
        QList<QByteArray> records;
        for (int j = 0; j < kSegments; ++j)
            records << storedSegment(s, j);
        view.eventHandler()->applyGraphEvents(records, false); // one stroke, one undo step
    }
    return view.saveDataToFile(path) >= 0;
}

// Sends the stroke's events on their schedule and waits for the last one to be shown.
void drawStroke(QWidget *viewport, PaintClock *clock, const std::function<void(int)> &perEvent = {})
{
    QElapsedTimer schedule;
    schedule.start();
    int next = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        while (next < kEvents && schedule.nsecsElapsed() >= qint64(next) * 1000000000 / kRate) {
            const QPoint p = strokePoint(next);
            clock->delivered();
            if (next == 0)
                BoardInput::mouse(viewport, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
            else if (next == kEvents - 1)
                BoardInput::mouse(viewport, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
            else
                BoardInput::mouse(viewport, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
            if (perEvent)
                perEvent(next);
            ++next;
        }
    });
    tick.start();
    waitUntil([&] { return next >= kEvents && clock->waiting.empty(); }, 60000);
    tick.stop();
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const double rank = std::ceil(p * double(v.size())) - 1;
    return v[size_t(std::clamp(rank, 0.0, double(v.size() - 1)))];
}

// The floor: one path item that grows with every event.
class BareInk : public QGraphicsView
{
public:
    BareInk() : QGraphicsView(new QGraphicsScene(0, 0, kSize.width(), kSize.height()))
    {
        scene()->setParent(this);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setRenderHint(QPainter::Antialiasing);
        m_item = scene()->addPath(QPainterPath(), QPen(Qt::blue, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        m_path = QPainterPath(mapToScene(e->pos()));
        m_item->setPath(m_path);
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (!(e->buttons() & Qt::LeftButton))
            return;
        m_path.lineTo(mapToScene(e->pos()));
        m_item->setPath(m_path);
    }
    void mouseReleaseEvent(QMouseEvent *e) override { mouseMoveEvent(e); }

private:
    QGraphicsPathItem *m_item;
    QPainterPath m_path;
};

struct Figures
{
    double median = -1;
    double p99 = -1;
};

Figures figuresOf(const PaintClock &clock) { return {percentile(clock.latencies, 0.5), percentile(clock.latencies, 0.99)}; }

Figures bareStroke()
{
    BareInk view;
    view.resize(kSize);
    view.show();
    waitUntil([&] { return view.isVisible(); }, 5000);
    QCoreApplication::processEvents();
    PaintClock clock;
    clock.clock.start();
    PaintTimer timer(view.viewport(), &clock);
    drawStroke(view.viewport(), &clock);
    return figuresOf(clock);
}

struct BoardRun
{
    Figures ink;
    double loadS = -1;
    double pageMs = -1;
};

BoardRun boardStroke(const QString &file, int strokes)
{
    BoardRun run;
    KX::BoardGlobalData::getInstance()->reset();
    KX::BoardGlobalData::getInstance()->setIdRange(100, 30000);
    KX::PlainBoardView view;
    view.resize(kSize);
    view.setPageToolbarVisible(false);
    view.show();
    waitUntil([&] { return view.boardScene()->writingLayer()->canvas(); }, 5000);
    QElapsedTimer load;
    load.start();
    if (strokes > 0 && view.loadDataFromFile(file, false) < 1)
        return run;
    QCoreApplication::processEvents();
    run.loadS = load.elapsed() / 1000.0;
    view.setAction(KX::BoardActionPen);
    QCoreApplication::processEvents();

    PaintClock clock;
    clock.clock.start();
    PaintTimer timer(view.viewport(), &clock);
    // Said on stderr so that a profiler can be attached for the stroke alone.
    std::fprintf(stderr, "bench_ink: stroke on the board of %d strokes\n", strokes);
    drawStroke(view.viewport(), &clock);
    run.ink = figuresOf(clock);

    // An empty page: from the switch to the end of the paint that shows it.
    QCoreApplication::processEvents();
    const qint64 before = clock.lastPaintEnd;
    const qint64 start = clock.clock.nsecsElapsed();
    view.onCurrentPageChanged(KX::PlainBoardView::kPageCount - 5);
    if (waitUntil([&] { return clock.lastPaintEnd > before && clock.lastPaintEnd > start; }, 10000))
        run.pageMs = (clock.lastPaintEnd - start) / 1e6;
    return run;
}

// Remote stroke segment j of stroke s as the room carries it.
QByteArray remoteSegment(int s, int j)
{
    uchar d[30] = {11, 2};
    qToLittleEndian<qint16>(kBoard, d + 2);
    d[4] = 1;
    d[7] = uchar(1 + s % 8);
    qToLittleEndian<qint32>(qint32(s + 1), d + 8);
    const QPoint a(200 + (s % 40) * 470 + j * 20, 200 + ((s / 40) % 40) * 260);
    qToLittleEndian<qint32>(a.x(), d + 12);
    qToLittleEndian<qint32>(a.y(), d + 16);
    qToLittleEndian<qint32>(a.x() + 20, d + 20);
    qToLittleEndian<qint32>(a.y() + 10, d + 24);
    d[28] = 50;
    return QByteArray(reinterpret_cast<const char *>(d), 30);
}

// A local stroke while a student puppet sends that many remote strokes through the room.
Figures strokeUnderRemote(int remote, int *arrived)
{
    RoomPuppet student(kRoom, kStudent, 6, QStringLiteral("bench"));
    if (!student.join() || !BenchRoom::joinLocal(kRoom, kLocal, 9))
        return {};
    KX::ClassroomWindow window;
    KX::PlainBoardView view;
    view.resize(kSize);
    view.setPageToolbarVisible(false);
    view.show();
    view.setBoardId(kBoard);
    waitUntil([&] { return view.boardScene()->writingLayer()->canvas(); }, 5000);
    view.setAction(KX::BoardActionPen);
    QCoreApplication::processEvents();
    PaintClock clock;
    clock.clock.start();
    PaintTimer timer(view.viewport(), &clock);
    std::fprintf(stderr, "bench_ink: stroke under remote strokes\n"); // for a profiler, as above
    // The remote strokes go out spread over the local stroke's two seconds.
    const int perEvent = (remote + kEvents - 1) / kEvents;
    int sent = 0;
    drawStroke(view.viewport(), &clock, [&](int) {
        for (int k = 0; k < perEvent && sent < remote; ++k, ++sent)
            for (int j = 0; j < 4; ++j)
                student.sendGraph(1, remoteSegment(sent, j));
    });
    KX::BoardWritingLayer *layer = view.boardScene()->writingLayer();
    waitUntil([&] { return layer->unit((quint64(remote) << 32) | kStudent); }, 120000);
    *arrived = layer->units().size();
    return figuresOf(clock);
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The program's own pixmap cache, as its main sets it: with Qt's default the strokes' cached
    // images would be dropped and drawn again all the time, which the program never does.
    QPixmapCache::setCacheLimit(204800);
    QCommandLineParser parser;
    parser.setApplicationDescription("Pointer-to-ink latency on boards of growing size against a bare path item.");
    parser.addHelpOption();
    parser.addOption({"sizes", "Strokes on each board (0,1000,10000,50000).", "LIST", "0,1000,10000,50000"});
    parser.addOption({"remote", "Remote strokes during the last local stroke (10000).", "N", "10000"});
    parser.process(app);
    QList<int> sizes;
    for (const QString &s : parser.value("sizes").split(QLatin1Char(','), Qt::SkipEmptyParts))
        sizes << qMax(0, s.toInt());
    const int remote = qMax(0, parser.value("remote").toInt());
    KX::SetLocalViewSize(kSize.width(), kSize.height());
    PLoginManager::LoginInfo login = PLoginManager::getInstance()->getInfo();
    login.uid = kLocal;
    PLoginManager::getInstance()->setInfo(login);
    QTemporaryDir dir;

    const Figures floor = bareStroke();
    std::printf("%-16s %10s %10s %12s %12s %10s %10s\n", "board", "median ms", "p99 ms", "floor med", "floor p99",
                "load s", "page ms");
    bool ok = true;
    double emptyMedian = -1;
    double largestMedian = -1;
    double largestPage = -1;
    for (int strokes : qAsConst(sizes)) {
        const QString file = dir.filePath(QStringLiteral("board-%1.bs").arg(strokes));
        if (strokes > 0 && !writeBoard(file, strokes)) {
            std::fprintf(stderr, "could not write the board of %d strokes\n", strokes);
            return 1;
        }
        const BoardRun run = boardStroke(file, strokes);
        if (run.ink.median < 0) {
            std::fprintf(stderr, "the board of %d strokes gave no figures\n", strokes);
            return 1;
        }
        std::printf("%-16s %10.2f %10.2f %12.2f %12.2f %10.2f %10.2f\n", qPrintable(QStringLiteral("%1 strokes").arg(strokes)),
                    run.ink.median, run.ink.p99, floor.median, floor.p99, run.loadS, run.pageMs);
        ok = ok && run.ink.p99 <= 16 && run.ink.median <= 1.5 * floor.median;
        if (strokes == 0)
            emptyMedian = run.ink.median;
        if (strokes == sizes.last()) {
            largestMedian = run.ink.median;
            largestPage = run.pageMs;
        }
    }
    int arrived = 0;
    const Figures underRemote = remote > 0 ? strokeUnderRemote(remote, &arrived) : Figures();
    if (remote > 0)
        std::printf("%-16s %10.2f %10.2f %12.2f %12.2f   (%d remote strokes arrived)\n", "under remote", underRemote.median,
                    underRemote.p99, floor.median, floor.p99, arrived);

    const bool growth = emptyMedian > 0 && largestMedian <= 2 * emptyMedian;
    const bool page = largestPage >= 0 && largestPage <= 50;
    const bool remoteOk = remote == 0 || (underRemote.p99 >= 0 && underRemote.p99 <= 16);
    std::printf("goal p99 <= 16 ms and median <= 1.5 x floor on every board: %s\n", ok ? "met" : "NOT met");
    std::printf("goal largest board median <= 2 x empty board (%.2f / %.2f = %.2f): %s\n", largestMedian, emptyMedian,
                emptyMedian > 0 ? largestMedian / emptyMedian : 0.0, growth ? "met" : "NOT met");
    std::printf("goal new page shown <= 50 ms on the largest board (%.2f ms): %s\n", largestPage, page ? "met" : "NOT met");
    std::printf("goal local p99 <= 16 ms while remote strokes arrive: %s\n", remoteOk ? "met" : "NOT met");
    return 0;
}
