/*
 * Drives programs on an X desktop from outside and reads their state from screen pixels. Program
 * prepares a private home, starts the program with its environment pointing there and finds its
 * windows by process id; those Window values then go to grab(), click(), drag(), type() and key().
 * A grab is searched for connected patches of a colour, from which readCardPage() derives the
 * options and buttons of an answer card. RoomServer runs the room server, whose socket and state
 * folder outlive a kill() so that restart() can pick them up. Program::prepare() has to succeed
 * before start(), which does not wait for a window, so callers poll with waitFor().
 */
#include "desk.h"

#include "pixelcheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <sys/prctl.h>

namespace Desk {

// Blocks for at most 15 seconds. Without `out`, success means exit code 0; with it, any output is
// enough, even after another exit code.
bool xdotool(const QStringList &arguments, QByteArray *out)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    if (!p.waitForFinished(15000) || p.exitStatus() != QProcess::NormalExit)
        return false;
    if (out)
        *out = p.readAllStandardOutput().trimmed();
    // A search also reports windows that went away while it looked.
    return p.exitCode() == 0 || (out && !out->isEmpty());
}

QList<Window> visibleWindows(qint64 pid)
{
    QByteArray ids;
    xdotool({"search", "--onlyvisible", "--pid", QString::number(pid)}, &ids);
    QList<Window> found;
    // Empty output still splits into one empty item, which is skipped, as is a window that closed
    // between the search and the geometry query.
    for (const QByteArray &id : ids.split('\n')) {
        QByteArray shell;
        if (id.isEmpty() || !xdotool({"getwindowgeometry", "--shell", QString::fromLatin1(id)}, &shell))
            continue;
        QHash<QByteArray, int> g;
        // Each line has the form NAME=number: "WIDTH=800" is stored as 800 under "WIDTH".
        for (const QByteArray &line : shell.split('\n'))
            g.insert(line.left(line.indexOf('=')), line.mid(line.indexOf('=') + 1).toInt());
        found.append({QString::fromLatin1(id), QRect(g.value("X"), g.value("Y"), g.value("WIDTH"), g.value("HEIGHT"))});
    }
    return found;
}

// Copies the screen area given by w.rect, which dates from when the window was listed; after a
// move or resize, list the windows again first. The 32-bit format is what countInk() relies on
// when it reads whole lines as QRgb.
QImage grab(const Window &w)
{
    xdotool({"windowraise", w.id});
    // The raise reaches the screen with the server's next round; a moment lets it paint.
    QTest::qWait(150);
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, w.rect.x(), w.rect.y(), w.rect.width(), w.rect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// `at` counts from the window's top left corner, not the screen's. Move and press go in one
// xdotool call, so no other call of the test comes between them.
void click(const Window &w, QPoint at)
{
    xdotool({"windowraise", w.id});
    xdotool({"mousemove", "--window", w.id, QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

// A single point gives a press and release on the spot.
void drag(const Window &w, const QList<QPoint> &points)
{
    if (points.isEmpty())
        return;
    xdotool({"windowraise", w.id});
    xdotool({"mousemove", "--window", w.id, QString::number(points.first().x()), QString::number(points.first().y()),
             "mousedown", "1"});
    for (int i = 1; i < points.size(); ++i) {
        const QPoint from = points.at(i - 1);
        const QPoint to = points.at(i);
        // Eight moves per section let the program see a path and not a jump: from x 0 to 80 the
        // pointer stops at 10, 20 and so on to 80. Step 8 lands exactly on the section's end,
        // where the next one begins.
        for (int step = 1; step <= 8; ++step) {
            const QPoint p = from + (to - from) * step / 8;
            xdotool({"mousemove", "--window", w.id, QString::number(p.x()), QString::number(p.y())});
        }
    }
    xdotool({"mouseup", "1"});
}

// The focus is waited for, as keys typed earlier would go to another window. At 40 ms a character,
// about 375 characters use up the 15 seconds xdotool() allows, so longer text has to be split.
void type(const Window &w, const QString &text)
{
    xdotool({"windowfocus", "--sync", w.id});
    xdotool({"type", "--delay", "40", text});
}

// `keys` is passed as one argument, so it is one key or chord in xdotool's notation, such as
// "ctrl+a".
void key(const Window &w, const QString &keys)
{
    xdotool({"windowfocus", "--sync", w.id});
    xdotool({"key", keys});
}

Ink near(const QColor &colour, int tolerance)
{
    return [colour, tolerance](QRgb p) { return PixelCheck::near(p, colour, tolerance); };
}

// The area is clipped to the image, so one that lies wholly outside counts 0. The image must have
// 32 bits per pixel, as grab() returns it.
int countInk(const QImage &image, const QRect &area, const Ink &ink)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            n += ink(line[x]) ? 1 : 0;
    }
    return n;
}

// Scans row by row and flood-fills from each new ink pixel, with a stack of its own instead of
// recursion, so large areas can't exhaust the call stack. Only the four direct neighbours connect:
// pixels touching at a corner belong to separate pieces. The boxes come in the order in which the
// scan meets each piece's first pixel.
QList<QRect> blobs(const QImage &image, const QRect &area, const Ink &ink, int minPixels)
{
    const QRect r = area.intersected(image.rect());
    QVector<char> seen(r.width() * r.height(), 0);
    QList<QRect> out;
    // The index counts from the corner of the clipped area: with r at (10, 20) and 100 wide, pixel
    // (12, 21) has index 1 * 100 + 2 = 102.
    const auto at = [&](int x, int y) { return (y - r.top()) * r.width() + (x - r.left()); };
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (seen[at(x, y)] || !ink(image.pixel(x, y)))
                continue;
            QRect box(x, y, 1, 1);
            int count = 0;
            QVector<QPoint> stack{QPoint(x, y)};
            seen[at(x, y)] = 1;
            while (!stack.isEmpty()) {
                const QPoint p = stack.takeLast();
                ++count;
                box |= QRect(p, QSize(1, 1));
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint n = p + d;
                    if (!r.contains(n) || seen[at(n.x(), n.y())] || !ink(image.pixel(n)))
                        continue;
                    // Marked when pushed, not when taken off, so a pixel reached from two sides is
                    // counted once.
                    seen[at(n.x(), n.y())] = 1;
                    stack.append(n);
                }
            }
            if (count >= minPixels)
                out.append(box);
        }
    }
    return out;
}

