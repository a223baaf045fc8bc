// A class of thirty on one machine: roomd with the demo's ticket key, the real program signed in
// as the demo's teacher in the course with the main courseware (on an Xvfb of our own), and 29
// room puppets with signed student tickets sending a class's traffic for two rounds of the set
// time: camera pictures at 15 frames/s, strokes from three students, a chat line from each student
// every 10 s, hands raised, students leaving and coming back. Meanwhile the teacher draws with
// the pointer (XTest). Each figure is printed beside its anchor from the same run:
//  - ink: pointer move to the segment on the screen, against a bare QGraphicsView path item;
//  - chat: a student's send to the line in the teacher's chat panel, against its arrival at a
//    bare receiver in the same room;
//  - the program's CPU and its GUI thread's share, against the bare receiver's CPU;
//  - memory at the start and after each round;
//  - that nothing was lost: each chat line taken once by the panel's list, every line at the
//    receiver in order, every student's stroke on the teacher's screen;
//  - the thirtieth join: the demo's student, a second program, entering onto a board of 5,000
//    strokes, from the room's word of its join to the board on its screen.
// The goals and whether this run met them come last.
//   bench_class [--seconds N] [--students N] [--picture WxH] [--shots DIR]

#include "demoserviceprocess.h"
#include "desk.h"
#include "procusage.h"
#include "roompuppet.h"
#include "synctypeconvert.h"
#include "xprobe.h"
#include "zoneframefeed.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace ClassBench;

namespace {

constexpr quint32 kRoom = 5001;       // the demo course with the main courseware
constexpr quint32 kTeacher = 10001;   // the demo account
constexpr quint32 kFirstStudent = 40001;
constexpr quint32 kReceiver = 49999;
constexpr int kStudentIdentity = 6;
constexpr int kDrawers = 3;
constexpr int kInkRate = 120;         // pointer moves a second while the teacher draws
constexpr int kInkMoves = 120;        // a stroke of one second
constexpr int kInkPauseMs = 2000;     // between the teacher's strokes
constexpr int kChatEveryMs = 10000;
constexpr int kChatFillLines = 8;  // more than the open panel shows at once
constexpr int kHandEveryMs = 3000;
constexpr int kLeaveEveryMs = 15000;
constexpr int kAwayMs = 4000;
constexpr int kStudentStrokeEveryMs = 4000;
constexpr int kStudentSegments = 16;
constexpr int kStudentSegmentMs = 30;
const QSize kScreen(1920, 1080);
const QColor kTeal(0x1B, 0xB9, 0xA6); // the running course cards of the schedule

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const double rank = std::ceil(p * double(v.size())) - 1;
    return v[size_t(std::clamp(rank, 0.0, double(v.size() - 1)))];
}

// The teacher's red ink (#EC3450) and its lighter edges.
bool red(QRgb p)
{
    return qRed(p) > 170 && qRed(p) - qGreen(p) > 70 && qBlue(p) > 40 && qBlue(p) < 170 && qRed(p) - qBlue(p) > 50;
}

int redIn(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            n += red(line[x]) ? 1 : 0;
    }
    return n;
}

// Strokes drawn with the pointer: lanes across an area, each move timed to the moment the
// screen around its point shows more ink than before it.
class InkDrawer
{
public:
    InkDrawer(const QString &display, const QRect &area) : m_area(area) { m_ok = m_x.connect(display); }
    bool ok() const { return m_ok; }

    // One stroke along lane `lane`; its moves' latencies (ms) are added; false when a move never
    // showed within the bound.
    void stroke(int lane, std::vector<double> *latencies, int *lost, const std::atomic<bool> *stop = nullptr)
    {
        const int lanes = qMax(1, (m_area.height() - 20) / 12);
        const int columns = qMax(1, m_area.width() / (kInkMoves * 2 + 20));
        const int column = (lane / lanes) % columns;
        // Once every lane has its stroke, the next pass runs between them: a move drawn over ink
        // already there would change nothing on the screen and count as never shown.
        const int between = (lane / (lanes * columns)) % 2 * 6;
        const QPoint start(m_area.left() + 10 + column * (kInkMoves * 2 + 20),
                           m_area.top() + 10 + (lane % lanes) * 12 + between);
        const auto point = [&](int i) { return start + QPoint(i * 2, int(3 * std::sin(i / 6.0))); };
        m_x.moveTo(point(0));
        m_x.button(true);
        m_x.sync();
        const qint64 begin = monotonicNs();
        for (int i = 1; i < kInkMoves && !(stop && stop->load()); ++i) {
            const qint64 due = begin + qint64(i) * 1000000000 / kInkRate;
            while (monotonicNs() < due)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            const QPoint p = point(i);
            const QRect box(p - QPoint(2, 2), QSize(5, 5));
            const int before = redIn(m_x.grab(box));
            m_x.moveTo(p);
            const qint64 sent = monotonicNs();
            bool shown = false;
            while (monotonicNs() - sent < 250 * 1000000LL) {
                if (redIn(m_x.grab(box)) > before) {
                    shown = true;
                    break;
                }
            }
            if (shown)
                latencies->push_back(double(monotonicNs() - sent) / 1e6);
            else
                ++*lost;
        }
        m_x.button(false);
        m_x.sync();
    }
    // A straight stroke from a to b at the same pace, untimed.
    void line(const QPoint &a, const QPoint &b)
    {
        m_x.moveTo(a);
        m_x.button(true);
        m_x.sync();
        for (int i = 1; i <= 40; ++i) {
            m_x.moveTo(a + (b - a) * i / 40);
            std::this_thread::sleep_for(std::chrono::milliseconds(8));
        }
        m_x.button(false);
        m_x.sync();
    }

private:
    XProbe m_x;
    QRect m_area;
    bool m_ok = false;
};

struct ChatLine
{
    quint32 uid = 0;
    int n = 0;
    qint64 sentNs = 0;
    qint64 shownNs = -1;
    qint64 bareNs = -1;
};