// Events are processed between the checks, so a check may depend on signals, such as output that
// Program collects.
bool waitFor(const std::function<bool()> &check, int timeout) { return QTest::qWaitFor(check, timeout); }

namespace {

// The chosen option's and the primary buttons' orange (#FF6A00, #FF8000 to #FF5E00).
bool cardOrange(QRgb p) { return qRed(p) > 225 && qGreen(p) > 80 && qGreen(p) < 160 && qBlue(p) < 60; }

} // namespace

// The position gives the letter: checked values of true, false, true yield "AC".
QString CardPage::letters() const
{
    QString out;
    for (int i = 0; i < checked.size(); ++i)
        if (checked.at(i))
            out += QChar(QLatin1Char('A').unicode() + i);
    return out;
}

// Collects candidates by colour and then by box size, dropping whatever fits neither a letter nor
// a button. It expects a grab at the card's natural size, since the limits are in pixels.
CardPage readCardPage(const QImage &shot)
{
    CardPage page;
    const auto letterSized = [](const QRect &r) {
        return r.width() >= 40 && r.width() <= 50 && r.height() >= 40 && r.height() <= 50;
    };
    // An unchecked letter is a grey ring (an orange one under the pointer), a checked one an
    // orange disc; the add button's ring is dashed and so never one piece.
    QList<QRect> options;
    for (const QRect &r : blobs(shot, shot.rect(), near(QColor(0xD5, 0xDB, 0xE3), 14), 60))
        if (letterSized(r))
            options.append(r);
    for (const QRect &r : blobs(shot, shot.rect(), cardOrange, 100)) {
        if (letterSized(r))
            options.append(r);
        else if (r.width() >= 88 && r.width() <= 110 && r.height() >= 30 && r.height() <= 42)
            page.buttons.append(r);
    }
    // Tops at most 20 pixels apart count as one row, read left to right: boxes at (200, 103) and
    // (100, 105) come out with the second first. The tops within a row must stay that close, and
    // the rows further apart, for the order to be consistent.
    std::sort(options.begin(), options.end(), [](const QRect &a, const QRect &b) {
        return qAbs(a.top() - b.top()) > 20 ? a.top() < b.top() : a.left() < b.left();
    });
    std::sort(page.buttons.begin(), page.buttons.end(), [](const QRect &a, const QRect &b) { return a.left() < b.left(); });
    for (const QRect &r : options) {
        page.options.append(r);
        // Tells a disc from an orange ring of the same size: a full disc 46 pixels across has
        // about 1660 pixels, a ring even 4 pixels wide only about 530. Both lists grow together,
        // so the same index means the same option.
        page.checked.append(countInk(shot, r, cardOrange) > 900);
    }
    return page;
}

// Runs in the child between fork and exec, and the setting survives the exec. It isn't inherited
// by processes the child forks itself, which Program::stop() has to look for.
void BoundProcess::setupChildProcess() { ::prctl(PR_SET_PDEATHSIG, SIGKILL); }