// Which chat lines the panel has taken in, read from the screen. For each line it takes, the list
// jumps up by one line's height and the new line grows in over a quarter of a second in the
// space left at the bottom, so the watcher follows how far the list's upper part moved between
// two reads: a move of k line heights is k lines taken, in the order they were sent. Reading the
// move rather than counting changes keeps two lines that come together apart, and a line that
// comes while the one before it still grows.
class ChatWatcher
{
public:
    // area: the list, in root coordinates, the newest line at its bottom.
    ChatWatcher(const QString &display, const QRect &area) : m_area(area) { m_ok = m_x.connect(display); }
    bool ok() const { return m_ok; }

    // index: the line in the table, or -1 for an untimed line sent to fill the list.
    void sent(int index)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_pending.push_back(index);
    }
    void run(std::vector<ChatLine> *lines, std::mutex *linesLock, const std::atomic<bool> &stop)
    {
        std::vector<quint64> still = rows(m_x.grab(m_area));
        std::vector<quint64> last = still;
        while (!stop.load()) {
            const std::vector<quint64> now = rows(m_x.grab(m_area));
            const qint64 at = monotonicNs();
            if (!now.empty() && !still.empty()) {
                const int d = move(still, now);
                if (d > 0)
                    taken(d, at, lines, linesLock);
                if (d >= 0) {
                    still = now;
                } else if (now == last) {
                    // A change that is no move and has stayed (a line growing in while the list
                    // still has room): measured from here on. One read that matches neither was
                    // caught between two of the program's writes and is passed over.
                    ++m_unread;
                    still = now;
                }
            } else if (still.empty()) {
                still = now;
            }
            last = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Moves of the list with no line sent to explain them, or by no whole number of lines.
    int unexplained() const { return m_unexplained; }
    // Changes of the list's upper part that were no move.
    int unread() const { return m_unread; }
    // One line's height as the fill lines showed it; 0 when they did not.
    int lineHeight() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_lineHeight;
    }
    // The fill is over: the lines that landed while the list still had room moved nothing.
    void filled()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_pending.clear();
        m_unread = 0;
    }

private:
    // The bottom rows hold the line growing in (and, below the list, the input's buttons): they
    // change without a move.
    static constexpr int kGrowRows = 72;

    void taken(int d, qint64 at, std::vector<ChatLine> *lines, std::mutex *linesLock)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The fill lines come one at a time, well apart. The first move only takes the list past
        // its height; from then on each is one line.
        if (!m_pending.empty() && m_pending.front() < 0)
            m_lineHeight = d;
        if (m_lineHeight == 0 || d % m_lineHeight != 0) {
            ++m_unexplained;
            if (!m_pending.empty())
                m_pending.pop_front();
            return;
        }
        for (int k = d / m_lineHeight; k > 0; --k) {
            if (m_pending.empty()) {
                ++m_unexplained;
                continue;
            }
            const int index = m_pending.front();
            m_pending.pop_front();
            if (index >= 0) {
                std::lock_guard<std::mutex> lg(*linesLock);
                (*lines)[size_t(index)].shownNs = at;
            }
        }
    }
    static std::vector<quint64> rows(const QImage &image)
    {
        std::vector<quint64> out;
        if (image.isNull())
            return out;
        out.reserve(size_t(image.height()));
        for (int y = 0; y < image.height(); ++y) {
            const QRgb *p = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            quint64 h = 1469598103934665603ULL;
            for (int x = 0; x < image.width(); ++x)
                h = (h ^ (p[x] & 0xFFFFFFu)) * 1099511628211ULL;
            out.push_back(h);
        }
        return out;
    }
    // How far the upper rows moved up from before to now: 0 when they stayed, -1 when no move
    // explains now. A match must hold some drawn rows, not only the panel's empty grey.
    static int move(const std::vector<quint64> &before, const std::vector<quint64> &now)
    {
        const int n = int(qMin(before.size(), now.size())) - kGrowRows;
        for (int d = 0; d < n - 8; ++d) {
            bool same = true;
            int drawn = 0;
            for (int y = 0; y + d < n && same; ++y) {
                same = now[size_t(y)] == before[size_t(y + d)];
                drawn += y > 0 && now[size_t(y)] != now[size_t(y - 1)];
            }
            if (same && (d == 0 || drawn >= 4))
                return d;
        }
        return -1;
    }

    XProbe m_x;
    QRect m_area;
    bool m_ok = false;
    mutable std::mutex m_lock;
    std::deque<int> m_pending;
    int m_lineHeight = 0;
    int m_unexplained = 0;
    int m_unread = 0;
};

// One student of the class.
struct Student
{
    std::unique_ptr<RoomPuppet> puppet;
    std::vector<uint8_t> y, u, v;
    MultiSdk::VideoFrame picture;
    std::atomic<bool> present{false};
    int chats = 0;
    int strokes = 0;
};

// Maps the screen to the board's logical grid, from a line the teacher drew and the segments the
// room carried of it.
struct BoardMapping
{
    QByteArray templ; // a segment of the teacher's, 30 bytes
    double sx = 1, sy = 1, ox = 0, oy = 0;
    QPoint toLogical(const QPoint &screen) const { return QPoint(int(screen.x() * sx + ox), int(screen.y() * sy + oy)); }
};

QByteArray segment(const BoardMapping &map, qint32 strokeId, const QPoint &a, const QPoint &b)
{
    uchar d[30] = {};
    std::memcpy(d, map.templ.constData(), size_t(qMin(map.templ.size(), 30)));
    qToLittleEndian<qint32>(strokeId, d + 8);
    const QPoint la = map.toLogical(a);
    const QPoint lb = map.toLogical(b);
    qToLittleEndian<qint32>(la.x(), d + 12);
    qToLittleEndian<qint32>(la.y(), d + 16);
    qToLittleEndian<qint32>(lb.x(), d + 20);
    qToLittleEndian<qint32>(lb.y(), d + 24);
    return QByteArray(reinterpret_cast<const char *>(d), 30);
}

// The place of student stroke k: cells of a grid over the area.
QRect strokeCell(const QRect &area, int k)
{
    const int columns = qMax(1, area.width() / 24);
    const int rows = qMax(1, area.height() / 24);
    const int c = k % columns;
    const int r = (k / columns) % rows;
    return QRect(area.left() + c * 24, area.top() + r * 24, 24, 24);
}