// The runtime folder is restricted to its owner, as the XDG rules demand of XDG_RUNTIME_DIR.
Program::Program(const QString &name) : m_name(name), m_home(m_dir.path())
{
    for (const char *sub : {"data", "config", "cache", "runtime", ".pki/nssdb"})
        QDir(m_home).mkpath(QLatin1String(sub));
    QFile::setPermissions(m_home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Has to end the process before the members go: m_output, which the read handler appends to, is
// destroyed before m_process, and m_dir then deletes the home.
Program::~Program() { stop(); }

// Runs three steps in order and stops at the first failure, leaving its command line and output in
// *error, which must not be null. The certificate database is created first because the second
// step adds ca.pem, taken from the service file's folder, to it; "C,," trusts it as an issuer of
// server certificates.
bool Program::prepare(const QString &serviceFile, int account, QString *error)
{
    const auto run = [error](const QString &program, const QStringList &args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            *error = program + QLatin1Char(' ') + args.join(QLatin1Char(' ')) + QStringLiteral(": ")
                     + QString::fromLocal8Bit(p.readAll());
            return false;
        }
        return true;
    };
    // The web engine of this home trusts the demo's authority, as run.sh sets it up.
    const QString db = QStringLiteral("sql:") + m_home + QStringLiteral("/.pki/nssdb");
    const QString authority = QFileInfo(serviceFile).absolutePath() + QStringLiteral("/ca.pem");
    return run(QStringLiteral("certutil"), {"-N", "-d", db, "--empty-password"})
           && run(QStringLiteral("certutil"), {"-A", "-d", db, "-n", "tavrin demo authority", "-t", "C,,", "-i", authority})
           && run(QStringLiteral(DEMOSIGNIN_PROGRAM), {serviceFile, m_home, QString::number(account)});
}

void Program::start(const QString &serviceFile, const QString &roomServer)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("TAVRIN_SERVICE_FILE"), serviceFile);
    env.insert(QStringLiteral("TAVRIN_ROOM_SERVER"), roomServer);
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // Connected before the start so that the earliest output is kept as well.
    QObject::connect(&m_process, &QProcess::readyRead, [this] { m_output += m_process.readAll(); });
    m_process.start(QStringLiteral(TAVRIN_PROGRAM), {QStringLiteral("noCheckUpdate")});
}

// Ends the program, then whatever it started itself (the log uploader), known by this home's
// folder on its command line.
void Program::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(15000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // This sweep also runs when the program had already ended by itself, since its helpers may
    // still be alive.
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString dir = it.next();
        bool numeric = false;
        const qint64 pid = QFileInfo(dir).fileName().toLongLong(&numeric);
        QFile cmdline(dir + QStringLiteral("/cmdline"));
        // Skips entries that aren't processes, the test itself and processes that are gone by now.
        if (!numeric || pid == QCoreApplication::applicationPid() || !cmdline.open(QIODevice::ReadOnly))
            continue;
        // Any process with this home on its command line is killed, including a tool the test
        // started with that path.
        if (cmdline.readAll().contains(m_home.toUtf8()))
            ::kill(pid_t(pid), SIGKILL);
    }
}

QList<Window> Program::windows() const
{
    return m_process.state() == QProcess::NotRunning ? QList<Window>() : visibleWindows(m_process.processId());
}

// Windows are compared by id, as a known one may have moved or changed size. The bounds are
// inclusive and the first match wins.
Window Program::newWindow(const QList<Window> &before, const QSize &minimum, const QSize &maximum) const
{
    for (const Window &w : windows()) {
        const bool known = std::any_of(before.begin(), before.end(), [&](const Window &o) { return o.id == w.id; });
        if (!known && w.rect.width() >= minimum.width() && w.rect.height() >= minimum.height()
            && w.rect.width() <= maximum.width() && w.rect.height() <= maximum.height())
            return w;
    }
    return Window();
}

// Starts from a null window of area 0, so an empty list returns null; of two equally large windows
// the first stays.
Window Program::largestWindow(const QStringList &except) const
{
    Window best;
    for (const Window &w : windows()) {
        if (!except.contains(w.id) && w.rect.width() * w.rect.height() > best.rect.width() * best.rect.height())
            best = w;
    }
    return best;
}

RoomServer::~RoomServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
}

// Waits for the end, because QProcess refuses a new start while the old process still runs.
void RoomServer::kill()
{
    m_process.kill();
    m_process.waitForFinished(10000);
}

// Returns once the server reports that it listens, so clients can connect straight away. The key
// is stored for restart().
bool RoomServer::start(const QString &ticketKey)
{
    m_key = ticketKey;
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_process.setProgram(QStringLiteral(ROOMD_PROGRAM));
    m_process.setArguments({QStringLiteral("--ticket-key"), ticketKey, QStringLiteral("--socket"), socket(),
                            QStringLiteral("--state-dir"), m_dir.filePath(QStringLiteral("rooms")),
                            QStringLiteral("--exit-with-parent")});
    m_process.start();
    if (!m_process.waitForStarted(10000))
        return false;
    QByteArray said;
    return QTest::qWaitFor([&] {
        // The output is gathered because the line may arrive in pieces; "listening " has to be the
        // very first thing the server prints.
        said += m_process.readAllStandardOutput();
        return said.startsWith("listening ");
    }, 30000);
}

} // namespace Desk