struct Round
{
    bench::Usage start, end;
    bench::Usage receiverStart, receiverEnd;
};

void save(const QString &dir, const QString &name, const QImage &image)
{
    if (!dir.isEmpty() && !image.isNull())
        image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// What the screen shows over the window, without raising it: there is no window manager, so a
// raise would put the classroom over its own chat panel.
QImage look(const Desk::Window &w)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, w.rect.x(), w.rect.y(), w.rect.width(), w.rect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

bool clickUntil(const Desk::Window &w, QPoint at, const std::function<bool()> &check, int timeout)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeout) {
        Desk::click(w, at);
        if (QTest::qWaitFor(check, 4000))
            return true;
    }
    return false;
}

int fail(const char *what)
{
    std::fprintf(stderr, "bench_class: %s\n", what);
    return 1;
}
int fail(const QString &what) { return fail(what.toUtf8().constData()); }

} // namespace

int main(int argc, char **argv)
{
    // A home of our own for every process the benchmark starts, on a display of our own.
    QTemporaryDir home;
    if (!home.isValid())
        return fail("no temporary folder");
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "WAYLAND_DISPLAY", "TAVRIN_ROOM_SERVER"})
        qunsetenv(name);
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("TAVRIN_MPV_AO", "null");
    qputenv("QT_GSTREAMER_PLAYBIN_AUDIOSINK", "fakesink");
    bool help = false;
    for (int i = 1; i < argc; ++i)
        help = help || qstrcmp(argv[i], "--help") == 0 || qstrcmp(argv[i], "-h") == 0;
    BenchXvfb xvfb;
    if (!help) {
        if (!xvfb.start(kScreen))
            return fail("Xvfb did not start");
        qputenv("DISPLAY", xvfb.display().toLocal8Bit());
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "A class of thirty: the program as the teacher with 29 room puppets as students through roomd, "
        "for two rounds of the set time; prints the teacher's ink, chat, CPU and memory beside their anchors "
        "and whether each goal was met. Needs Xvfb and xdotool.");
    parser.addHelpOption();
    parser.addOption({"seconds", "Length of each of the two rounds (120).", "N", "120"});
    parser.addOption({"students", "Students in the class (29).", "N", "29"});
    parser.addOption({"picture", "Size of the students' camera pictures (160x120).", "WxH", "160x120"});
    parser.addOption({"shots", "Keep screenshots of the run in this folder.", "DIR"});
    parser.process(app);
    const int seconds = qMax(1, parser.value("seconds").toInt());
    const int studentCount = qBound(kDrawers + 1, parser.value("students").toInt(), 200);
    const QStringList pictureSize = parser.value("picture").split(QLatin1Char('x'));
    const QSize picture(qBound(16, pictureSize.value(0).toInt() & ~1, 1920), qBound(16, pictureSize.value(1).toInt() & ~1, 1080));
    const QString shots = parser.value("shots");
    if (!shots.isEmpty())
        QDir().mkpath(shots);
    const QString binDir = QCoreApplication::applicationDirPath();

    // 1. The floor: the bare path item, alone on the screen.
    std::vector<double> floorInk;
    int floorLost = 0;
    {
        QProcess floor;
        floor.start(binDir + QStringLiteral("/bench_class_floor"), {"900", "700"});
        if (!floor.waitForStarted(10000) || !QTest::qWaitFor([&] { return floor.canReadLine() || floor.state() != QProcess::Running; }, 30000))
            return fail("the floor window did not show");
        QTest::qWait(300);
        InkDrawer drawer(xvfb.display(), QRect(20, 20, 860, 660));
        if (!drawer.ok())
            return fail("no XTest on the display");
        for (int lane = 0; lane < 12; ++lane)
            drawer.stroke(lane, &floorInk, &floorLost);
        save(shots, QStringLiteral("floor"), QGuiApplication::primaryScreen()->grabWindow(0).toImage());
        floor.closeWriteChannel();
        if (!floor.waitForFinished(10000))
            floor.kill();
    }

    // 2. The service, the room server with its ticket key, the teacher's program in the course.
    Desk::RoomServer roomd;
    DemoServiceProcess demo;
    if (!demo.start({QStringLiteral("--room-server"), roomd.socket()}))
        return fail(qPrintable(demo.errorString()));
    const QString keyFile = demo.description().value(QStringLiteral("room_ticket_key")).toString();
    if (!roomd.start(keyFile))
        return fail("roomd did not start");
    qputenv("TAVRIN_ROOM_SERVER", roomd.socket().toLocal8Bit());
    qputenv("TAVRIN_ROOM_TICKET_KEY", keyFile.toLocal8Bit());
    Desk::Program teacher(QStringLiteral("teacher"));
    QString error;
    if (!teacher.prepare(demo.descriptionFile(), 0, &error))
        return fail(qPrintable(error));
    teacher.start(demo.descriptionFile(), roomd.socket());
    Desk::Window mainWindow;
    if (!QTest::qWaitFor([&] {
            mainWindow = teacher.largestWindow();
            return mainWindow.rect.width() >= 900 && mainWindow.rect.height() >= 500;
        }, 120000))
        return fail("no main window");
    Desk::Window window;
    {
        QImage shot;
        QList<QRect> cards;
        if (!QTest::qWaitFor([&] {
                shot = Desk::grab(mainWindow);
                cards = Desk::blobs(shot, shot.rect(), Desk::near(kTeal, 40), 2000);
                return !cards.isEmpty();
            }, 120000))
            return fail("no course cards");
        std::sort(cards.begin(), cards.end(), [](const QRect &a, const QRect &b) {
            return a.top() / 20 != b.top() / 20 ? a.top() < b.top() : a.left() < b.left();
        });
        const QPoint enter(cards.first().right() - 47, cards.first().bottom() - 19);
        if (!clickUntil(mainWindow, enter, [&] {
                window = teacher.largestWindow({mainWindow.id});
                return window.rect.width() >= 600;
            }, 120000))
            return fail("the classroom did not open");
    }
    // The classroom at a known place and size.
    const QSize classroomSize(1440, 960);
    if (!QTest::qWaitFor([&] {
            Desk::xdotool({"windowsize", window.id, QString::number(classroomSize.width()),
                           QString::number(classroomSize.height())});
            Desk::xdotool({"windowmove", window.id, "0", "0"});
            window = teacher.largestWindow({mainWindow.id});
            return window.rect == QRect(QPoint(0, 0), classroomSize);
        }, 30000))
        return fail("the classroom window does not take its place");
    QTest::qWait(3000);
    const QSize size = window.rect.size();
    save(shots, QStringLiteral("classroom"), Desk::grab(window));

    // The tool bar right of the canvas: the chosen tool (the pointer) is orange; the pen is the
    // third icon of its column.
    QPoint pen;
    if (!QTest::qWaitFor([&] {
            const QImage shot = Desk::grab(window);
            const auto orange = [](QRgb p) { return qRed(p) > 215 && qGreen(p) > 70 && qGreen(p) < 170 && qBlue(p) < 90; };
            const QList<QRect> chosen = Desk::blobs(
                shot, QRect(shot.width() * 80 / 100, shot.height() * 25 / 100, shot.width() * 20 / 100, shot.height() * 60 / 100),
                orange, 200);
            if (chosen.isEmpty())
                return false;
            const int x = chosen.first().center().x();
            QList<int> rows;
            int first = -1, last = -1;
            for (int y = chosen.first().top() - 2; y <= shot.height() * 85 / 100; ++y) {
                bool inked = false;
                for (int i = x - 12; i <= x + 12 && !inked; ++i)
                    inked = qMax(qRed(shot.pixel(i, y)), qMax(qGreen(shot.pixel(i, y)), qBlue(shot.pixel(i, y)))) < 215
                            || orange(shot.pixel(i, y));
                if (!inked)
                    continue;
                if (first >= 0 && y - last > 8) {
                    rows.append((first + last) / 2);
                    first = -1;
                }
                if (first < 0)
                    first = y;
                last = y;
            }
            if (first >= 0)
                rows.append((first + last) / 2);
            if (rows.size() < 12)
                return false;
            pen = QPoint(x, rows.at(2));
            return true;
        }, 120000))
        return fail("no tool bar");

    // 3. The bare receiver, then the students.
    QProcess receiver;
    QByteArray receiverOut;
    std::vector<QByteArray> teacherSegments;
    std::vector<std::pair<QByteArray, qint64>> bareChats; // the line's bytes, its arrival
    bool receiverJoined = false;
    QHash<quint32, qint64> joins; // uid, when the receiver saw it join
    qint64 receiverFrames = -1;
    QObject::connect(&receiver, &QProcess::readyReadStandardOutput, [&] {
        receiverOut += receiver.readAllStandardOutput();
        int end;
        while ((end = receiverOut.indexOf('\n')) >= 0) {
            const QByteArray line = receiverOut.left(end);
            receiverOut.remove(0, end + 1);
            const QList<QByteArray> f = line.split(' ');
            if (f.value(0) == "joined")
                receiverJoined = true;
            else if (f.value(0) == "graph")
                teacherSegments.push_back(QByteArray::fromHex(f.value(1)));
            else if (f.value(0) == "chat" && f.size() == 4)
                bareChats.emplace_back(QByteArray::fromBase64(f.at(3)), f.at(2).toLongLong());
            else if (f.value(0) == "user" && f.size() == 3)
                joins.insert(f.at(1).toUInt(), f.at(2).toLongLong());
            else if (f.value(0) == "frames")
                receiverFrames = f.value(1).toLongLong();
        }
    });
    receiver.start(binDir + QStringLiteral("/bench_class_receiver"),
                   {QString::number(kRoom), QString::number(kReceiver), QString::number(2 * seconds + 900)});
    if (!QTest::qWaitFor([&] { return receiverJoined; }, 30000))
        return fail("the bare receiver did not join");

    std::vector<std::unique_ptr<Student>> students;
    for (int i = 0; i < studentCount; ++i) {
        auto s = std::make_unique<Student>();
        const quint32 uid = kFirstStudent + quint32(i);
        s->puppet = std::make_unique<RoomPuppet>(kRoom, uid, kStudentIdentity, QStringLiteral("学生%1").arg(i + 1));
        s->y.assign(size_t(picture.width() * picture.height()), uint8_t(40 + (i * 37) % 180));
        s->u.assign(size_t(picture.width() * picture.height() / 4), uint8_t((i * 53) % 256));
        s->v.assign(s->u.size(), uint8_t((i * 91) % 256));
        s->picture.y = s->y.data();
        s->picture.u = s->u.data();
        s->picture.v = s->v.data();
        s->picture.width = picture.width();
        s->picture.height = picture.height();
        s->picture.stride_y = picture.width();
        s->picture.stride_u = s->picture.stride_v = picture.width() / 2;
        if (!s->puppet->join())
            return fail("a student did not join");
        s->puppet->frame()->start_camera_video(0, 0, picture.width(), picture.height(), 4, 3);
        s->present = true;
        students.push_back(std::move(s));
    }
    QTest::qWait(3000);

    // 4. Where the teacher draws and where the students' strokes go: the courseware's page, the
    // left part for the teacher, the right for the students.
    const QRect canvas(0, size.height() * 17 / 100, size.width() * 90 / 100, size.height() * 66 / 100);
    const QRect inkArea(canvas.left() + 40, canvas.top() + 40, canvas.width() / 2 - 60, canvas.height() / 2 - 40);
    // Right of the raised hands' list (the canvas's top middle) and above the chat panel.
    const QRect studentArea(canvas.left() + canvas.width() * 6 / 10, canvas.top() + 40, canvas.width() * 4 / 10 - 40,
                            canvas.height() / 2 - 60);
    Desk::click(window, pen);
    QTest::qWait(500);
    BoardMapping mapping;
    {
        // A line across the students' part, for the mapping; it stays as part of their area's
        // background.
        const QPoint a = studentArea.bottomLeft() + QPoint(0, 20);
        const QPoint b = studentArea.bottomRight() + QPoint(0, 60);
        InkDrawer drawer(xvfb.display(), inkArea);
        drawer.line(a + window.rect.topLeft(), b + window.rect.topLeft());
        // Under load the pointer's moves are merged, so the line may come as few segments: its
        // record is complete once no more arrive for a second.
        if (!QTest::qWaitFor([&] { return !teacherSegments.empty(); }, 30000)) {
            save(shots, QStringLiteral("noline"), look(window));
            return fail(qPrintable(QStringLiteral("the teacher's line did not reach the room (%1 records)").arg(teacherSegments.size())));
        }
        for (size_t seen = 0; seen != teacherSegments.size();) {
            seen = teacherSegments.size();
            QTest::qWait(1000);
        }
        const QByteArray first = teacherSegments.front();
        const QByteArray lastSegment = teacherSegments.back();
        if (first.size() < 30 || quint8(first.at(0)) != 11)
            return fail("the teacher's line is no writing record");
        const auto at = [](const QByteArray &r, int o) { return qFromLittleEndian<qint32>(r.constData() + o); };
        const QPoint la(at(first, 12), at(first, 16));
        const QPoint lb(at(lastSegment, 20), at(lastSegment, 24));
        const QPoint sa = a;
        const QPoint sb = b;
        mapping.templ = first.left(30);
        mapping.sx = double(lb.x() - la.x()) / double(sb.x() - sa.x());
        mapping.sy = double(lb.y() - la.y()) / double(sb.y() - sa.y());
        mapping.ox = la.x() - sa.x() * mapping.sx;
        mapping.oy = la.y() - sa.y() * mapping.sy;
    }

    // The chat panel, open; its newest lines are watched.
    const QRect panelArea(size.width() - 340, size.height() - 180, 200, 80);
    const auto panelOpen = [&] {
        // Its grey, drawn opaque (#373D44) with no compositor to blend it with the page.
        const Desk::Ink grey = Desk::near(QColor(0x4A, 0x4A, 0x4A), 12);
        const Desk::Ink opaque = Desk::near(QColor(0x37, 0x3D, 0x44), 12);
        return Desk::countInk(look(window), panelArea, [&](QRgb p) { return grey(p) || opaque(p); })
               > panelArea.width() * panelArea.height() / 2;
    };
    if (!clickUntil(window, QPoint(size.width() - 76, size.height() - 36), panelOpen, 60000)) {
        save(shots, QStringLiteral("nochat"), look(window));
        return fail("the teacher's chat panel does not open");
    }
    // The panel's list (the scroll bar left out: its handle moves with every line), its newest
    // line at the bottom; the input's buttons just below stay still.
    // It must lie inside the list's view: rows of the panel around it stay when the list moves.
    const QRect lines(size.width() - 345, size.height() - 400, 240, 240);
    Desk::xdotool({"mousemove", "--window", window.id, QString::number(inkArea.left()), QString::number(inkArea.top())});
    std::mutex linesLock;
    std::vector<ChatLine> chat;
    chat.reserve(size_t(studentCount) * size_t(2 * seconds / 10 + 4));
    ChatWatcher watcher(xvfb.display(), lines.translated(window.rect.topLeft()));
    std::atomic<bool> stopWatching{false};
    std::thread chatThread([&] { watcher.run(&chat, &linesLock, stopWatching); });
    // The list fills from its top and only moves once it holds more lines than it shows;
    // untimed lines, well apart, fill it first and show the watcher one line's height.
    for (int k = 0; k < kChatFillLines; ++k) {
        Student &s = *students[size_t(k) % students.size()];
        KX::ChatEvent line;
        line.uid = qint32(s.puppet->uid());
        const QByteArray text = QStringLiteral("fill %1").arg(k).toUtf8();
        std::memcpy(line.msg, text.constData(), size_t(text.size()));
        watcher.sent(-1);
        s.puppet->sendChat(0, 1, KX::ConvertSyncCmdToJson(&line), 0);
        QTest::qWait(600);
    }
    QTest::qWait(1000);
    save(shots, QStringLiteral("ready"), look(window));
    watcher.filled();
    if (watcher.lineHeight() <= 0 || watcher.unexplained() > 0) {
        stopWatching = true;
        chatThread.join();
        return fail(QStringLiteral("the teacher's chat panel did not take the fill lines one by one (line height %1 px, "
                                   "%2 moves unexplained, %3 changes no move)")
                        .arg(watcher.lineHeight())
                        .arg(watcher.unexplained())
                        .arg(watcher.unread()));
    }

    // 5. Two rounds of the class.
    std::atomic<bool> stop{false};
    std::atomic<int> round{0};
    std::vector<double> ink[2];
    int inkLost[2] = {0, 0};
    std::vector<QRect> studentStrokes;
    std::mutex strokesLock;
    std::atomic<int> hands{0}, leaves{0}, rejoinFailures{0};
    std::atomic<qint64> frames{0};
    std::vector<std::thread> rejoins;
    std::mutex rejoinsLock;

    std::thread inkThread([&] {
        InkDrawer drawer(xvfb.display(), inkArea.translated(window.rect.topLeft()));
        int lane = 0;
        while (!stop.load()) {
            const int r = qBound(0, round.load(), 1);
            drawer.stroke(lane++, &ink[r], &inkLost[r], &stop);
            for (int i = 0; i < kInkPauseMs / 10 && !stop.load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const qint64 begin = monotonicNs();
    std::thread traffic([&] {
        const int n = int(students.size());
        std::vector<qint64> nextFrame(static_cast<size_t>(n), 0);
        for (int i = 0; i < n; ++i)
            nextFrame[size_t(i)] = begin + qint64(i) * (1000000000LL / 15) / n;
        qint64 nextChat = begin;
        int chatSlot = 0;
        qint64 nextHand = begin + 1000000000LL;
        qint64 nextLeave = begin + kLeaveEveryMs * 1000000LL;
        int leaveCount = 0;
        std::vector<std::pair<qint64, int>> comeBack;
        struct Drawing
        {
            int student;
            qint32 id;
            QRect cell;
            int next = 0;
            qint64 due = 0;
        };
        std::vector<Drawing> drawing;
        std::vector<qint64> nextStroke(kDrawers);
        for (int d = 0; d < kDrawers; ++d)
            nextStroke[size_t(d)] = begin + 500000000LL + qint64(d) * kStudentStrokeEveryMs * 1000000LL / kDrawers;
        int strokeCount = 0;
        qint64 nextClear = begin + 1000000000LL;
        while (!stop.load()) {
            const qint64 now = monotonicNs();
            for (int i = 0; i < n; ++i) {
                Student &s = *students[size_t(i)];
                if (now < nextFrame[size_t(i)])
                    continue;
                nextFrame[size_t(i)] += 1000000000LL / 15;
                if (s.present && zedur::feed_local_camera(s.puppet->frame(), 0, s.picture) == 0)
                    ++frames;
            }
            if (now >= nextChat) {
                const int i = chatSlot % n;
                Student &s = *students[size_t(i)];
                if (s.present) {
                    KX::ChatEvent line;
                    line.uid = qint32(s.puppet->uid());
                    const QByteArray text = QStringLiteral("第%1句 from %2").arg(s.chats).arg(s.puppet->uid()).toUtf8();
                    std::memcpy(line.msg, text.constData(), size_t(qMin(text.size(), 255)));
                    const QByteArray body = KX::ConvertSyncCmdToJson(&line);
                    int index;
                    {
                        std::lock_guard<std::mutex> guard(linesLock);
                        chat.push_back({s.puppet->uid(), s.chats, monotonicNs()});
                        index = int(chat.size()) - 1;
                    }
                    watcher.sent(index);
                    s.puppet->sendChat(0, 1, body, 0);
                    ++s.chats;
                }
                ++chatSlot;
                nextChat = begin + qint64(chatSlot) * kChatEveryMs * 1000000LL / n;
            }
            if (now >= nextHand) {
                Student &s = *students[size_t((hands.load() * 7 + 3) % n)];
                if (s.present) {
                    KX::HandupCmd hand;
                    hand.uid = qint32(s.puppet->uid());
                    s.puppet->sendCtrl(0, 0, KX::ConvertSyncCmdToJson(&hand));
                }
                ++hands;
                nextHand += kHandEveryMs * 1000000LL;
            }
            if (now >= nextLeave && n > kDrawers) {
                const int i = kDrawers + leaveCount % (n - kDrawers);
                Student &s = *students[size_t(i)];
                if (s.present) {
                    s.present = false;
                    s.puppet->leave();
                    comeBack.emplace_back(now + kAwayMs * 1000000LL, i);
                    ++leaves;
                }
                ++leaveCount;
                nextLeave += kLeaveEveryMs * 1000000LL;
            }
            for (auto it = comeBack.begin(); it != comeBack.end();) {
                if (now < it->first) {
                    ++it;
                    continue;
                }
                Student *s = students[size_t(it->second)].get();
                std::lock_guard<std::mutex> guard(rejoinsLock);
                rejoins.emplace_back([s, &picture, &rejoinFailures] {
                    s->puppet->clear();
                    if (!s->puppet->join()) {
                        ++rejoinFailures;
                        return;
                    }
                    s->puppet->frame()->start_camera_video(0, 0, picture.width(), picture.height(), 4, 3);
                    s->present = true;
                });
                it = comeBack.erase(it);
            }
            for (int d = 0; d < kDrawers; ++d) {
                if (now < nextStroke[size_t(d)])
                    continue;
                nextStroke[size_t(d)] += kStudentStrokeEveryMs * 1000000LL;
                Student &s = *students[size_t(d)];
                Drawing w{d, ++s.strokes, strokeCell(studentArea, strokeCount++), 0, now};
                drawing.push_back(w);
                std::lock_guard<std::mutex> guard(strokesLock);
                studentStrokes.push_back(w.cell);
            }
            for (auto it = drawing.begin(); it != drawing.end();) {
                if (now < it->due) {
                    ++it;
                    continue;
                }
                const QRect c = it->cell;
                const auto p = [&](int j) {
                    return QPoint(c.left() + 4 + j, c.top() + 6 + int(6 * std::sin(j / 2.5)));
                };
                students[size_t(it->student)]->puppet->sendGraph(1, segment(mapping, it->id, p(it->next), p(it->next + 1)));
                it->due += kStudentSegmentMs * 1000000LL;
                if (++it->next >= kStudentSegments)
                    it = drawing.erase(it);
                else
                    ++it;
            }
            if (now >= nextClear) {
                // The puppets keep what they receive; only the receiver's reading matters here.
                for (auto &s : students)
                    if (s->present)
                        s->puppet->clear();
                nextClear += 1000000000LL;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });

    const pid_t teacherPid = pid_t(teacher.process().processId());
    const pid_t receiverPid = pid_t(receiver.processId());
    Round rounds[2];
    const bench::Usage memoryAtStart = bench::usageOf(teacherPid);
    for (int r = 0; r < 2; ++r) {
        round = r;
        rounds[r].start = bench::usageOf(teacherPid);
        rounds[r].receiverStart = bench::usageOf(receiverPid);
        QTest::qWait(seconds * 1000);
        rounds[r].end = bench::usageOf(teacherPid);
        rounds[r].receiverEnd = bench::usageOf(receiverPid);
        save(shots, QStringLiteral("round%1").arg(r + 1), look(window));
    }
    stop = true;
    traffic.join();
    inkThread.join();
    // The last lines have their time to reach the panel.
    QTest::qWait(1500);
    stopWatching = true;
    chatThread.join();
    {
        std::lock_guard<std::mutex> guard(rejoinsLock);
        for (std::thread &t : rejoins)
            t.join();
    }
    QTest::qWait(2000);
    const QImage finalShot = Desk::grab(window);
    save(shots, QStringLiteral("end"), finalShot);

    // 7. The thirtieth join: the board gets strokes up to 5,000 in all, then the demo's student
    // joins with the program; from the room's word of the join to the board on its screen.
    double joinMs = -1, joinWindowMs = -1;
    int joinStrokes = 0;
    {
        const int wanted = qMax(0, 5000 - int(studentStrokes.size()));
        RoomPuppet &drawer = *students[0]->puppet;
        for (int k = 0; k < wanted; ++k) {
            const QRect c = strokeCell(studentArea, k);
            const qint32 id = ++students[0]->strokes;
            for (int j = 0; j < 4; ++j)
                drawer.sendGraph(1, segment(mapping, id, c.topLeft() + QPoint(4 + 4 * j, 8 + 3 * (j % 2)),
                                            c.topLeft() + QPoint(8 + 4 * j, 8 + 3 * ((j + 1) % 2))));
            if (k % 200 == 0)
                QCoreApplication::processEvents();
        }
        joinStrokes = wanted + int(studentStrokes.size());
        drawer.settle();
        QTest::qWait(3000);
        XProbe probe;
        probe.connect(xvfb.display());
        const QRect area = studentArea.translated(window.rect.topLeft());
        Desk::xdotool({"windowraise", window.id});
        QTest::qWait(300);
        const int teacherInk = redIn(probe.grab(area));
        Desk::Program student(QStringLiteral("student"));
        if (student.prepare(demo.descriptionFile(), 1, &error)) {
            student.start(demo.descriptionFile(), roomd.socket());
            Desk::Window studentMain;
            QImage shot;
            QList<QRect> cards;
            // No cards when no main window came: both end below as "the board never showed".
            (void)QTest::qWaitFor([&] {
                studentMain = student.largestWindow();
                return studentMain.rect.width() >= 900 && studentMain.rect.height() >= 500;
            }, 120000);
            (void)QTest::qWaitFor([&] {
                shot = Desk::grab(studentMain);
                cards = Desk::blobs(shot, shot.rect(), Desk::near(kTeal, 40), 2000);
                return !cards.isEmpty();
            }, 120000);
            if (!cards.isEmpty()) {
                std::sort(cards.begin(), cards.end(), [](const QRect &a, const QRect &b) {
                    return a.top() / 20 != b.top() / 20 ? a.top() < b.top() : a.left() < b.left();
                });
                const QPoint enter(cards.first().right() - 47, cards.first().bottom() - 19);
                const quint32 studentUid = quint32(demo.otherAccounts().first().toObject().value(QStringLiteral("uid")).toInt());
                Desk::Window studentWindow;
                const qint64 clicked = monotonicNs();
                qint64 shownAt = -1;
                qint64 mapped = -1;
                Desk::click(studentMain, enter);
                QElapsedTimer bound;
                bound.start();
                while (bound.elapsed() < 120000 && shownAt < 0) {
                    if (studentWindow.isNull()) {
                        const Desk::Window w = student.largestWindow({studentMain.id});
                        if (w.rect.width() >= 600) {
                            mapped = monotonicNs();
                            studentWindow = w;
                            // Over the teacher's, at the same place and size.
                            Desk::xdotool({"windowsize", w.id, QString::number(classroomSize.width()),
                                           QString::number(classroomSize.height())});
                            Desk::xdotool({"windowmove", w.id, "0", "0"});
                            Desk::xdotool({"windowraise", w.id});
                        } else if (bound.elapsed() > 20000 && bound.elapsed() % 10000 < 50) {
                            Desk::click(studentMain, enter);
                        }
                        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                        continue;
                    }
                    if (redIn(probe.grab(area)) >= teacherInk * 8 / 10)
                        shownAt = monotonicNs();
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
                }
                save(shots, QStringLiteral("thirtieth"), Desk::grab(studentWindow));
                const qint64 joined = joins.value(studentUid, -1);
                if (shownAt > 0 && joined > 0)
                    joinMs = double(shownAt - joined) / 1e6;
                if (mapped > 0)
                    joinWindowMs = double(mapped - clicked) / 1e6;
                std::printf("thirtieth join: %d strokes on the board; enter clicked to classroom window %.0f ms, room join to "
                            "the board shown %.0f ms%s\n",
                            joinStrokes, joinWindowMs, joinMs, shownAt < 0 ? " (the board never showed)" : "");
            }
            student.stop();
        } else {
            std::printf("thirtieth join: the student could not be signed in: %s\n", qPrintable(error));
        }
    }
    receiver.closeWriteChannel();
    if (!QTest::qWaitFor([&] { return receiverFrames >= 0; }, 20000))
        std::fprintf(stderr, "bench_class: the bare receiver did not say how many pictures it read\n");

    // 6. The figures.
    const double floorP50 = percentile(floorInk, 0.5), floorP99 = percentile(floorInk, 0.99);
    std::vector<double> allInk = ink[0];
    allInk.insert(allInk.end(), ink[1].begin(), ink[1].end());
    std::printf("bench_class: %d students, %dx%d pictures at 15 frames/s, two rounds of %d s; load %s\n", studentCount,
                picture.width(), picture.height(), seconds, qPrintable(QString::fromLatin1([] {
                    QFile f(QStringLiteral("/proc/loadavg"));
                    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
                }())));
    std::printf("traffic: %lld pictures sent, %zu chat lines, %d hands, %d leaves (%d rejoins failed), %zu student strokes\n",
                static_cast<long long>(frames.load()), chat.size(), hands.load(), leaves.load(), rejoinFailures.load(),
                studentStrokes.size());
    for (int r = 0; r < 2; ++r)
        std::printf("ink round %d:  p50 %6.2f ms  p99 %6.2f ms  (%zu moves, %d not shown within 250 ms)\n", r + 1, percentile(ink[r], 0.5),
                    percentile(ink[r], 0.99), ink[r].size(), inkLost[r]);
    std::printf("ink floor:    p50 %6.2f ms  p99 %6.2f ms  (%zu moves, %d never shown; bare path item, same display)\n",
                floorP50, floorP99, floorInk.size(), floorLost);
    std::printf("ink ratio p50 program/floor: %.2f\n", floorP50 > 0 ? percentile(allInk, 0.5) / floorP50 : 0.0);

    // Chat: each line's way to the panel and to the bare receiver.
    std::vector<double> shownMs, bareMs;
    int notShown = 0, notAtReceiver = 0, outOfOrder = 0, twiceAtReceiver = 0;
    {
        QHash<QByteArray, int> byText;
        for (size_t i = 0; i < chat.size(); ++i)
            byText.insert(QStringLiteral("第%1句 from %2").arg(chat[i].n).arg(chat[i].uid).toUtf8(), int(i));
        QHash<quint32, int> lastN;
        for (const auto &arrival : bareChats) {
            const QJsonObject data = QJsonDocument::fromJson(arrival.first).object().value(QStringLiteral("data")).toObject();
            const QByteArray text = data.value(QStringLiteral("msg")).toString().toUtf8();
            const int index = byText.value(text, -1);
            if (index < 0)
                continue;
            ChatLine &line = chat[size_t(index)];
            if (line.bareNs >= 0)
                ++twiceAtReceiver;
            line.bareNs = arrival.second;
            if (lastN.contains(line.uid) && lastN.value(line.uid) >= line.n)
                ++outOfOrder;
            lastN.insert(line.uid, line.n);
        }
        for (const ChatLine &line : chat) {
            if (line.shownNs >= 0)
                shownMs.push_back(double(line.shownNs - line.sentNs) / 1e6);
            else
                ++notShown;
            if (line.bareNs >= 0)
                bareMs.push_back(double(line.bareNs - line.sentNs) / 1e6);
            else
                ++notAtReceiver;
        }
    }
    std::printf("chat shown:   p50 %6.2f ms  p99 %6.2f ms  (%zu lines shown, %d not)\n", percentile(shownMs, 0.5),
                percentile(shownMs, 0.99), shownMs.size(), notShown);
    std::printf("chat bare:    p50 %6.2f ms  p99 %6.2f ms  (%zu lines at the receiver, %d not, %d twice, %d out of order)\n",
                percentile(bareMs, 0.5), percentile(bareMs, 0.99), bareMs.size(), notAtReceiver, twiceAtReceiver, outOfOrder);
    std::printf("chat panel moves with no line due: %d (line height %d px; %d changes that were no move)\n",
                watcher.unexplained(), watcher.lineHeight(), watcher.unread());

    // CPU and memory.
    double worstGui = 0;
    for (int r = 0; r < 2; ++r) {
        const bench::Share program = bench::shareBetween(rounds[r].start, rounds[r].end);
        const bench::Share bare = bench::shareBetween(rounds[r].receiverStart, rounds[r].receiverEnd);
        worstGui = qMax(worstGui, program.main);
        std::printf("cpu round %d:  program %5.1f %% of a core, GUI thread %5.1f %%; per participant %.2f %% against the "
                    "bare receiver's %.2f %% (receiver %5.1f %% in all)\n",
                    r + 1, program.process * 100, program.main * 100, program.process * 100 / studentCount,
                    bare.process * 100 / studentCount, bare.process * 100);
    }
    std::printf("receiver pictures read: %lld\n", static_cast<long long>(receiverFrames));
    const long m0 = memoryAtStart.rssKiB, m1 = rounds[0].end.rssKiB, m2 = rounds[1].end.rssKiB;
    std::printf("memory: %.1f MB at the start, %.1f MB after round 1, %.1f MB after round 2 (round 2 against round 1: "
                "%+.1f %%; against the start: %+.1f %%)\n",
                m0 / 1024.0, m1 / 1024.0, m2 / 1024.0, m1 > 0 ? (m2 - m1) * 100.0 / m1 : 0.0,
                m0 > 0 ? (m2 - m0) * 100.0 / m0 : 0.0);

    // Every student's stroke on the teacher's screen.
    int missingStrokes = 0;
    {
        std::lock_guard<std::mutex> guard(strokesLock);
        const int cells = qMax(1, (studentArea.width() / 24) * (studentArea.height() / 24));
        const size_t from = studentStrokes.size() > size_t(cells) ? studentStrokes.size() - size_t(cells) : 0;
        for (size_t k = from; k < studentStrokes.size(); ++k)
            missingStrokes += Desk::countInk(finalShot, studentStrokes[k], red) < 6 ? 1 : 0;
        std::printf("student strokes on the teacher's screen: %zu of %zu checked, %d missing\n",
                    studentStrokes.size() - from - size_t(missingStrokes), studentStrokes.size() - from, missingStrokes);
    }

    const double inkP99 = percentile(allInk, 0.99);
    const double chatP99 = percentile(shownMs, 0.99);
    const bool inkMet = inkP99 >= 0 && inkP99 <= 16 && inkLost[0] + inkLost[1] == 0;
    const bool chatMet = chatP99 >= 0 && chatP99 <= 200;
    const bool guiMet = worstGui <= 0.5;
    const bool memoryMet = m1 > 0 && qAbs(m2 - m1) <= m1 / 10;
    const bool nothingLost = notShown == 0 && notAtReceiver == 0 && twiceAtReceiver == 0 && outOfOrder == 0
                             && watcher.unexplained() == 0 && missingStrokes == 0 && rejoinFailures == 0;
    std::printf("goal teacher's ink p99 <= 16 ms (%.2f ms): %s\n", inkP99, inkMet ? "met" : "NOT met");
    std::printf("goal chat shown p99 <= 200 ms (%.2f ms): %s\n", chatP99, chatMet ? "met" : "NOT met");
    std::printf("goal GUI thread <= 50 %% (%.1f %%): %s\n", worstGui * 100, guiMet ? "met" : "NOT met");
    std::printf("goal memory flat within 10 %% over the second round: %s\n", memoryMet ? "met" : "NOT met");
    std::printf("goal nothing lost: %s\n", nothingLost ? "met" : "NOT met");
    std::printf("goal thirtieth join shows the board of %d strokes <= 1 s (%.0f ms): %s\n", joinStrokes, joinMs,
                joinMs >= 0 && joinMs <= 1000 ? "met" : "NOT met");
    teacher.stop();
    return 0;
}
