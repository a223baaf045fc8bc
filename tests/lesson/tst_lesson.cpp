// A whole lesson between two real programs: the demo service with a teacher and a student of the
// course that has a main courseware, the loopback room server, and two tavrin processes side by
// side on a desktop with a window manager, each in its own home with its stored sign-in and its
// own runtime folder. Everything is driven from outside, with the pointer and the keys, and
// every step is checked on a grab of the other program's window (or on what the service was
// asked); a screenshot of both windows is kept for every step. The steps run in order on the
// same class; each waits by polling with a long bound, so a loaded machine only makes it slower.
#include "demoserviceprocess.h"
#include "desk.h"
#include "pixelcheck.h"
#include "roompuppet.h"
#include "temphome.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QScreen>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace Desk;

namespace {

constexpr int kLongWait = 120000; // a program's start, sign-in and room entry
constexpr int kStepWait = 45000;  // one step reaching the other program

constexpr quint32 kRoom = 5001;      // the room of the course with the main courseware
constexpr int kStudentIdentity = 6;
const QColor kTeal(0x1B, 0xB9, 0xA6); // the running course cards of the schedule
// The bands of the main courseware's pages, one colour per page.
const QColor kPageBand[] = {QColor("#1565C0"), QColor("#2E7D32"), QColor("#00838F"), QColor("#6A1B9A")};

// The orange of the chosen tool.
bool orange(QRgb p) { return qRed(p) > 215 && qGreen(p) > 70 && qGreen(p) < 170 && qBlue(p) < 90; }
// The red of a teacher's ink (#EC3450), its thin lines' lighter edges included.
bool red(QRgb p) { return qRed(p) > 170 && qRed(p) - qGreen(p) > 70 && qBlue(p) > 40 && qBlue(p) < 170 && qRed(p) - qBlue(p) > 50; }
// An icon's lines on a light tool bar, those of a disabled button (undo with nothing to undo)
// included; the bar's separator line is lighter.
bool dark(QRgb p) { return qMax(qRed(p), qMax(qGreen(p), qBlue(p))) < 215; }

QString screenshotDir() { return qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR"); }

// The rows of a vertical tool bar that hold an icon, split by gaps of at least minGap rows.
QList<int> iconRows(const QImage &image, int left, int right, int top, int bottom, int minGap)
{
    QList<int> centres;
    int start = -1;
    int last = -1;
    for (int y = top; y <= bottom; ++y) {
        bool inked = false;
        for (int x = left; x <= right && !inked; ++x)
            inked = dark(image.pixel(x, y)) || orange(image.pixel(x, y));
        if (!inked)
            continue;
        if (start >= 0 && y - last > minGap) {
            centres.append((start + last) / 2);
            start = -1;
        }
        if (start < 0)
            start = y;
        last = y;
    }
    if (start >= 0)
        centres.append((start + last) / 2);
    return centres;
}

// Pixels that differ clearly between two grabs of one window.
int changed(const QImage &a, const QImage &b, const QRect &area)
{
    if (a.size() != b.size())
        return area.width() * area.height();
    int n = 0;
    const QRect r = area.intersected(a.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            n += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q)) > 60 ? 1 : 0;
        }
    return n;
}

QJsonObject bodyOf(const QJsonValue &entry)
{
    return QJsonDocument::fromJson(entry.toObject().value(QStringLiteral("body")).toString().toUtf8()).object();
}

} // namespace

class TestLesson : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void step1_mainCoursewareFollowed();
    void step2_cloudDiskCoursewareFromTheTabBar();
    void step3_boardDrawTextEraseUndo();
    void step3e_roomServerComesBack();
    void step4_toolBox();
    void step4b_answerCard();
    void step4c_contestWithALike();
    void step5_chatBothWaysAndHandUp();
    void step6_screenShare();
    void step7_localRecording();
    void step8_finishClass();
    void step9_replay();

private:
    // The item of the tool box in that row and column: the box opens left of its button while
    // the pointer rests on it, a grid of three columns of 60-pixel items.
    void clickToolBoxItem(int row, int column);
    // Clicks at a point of the window until the check holds (a click before the window's first
    // layout is lost), at most for the given time.
    bool clickUntil(const Window &w, QPoint at, const std::function<bool()> &check, int timeout, int pace = 5000);
    void shoot(const QString &step);
    QRect boardArea() const { return QRect(0, 165, 900, 720); }
    bool classroomsOpen() const { return !m_window[0].isNull() && !m_window[1].isNull(); }

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<RoomServer> m_room;
    std::unique_ptr<DemoServiceProcess> m_demo;
    std::unique_ptr<Program> m_program[2];
    Window m_main[2];
    Window m_window[2]; // the classroom windows: the teacher's, the student's
    QList<int> m_toolRows;
    int m_toolX = 0;
};

bool TestLesson::clickUntil(const Window &w, QPoint at, const std::function<bool()> &check, int timeout, int pace)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeout) {
        click(w, at);
        if (QTest::qWaitFor(check, pace))
            return true;
    }
    return false;
}

// Takes the step's last screenshot when it goes out of scope, however the step ends.
class ShotAtEnd
{
public:
    ShotAtEnd(std::function<void()> shoot) : m_shoot(std::move(shoot)) {}
    ~ShotAtEnd() { m_shoot(); }

private:
    std::function<void()> m_shoot;
};

void TestLesson::shoot(const QString &step)
{
    if (screenshotDir().isEmpty())
        return;
    QDir().mkpath(screenshotDir());
    const char *names[2] = {"teacher", "student"};
    for (int i = 0; i < 2; ++i) {
        const Window w = m_window[i].isNull() ? m_main[i] : m_window[i];
        if (!w.isNull())
            grab(w).save(QStringLiteral("%1/%2_%3.png").arg(screenshotDir(), step, QLatin1String(names[i])));
    }
}

void TestLesson::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "no xdotool");
    m_home = std::make_unique<TempHome>();
    // The service tells the room server when the teacher ends the class; the server admits the
    // tickets the service signs.
    m_room = std::make_unique<RoomServer>();
    m_demo = std::make_unique<DemoServiceProcess>();
    QVERIFY2(m_demo->start({QStringLiteral("--room-server"), m_room->socket()}), qPrintable(m_demo->errorString()));
    QVERIFY(m_room->start(m_demo->description().value(QStringLiteral("room_ticket_key")).toString()));
    QVERIFY(!m_demo->otherAccounts().isEmpty());
    m_program[0] = std::make_unique<Program>(QStringLiteral("teacher"));
    m_program[1] = std::make_unique<Program>(QStringLiteral("student"));
    for (int i = 0; i < 2; ++i) {
        QString error;
        QVERIFY2(m_program[i]->prepare(m_demo->descriptionFile(), i, &error), qPrintable(error));
        m_program[i]->start(m_demo->descriptionFile(), m_room->socket());
        QVERIFY(m_program[i]->process().waitForStarted(15000));
    }
    // Both main windows, signed in by the stored token.
    for (int i = 0; i < 2; ++i) {
        QVERIFY2(waitFor([&] {
                     m_main[i] = m_program[i]->largestWindow();
                     return m_main[i].rect.width() >= 900 && m_main[i].rect.height() >= 500;
                 }, kLongWait),
                 m_program[i]->output().right(3000).constData());
    }
    // Each enters the course with the main courseware from the schedule: the first running card
    // of the day, by its enter button at the card's lower right.
    for (int i = 0; i < 2; ++i) {
        QImage shot;
        QList<QRect> cards;
        QVERIFY2(waitFor([&] {
                     shot = grab(m_main[i]);
                     cards = blobs(shot, shot.rect(), near(kTeal, 40), 2000);
                     return !cards.isEmpty();
                 }, kLongWait),
                 qPrintable(m_program[i]->name() + QStringLiteral(": no course cards")));
        std::sort(cards.begin(), cards.end(), [](const QRect &a, const QRect &b) {
            return a.top() / 20 != b.top() / 20 ? a.top() < b.top() : a.left() < b.left();
        });
        const QPoint enter(cards.first().right() - 47, cards.first().bottom() - 19);
        QVERIFY2(clickUntil(m_main[i], enter, [&] {
                     m_window[i] = m_program[i]->largestWindow({m_main[i].id});
                     return m_window[i].rect.width() >= 600;
                 }, kLongWait),
                 m_program[i]->output().right(3000).constData());
    }
    for (const QJsonValue &entry : m_demo->logEntries(QStringLiteral("/course/room/connect")))
        QCOMPARE(bodyOf(entry).value(QStringLiteral("course_id")).toString(), QStringLiteral("c-1001"));
    // Side by side, each on its half of the screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (int i = 0; i < 2; ++i) {
        const QSize half(screen.width() / 2, screen.height());
        QVERIFY2(waitFor([&] {
                     xdotool({"windowsize", m_window[i].id, QString::number(half.width()), QString::number(half.height())});
                     xdotool({"windowmove", m_window[i].id, QString::number(i * half.width()), "0"});
                     m_window[i] = m_program[i]->largestWindow({m_main[i].id});
                     return m_window[i].rect == QRect(QPoint(i * half.width(), 0), half);
                 }, kStepWait),
                 qPrintable(m_program[i]->name() + QStringLiteral(": window not placed")));
    }
    const ShotAtEnd joined([this] { shoot(QStringLiteral("00_joined")); });
    // The teacher's tool bar, below the video strip: its icons' rows in the column of the chosen
    // tool (the pointer).
    QImage shot;
    QVERIFY2(waitFor([&] {
                 shot = grab(m_window[0]);
                 const QList<QRect> chosen =
                     blobs(shot, QRect(shot.width() * 80 / 100, shot.height() * 25 / 100, shot.width() * 20 / 100, shot.height() * 60 / 100),
                           orange, 200);
                 if (chosen.isEmpty())
                     return false;
                 m_toolX = chosen.first().center().x();
                 m_toolRows = iconRows(shot, m_toolX - 12, m_toolX + 12, chosen.first().top() - 2, shot.height() * 85 / 100, 8);
                 return m_toolRows.size() >= 12;
             }, kLongWait),
             qPrintable(QStringLiteral("no tool bar: %1 rows").arg(m_toolRows.size())));
}

void TestLesson::cleanupTestCase()
{
    for (auto &p : m_program) {
        if (!p)
            continue;
        // The programs' logs stay beside the screenshots: what each side saw of the room (taken
        // while the program runs: once it ends, its uploader sends them away).
        if (screenshotDir().isEmpty()) {
            p->stop();
            continue;
        }
        const QString logs = screenshotDir() + QStringLiteral("/logs/") + p->name();
        QDir(logs).removeRecursively();
        QDir().mkpath(logs);
        QDirIterator it(p->home() + QStringLiteral("/data/Tavrin/log"), {QStringLiteral("*.txt")}, QDir::Files);
        while (it.hasNext())
            QFile::copy(it.next(), logs + QLatin1Char('/') + it.fileName());
        p->stop();
    }
    if (m_demo)
        m_demo->terminate();
}

// 1. The main courseware's PDF shows on both; the teacher turns its page and the student follows.
void TestLesson::step1_mainCoursewareFollowed()
{
    const ShotAtEnd last([this] { shoot(QStringLiteral("01_end")); });
    QVERIFY(classroomsOpen());
    const auto pageShown = [this](int who, int page) {
        const QImage shot = grab(m_window[who]);
        return countInk(shot, boardArea(), near(kPageBand[page - 1], 24)) > 40000;
    };
    for (int i = 0; i < 2; ++i)
        QVERIFY2(waitFor([&] { return pageShown(i, 1); }, kLongWait),
                 qPrintable(m_program[i]->name() + QStringLiteral(": the main courseware's first page does not show")));
    shoot(QStringLiteral("01a_main_courseware"));
    // The page tool bar below the page: a grey bar with the previous button, the page number,
    // the next button and the follow switch.
    QRect bar;
    QVERIFY2(waitFor([&] {
                 const QImage shot = grab(m_window[0]);
                 // Grey, lighter while the pointer is away.
                 const auto grey = [](QRgb p) {
                     return qAbs(qRed(p) - qGreen(p)) < 4 && qAbs(qGreen(p) - qBlue(p)) < 4 && qRed(p) >= 185 && qRed(p) <= 225;
                 };
                 for (const QRect &r : blobs(shot, QRect(0, shot.height() * 70 / 100, shot.width() * 90 / 100, shot.height() * 20 / 100),
                                             grey, 1500))
                     if (r.width() >= 200 && r.height() >= 20 && r.height() <= 50)
                         bar = r;
                 return !bar.isNull();
             }, kStepWait),
             "no page tool bar on the teacher's courseware");
    const QPoint next(bar.left() + 149, bar.center().y());
    QVERIFY2(clickUntil(m_window[0], next, [&] { return pageShown(0, 2); }, kStepWait), "the teacher's page does not turn");
    QVERIFY2(waitFor([&] { return pageShown(1, 2); }, kStepWait), "the student's page does not follow");
    shoot(QStringLiteral("01b_page_turned"));
}

// 2. The teacher opens a PDF and a slide deck of the cloud disk from the tab bar's add button
// and switches between the board and them; the student follows each.
void TestLesson::step2_cloudDiskCoursewareFromTheTabBar()
{
    const ShotAtEnd last([this] { shoot(QStringLiteral("02_end")); });
    QVERIFY(classroomsOpen());
    // The tab bar along the canvas's top: tabs from 6 pixels in, 10 apart, wide ones 142 and
    // compact ones (the board) 60, the add button 10 after the last.
    const int tabY = 373;
    const auto tabX = [](const QList<int> &widths, int index) {
        int x = 6;
        for (int i = 0; i < index; ++i)
            x += widths.at(i) + 10;
        return x + widths.value(index, 26) / 2;
    };
    // The board comes first: the room's first full state makes it before the main courseware.
    QList<int> tabs{60, 142}; // the board, the main courseware
    const QRect canvas = boardArea();
    const auto studentShows = [&](const std::function<bool(const QImage &)> &what) {
        return waitFor([&] { return what(grab(m_window[1])); }, kStepWait);
    };
    // The PDF of the disk: a pale blue page with an orange circle.
    const auto geometry = [&](const QImage &shot) {
        return countInk(shot, canvas, near(QColor(0xF2, 0xF7, 0xFF), 3)) > 100000 && countInk(shot, canvas, orange) > 500;
    };
    // The deck's first slide: blue over the whole canvas.
    const auto deck = [&](const QImage &shot) { return countInk(shot, canvas, near(QColor("#1565C0"), 24)) > 300000; };
    // The board: none of the coursewares' colours.
    const auto board = [&](const QImage &shot) {
        return countInk(shot, canvas, near(QColor("#1565C0"), 24)) < 2000 && countInk(shot, canvas, near(QColor("#2E7D32"), 24)) < 2000
               && countInk(shot, canvas, near(QColor(0xF2, 0xF7, 0xFF), 3)) < 20000;
    };
    // Opens the row of the root folder's listing in the picker: folders first, then the files
    // in the disk's order, rows 42 pixels apart below the header.
    const auto open = [&](int row, const std::function<bool(const QImage &)> &shown, const char *what) {
        Window picker;
        if (!clickUntil(m_window[0], QPoint(tabX(tabs, tabs.size()), tabY), [&] {
                picker = m_program[0]->largestWindow({m_main[0].id, m_window[0].id});
                return picker.rect.width() >= 700 && picker.rect.height() >= 500;
            }, kStepWait)) {
            qWarning("%s: the add button opens no picker", what);
            return false;
        }
        shoot(QStringLiteral("02_picker_%1").arg(row));
        if (!clickUntil(picker, QPoint(200, 165 + 42 * row), [&] { return shown(grab(m_window[0])); }, kStepWait, 8000)) {
            qWarning("%s: does not open on the teacher's canvas", what);
            return false;
        }
        tabs << 142;
        return true;
    };
    QVERIFY2(open(5, geometry, "几何.pdf"), "the teacher cannot open the disk's PDF");
    QVERIFY2(studentShows(geometry), "the student does not follow to the disk's PDF");
    shoot(QStringLiteral("02a_disk_pdf"));
    QVERIFY2(open(6, deck, "第一课.pptx"), "the teacher cannot open the disk's slide deck");
    QVERIFY2(studentShows(deck), "the student does not follow to the slide deck");
    shoot(QStringLiteral("02b_deck"));
    // Back and forth between the board and them by their tabs.
    QVERIFY2(clickUntil(m_window[0], QPoint(tabX(tabs, 0), tabY), [&] { return board(grab(m_window[0])); }, kStepWait),
             "the board's tab does not show the board");
    QVERIFY2(studentShows(board), "the student does not follow to the board");
    shoot(QStringLiteral("02c_board"));
    QVERIFY2(clickUntil(m_window[0], QPoint(tabX(tabs, 3), tabY), [&] { return deck(grab(m_window[0])); }, kStepWait),
             "the deck's tab does not show the deck");
    QVERIFY2(studentShows(deck), "the student does not follow back to the deck");
    QVERIFY2(clickUntil(m_window[0], QPoint(tabX(tabs, 0), tabY), [&] { return board(grab(m_window[0])); }, kStepWait),
             "the board's tab does not show the board again");
    QVERIFY2(studentShows(board), "the student does not follow to the board again");
    shoot(QStringLiteral("02d_board_again"));
}

void TestLesson::clickToolBoxItem(int row, int column)
{
    const QPoint box(m_toolX, m_toolRows.at(10));
    xdotool({"windowraise", m_window[0].id});
    xdotool({"mousemove", "--window", m_window[0].id, QString::number(box.x()), QString::number(box.y())});
    QTest::qWait(600);
    const QPoint item(box.x() - 203 + column * 67, box.y() - 67 + row * 67);
    // Through the box, not around it: the box stays while the pointer is over it.
    xdotool({"mousemove", "--window", m_window[0].id, QString::number(box.x() - 50), QString::number(box.y())});
    xdotool({"mousemove", "--window", m_window[0].id, QString::number(item.x()), QString::number(item.y()), "click", "1"});
}

// 3. The teacher draws, writes a text, erases and undoes on the board; the student sees each.
void TestLesson::step3_boardDrawTextEraseUndo()
{
    const ShotAtEnd last([this] { shoot(QStringLiteral("03_end")); });
    QVERIFY(classroomsOpen());
    QVERIFY(m_toolRows.size() >= 12);
    // Pointer, box select, pen, text, shapes, eraser, laser, crop, undo, redo, the tool box, clear.
    const QPoint pen(m_toolX, m_toolRows.at(2));
    const QPoint text(m_toolX, m_toolRows.at(3));
    const QPoint eraser(m_toolX, m_toolRows.at(5));
    const QPoint undo(m_toolX, m_toolRows.at(8));
    const QPoint pointer(m_toolX, m_toolRows.at(0));
    // The student's red ink once it has stopped changing (a stroke arrives in pieces).
    const auto studentRed = [this] {
        int last = countInk(grab(m_window[1]), boardArea(), red);
        for (int i = 0; i < 20; ++i) {
            QTest::qWait(300);
            const int now = countInk(grab(m_window[1]), boardArea(), red);
            if (now == last)
                break;
            last = now;
        }
        return last;
    };
    const int before = studentRed();

    // A stroke across the page's white top, left of its title.
    const QList<QPoint> stroke{{40, 400}, {150, 430}, {260, 460}};
    click(m_window[0], pen);
    drag(m_window[0], stroke);
    int drawn = 0;
    QVERIFY2(waitFor([&] { return (drawn = studentRed()) >= before + 80; }, kStepWait),
             qPrintable(QStringLiteral("no stroke on the student's board: %1 red pixels, %2 before").arg(drawn).arg(before)));
    shoot(QStringLiteral("03a_stroke"));

    // A text on the page's band.
    QImage studentBefore = grab(m_window[1]);
    click(m_window[0], text);
    click(m_window[0], QPoint(120, 700));
    type(m_window[0], QStringLiteral("Hi class"));
    click(m_window[0], pointer);
    QImage studentAfter;
    const bool textShown = waitFor([&] {
        studentAfter = grab(m_window[1]);
        return changed(studentBefore, studentAfter, QRect(0, 600, 500, 250)) >= 60;
    }, kStepWait);
    QVERIFY2(textShown, "no text on the student's board");
    shoot(QStringLiteral("03b_text"));

    // The eraser over the stroke: most of its ink goes on the student's board.
    const int withText = studentRed();
    click(m_window[0], eraser);
    drag(m_window[0], stroke);
    int erased = withText;
    QVERIFY2(waitFor([&] { return (erased = studentRed()) <= withText - (drawn - before) / 2; }, kStepWait),
             qPrintable(QStringLiteral("the stroke is not erased on the student's board: %1 red pixels, %2 before")
                            .arg(erased).arg(withText)));
    shoot(QStringLiteral("03c_erased"));

    // Undo brings the erased stroke back.
    click(m_window[0], undo);
    int restored = erased;
    QVERIFY2(waitFor([&] { return (restored = studentRed()) >= withText - (drawn - before) / 5; }, kStepWait),
             qPrintable(QStringLiteral("the undo does not reach the student: %1 red pixels, %2 before the eraser")
                            .arg(restored).arg(withText)));
    click(m_window[0], pointer);
    shoot(QStringLiteral("03d_undone"));
}

// 3e. The room server dies during the class and is started again on the same socket: both
// programs say they are reconnecting, come back to the board as it was, and the class goes on.
void TestLesson::step3e_roomServerComesBack()
{
    const ShotAtEnd last([this] { shoot(QStringLiteral("03e_end")); });
    QVERIFY(classroomsOpen());
    QVERIFY(m_toolRows.size() >= 12);
    // What a program's window toasted, from its log.
    const auto toasted = [this](int who, const QString &text) {
        QDirIterator it(m_program[who]->home() + QStringLiteral("/data/Tavrin/log"), {QStringLiteral("*.txt")},
                        QDir::Files);
        int n = 0;
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                n += QString::fromUtf8(file.readAll()).count(QStringLiteral("text=") + text);
        }
        return n;
    };
    const QString reconnecting = QStringLiteral("正在重新连接");
    const QString back = QStringLiteral("重新连接成功");
    int backBefore[2];
    QImage board[2];
    for (int i = 0; i < 2; ++i) {
        backBefore[i] = toasted(i, back);
        board[i] = grab(m_window[i]);
    }
    const int area = boardArea().width() * boardArea().height();

    m_room->kill();
    for (int i = 0; i < 2; ++i)
        QVERIFY2(waitFor([&] { return toasted(i, reconnecting) > 0; }, kStepWait),
                 qPrintable(m_program[i]->name() + QStringLiteral(": no reconnecting notice")));
    shoot(QStringLiteral("03e_reconnecting"));
    QElapsedTimer sinceRestart;
    sinceRestart.start();
    QVERIFY(m_room->restart());
    const qint64 listening = sinceRestart.elapsed();
    for (int i = 0; i < 2; ++i)
        QVERIFY2(waitFor([&] { return toasted(i, back) > backBefore[i]; }, kStepWait),
                 qPrintable(m_program[i]->name() + QStringLiteral(": not back in the room")));
    qInfo("both programs back in the class %lld ms after the room server was started again (it listened after %lld ms)",
          sinceRestart.elapsed(), listening);

    // The boards as they were, once the notices have gone.
    for (int i = 0; i < 2; ++i) {
        int differ = 0;
        QVERIFY2(waitFor([&] { return (differ = changed(board[i], grab(m_window[i]), boardArea())) < area / 100; },
                         kStepWait),
                 qPrintable(m_program[i]->name() + QStringLiteral(": the board differs in %1 pixels").arg(differ)));
    }
    qInfo("both boards as they were %lld ms after the room server was started again", sinceRestart.elapsed());
    shoot(QStringLiteral("03e_back"));

    // A stroke drawn now reaches the student.
    const QPoint pen(m_toolX, m_toolRows.at(2));
    const QPoint pointer(m_toolX, m_toolRows.at(0));
    const int before = countInk(grab(m_window[1]), boardArea(), red);
    click(m_window[0], pen);
    drag(m_window[0], {{40, 520}, {150, 540}, {260, 560}});
    int now = before;
    QVERIFY2(waitFor([&] { return (now = countInk(grab(m_window[1]), boardArea(), red)) >= before + 80; }, kStepWait),
             qPrintable(QStringLiteral("no stroke after the server came back: %1 red pixels, %2 before").arg(now).arg(before)));
    click(m_window[0], pointer);
}

// 4. The tool box: the dice, the timer and the race reach the student; the student presses the
// race and the teacher sees who was first.
void TestLesson::step4_toolBox()
{
    const ShotAtEnd last([this] { shoot(QStringLiteral("04_end")); });
    QVERIFY(classroomsOpen());
    QVERIFY(m_toolRows.size() >= 12);
    const QRect canvas = boardArea();
    // Something new on the student's canvas: many pixels that were not there before.
    const auto appears = [&](const QImage &before, int pixels) {
        return waitFor([&] { return changed(before, grab(m_window[1]), canvas) >= pixels; }, kStepWait);
    };
    // The dice: the student's canvas shows it (its orange ring), the service was asked.
    QImage before = grab(m_window[1]);
    QElapsedTimer clock;
    clock.start();
    bool dice = false;
    while (!dice && clock.elapsed() < kStepWait) {
        clickToolBoxItem(1, 0);
        // Its ring: a round orange area.
        dice = waitFor([&] {
            for (const QRect &r : blobs(grab(m_window[1]), canvas, orange, 200))
                if (r.width() >= 60 && qAbs(r.width() - r.height()) <= 6)
                    return true;
            return false;
        }, 8000);
    }
    QVERIFY2(dice, "no dice on the student's canvas");
    QVERIFY(!m_demo->logEntries(QStringLiteral("/course/tool/dice/start")).isEmpty());
    shoot(QStringLiteral("04a_dice"));

    // The timer: its set-up over the teacher's canvas, a small window of its own (the student
    // sees it once it runs).
    const QList<Window> windowsBefore = m_program[0]->windows();
    const auto newWindow = [&] {
        for (const Window &w : m_program[0]->windows())
            if (std::none_of(windowsBefore.begin(), windowsBefore.end(), [&](const Window &o) { return o.id == w.id; })
                && w.rect.width() >= 100 && w.rect.height() >= 60 && w.rect.width() < 600)
                return true;
        return false;
    };
    const QImage teacherBeforeTimer = grab(m_window[0]);
    clickToolBoxItem(0, 1);
    QVERIFY2(waitFor([&] { return newWindow() || changed(teacherBeforeTimer, grab(m_window[0]), canvas) > 800; }, kStepWait),
             "no timer on the teacher's canvas");
    shoot(QStringLiteral("04b_timer"));

    // The race: the teacher starts it, the student gets a button to press after the countdown,
    // presses it, and the service and the teacher's window know who was first.
    before = grab(m_window[1]);
    const int races = m_demo->logEntries(QStringLiteral("/course/tool/buzzer/commit")).size();
    // The race opens with its start button, a round orange ring on the teacher's canvas, larger
    // than the dice's. A press while the box has not opened yet is lost: pressed again.
    const auto rings = [&](int minWidth) {
        QList<QRect> found;
        for (const QRect &r : blobs(grab(m_window[0]), canvas, orange, 300))
            if (r.width() >= minWidth && qAbs(r.width() - r.height()) <= 8)
                found.append(r);
        return found;
    };
    const QList<QRect> ringsBefore = rings(90);
    QRect startRace;
    clock.restart();
    while (startRace.isNull() && clock.elapsed() < kStepWait) {
        clickToolBoxItem(1, 1);
        waitFor([&] {
            for (const QRect &r : rings(110))
                if (!ringsBefore.contains(r))
                    startRace = r;
            return !startRace.isNull();
        }, 8000);
    }
    QVERIFY2(!startRace.isNull(), "no race on the teacher's canvas");
    QVERIFY2(clickUntil(m_window[0], startRace.center(), [&] {
                 return m_demo->logEntries(QStringLiteral("/course/tool/buzzer/commit")).size() > races;
             }, kStepWait),
             "the race does not start on the service");
    QVERIFY2(appears(before, 3000), "no race on the student's canvas");
    shoot(QStringLiteral("04c_race"));
    // The student's button: the largest orange area of its canvas once the countdown is over.
    QRect button;
    QVERIFY2(waitFor([&] {
                 const QImage shot = grab(m_window[1]);
                 button = QRect();
                 for (const QRect &r : blobs(shot, canvas, orange, 800))
                     if (r.width() * r.height() > button.width() * button.height())
                         button = r;
                 return !button.isNull();
             }, kStepWait),
             "the student has nothing to press in the race");
    const auto pressed = [&] {
        for (const QJsonValue &e : m_demo->logEntries(QStringLiteral("/course/tool/buzzer/commit")))
            if (bodyOf(e).value(QStringLiteral("user_role")).toInt() == 1)
                return true;
        return false;
    };
    QVERIFY2(clickUntil(m_window[1], button.center(), pressed, kStepWait), "the student's press does not reach the service");
    const QImage teacherBefore = grab(m_window[0]);
    QVERIFY2(waitFor([&] { return changed(teacherBefore, grab(m_window[0]), canvas) > 500; }, kStepWait),
             "the teacher's race does not show the student who pressed");
    shoot(QStringLiteral("04d_race_pressed"));
}

// 4b. The answer card: the teacher opens it from the tool box, sets up two topics and starts it;
// the student's window shows the card and the student answers both; the teacher's statistics
// show the answer; the teacher ends answering, the student sees the right answers beside its
// own, and closing the statistics closes the card on both.
void TestLesson::step4b_answerCard()
{
    const ShotAtEnd last([this] { shoot(QStringLiteral("04k_card_end")); });
    QVERIFY(classroomsOpen());
    QVERIFY(m_toolRows.size() >= 12);
    // The card's pages are dialogs of their own: the set-up and the student's pages 410 by 328 of
    // content, the statistics 516 by 550, each in a shadow margin.
    const QSize pageMin(400, 300), pageMax(440, 360);
    const QSize statsMin(500, 520), statsMax(540, 590);
    const QList<Window> teacherBefore = m_program[0]->windows();
    const QList<Window> studentBefore = m_program[1]->windows();
    Window setup;
    QElapsedTimer clock;
    clock.start();
    while (setup.isNull() && clock.elapsed() < kStepWait) {
        clickToolBoxItem(0, 0);
        waitFor([&] { return !(setup = m_program[0]->newWindow(teacherBefore, pageMin, pageMax)).isNull(); }, 8000);
    }
    QVERIFY2(!setup.isNull(), "the tool box's answer card opens no set-up page");
    // Reads a dialog once it has stopped moving (its pages slide in 250 ms).
    const auto pageOf = [](const Window &w) {
        CardPage page = readCardPage(grab(w));
        for (int i = 0; i < 10; ++i) {
            QTest::qWait(200);
            const CardPage again = readCardPage(grab(w));
            if (again.options == page.options && again.checked == page.checked && again.buttons == page.buttons)
                break;
            page = again;
        }
        return page;
    };
    const auto describe = [](const CardPage &p) {
        return QStringLiteral("%1 letters, checked %2, %3 buttons").arg(p.options.size()).arg(p.letters()).arg(p.buttons.size());
    };
    // Checks a letter of the page in front and waits for it to show checked; pressed again only
    // while the page still shows what it did before (a second press would uncheck it).
    const auto check = [&](const Window &w, int letter, const QString &expected) {
        CardPage page = pageOf(w);
        if (page.options.size() < 4) {
            qWarning("%s", qPrintable(describe(page)));
            return false;
        }
        const QString before = page.letters();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kStepWait) {
            click(w, page.options.at(letter).center());
            waitFor([&] { return (page = pageOf(w)).letters() != before; }, 8000);
            if (page.letters() != before)
                break;
        }
        if (page.letters() != expected)
            qWarning("%s", qPrintable(describe(page)));
        return page.letters() == expected;
    };
    CardPage page = pageOf(setup);
    shoot(QStringLiteral("04e_card_setup"));
    grab(setup).save(screenshotDir() + QStringLiteral("/04e_card_setup_page.png"));
    // A fresh card: one topic of A to D, nothing checked, only the add button enabled.
    QVERIFY2(page.options.size() == 4 && page.letters().isEmpty() && page.buttons.size() == 1, qPrintable(describe(page)));
    QVERIFY2(check(setup, 1, QStringLiteral("B")), "the first topic's B does not check");
    page = pageOf(setup);
    QVERIFY2(page.buttons.size() == 2, qPrintable(describe(page)));
    // The second topic, C right.
    click(setup, page.buttons.at(0).center());
    QVERIFY2(waitFor([&] { return (page = pageOf(setup)).letters().isEmpty() && page.buttons.size() == 1; }, kStepWait),
             qPrintable("no second topic: " + describe(page)));
    QVERIFY2(check(setup, 2, QStringLiteral("C")), "the second topic's C does not check");
    page = pageOf(setup);
    QVERIFY2(page.buttons.size() == 2, qPrintable(describe(page)));
    grab(setup).save(screenshotDir() + QStringLiteral("/04f_card_two_topics_page.png"));
    const int prepared = m_demo->logEntries(QStringLiteral("/course/tool/card/prepare")).size();
    click(setup, page.buttons.at(1).center());
    QVERIFY2(waitFor([&] { return m_demo->logEntries(QStringLiteral("/course/tool/card/prepare")).size() > prepared; }, kStepWait),
             "the start button asks the service nothing");
    const QJsonObject card = bodyOf(m_demo->logEntries(QStringLiteral("/course/tool/card/prepare")).last());
    QCOMPARE(card.value(QStringLiteral("card_option")).toArray(), QJsonArray({"ABCD", "ABCD"}));
    QCOMPARE(card.value(QStringLiteral("card_result")).toArray(), QJsonArray({"B", "C"}));

    // The teacher's statistics, the student's card.
    Window stats;
    QVERIFY2(waitFor([&] { return !(stats = m_program[0]->newWindow(teacherBefore, statsMin, statsMax)).isNull(); }, kStepWait),
             "the teacher gets no statistics once the card runs");
    QVERIFY2(waitFor([&] { return m_program[0]->newWindow(teacherBefore, pageMin, pageMax).isNull(); }, kStepWait),
             "the set-up page stays open once the card runs");
    Window choice;
    QVERIFY2(waitFor([&] { return !(choice = m_program[1]->newWindow(studentBefore, pageMin, pageMax)).isNull(); }, kStepWait),
             "the student's window shows no answer card");
    shoot(QStringLiteral("04f_card_started"));
    grab(choice).save(screenshotDir() + QStringLiteral("/04f_card_student_page.png"));
    grab(stats).save(screenshotDir() + QStringLiteral("/04f_card_statistics_page.png"));
    // The chart's bars: the right letters green, the others grey.
    const QColor right("#21C995"), wrong("#CCCCCC");
    const auto bar = [&](const QColor &colour) {
        for (const QRect &r : blobs(grab(stats), QRect(QPoint(), stats.rect.size()), near(colour, 6), 200))
            if (r.height() >= 30 && r.width() <= 24)
                return true;
        return false;
    };
    QVERIFY2(!bar(right) && !bar(wrong), "the statistics show answers before anybody answered");

    // The student answers B to the first topic (right) and A to the second (wrong).
    const int commits = m_demo->logEntries(QStringLiteral("/course/tool/card/commit")).size();
    const auto commit = [&](int letter, const QString &answer, int sequence) {
        if (!check(choice, letter, answer))
            return false;
        const CardPage p = pageOf(choice);
        if (p.buttons.size() != 1) {
            qWarning("no commit button: %s", qPrintable(describe(p)));
            return false;
        }
        click(choice, p.buttons.first().center());
        return waitFor([&] {
            const QJsonArray log = m_demo->logEntries(QStringLiteral("/course/tool/card/commit"));
            if (log.size() < commits + sequence)
                return false;
            const QJsonObject body = bodyOf(log.at(commits + sequence - 1));
            return body.value(QStringLiteral("sequence")).toInt() == sequence
                   && body.value(QStringLiteral("answer_result")).toString() == answer;
        }, kStepWait);
    };
    QVERIFY2(commit(1, QStringLiteral("B"), 1), "the student's first answer does not reach the service");
    // The teacher's statistics show it: a green bar (the right letter chosen) on the first topic.
    QVERIFY2(waitFor([&] { return bar(right); }, kStepWait),
             "the teacher's statistics do not show the student's answer");
    shoot(QStringLiteral("04g_card_first_answer"));
    grab(stats).save(screenshotDir() + QStringLiteral("/04g_card_statistics_page.png"));
    QVERIFY2(waitFor([&] { return pageOf(choice).letters().isEmpty(); }, kStepWait), "the student's card does not turn to the second topic");
    QVERIFY2(commit(0, QStringLiteral("A"), 2), "the student's second answer does not reach the service");
    // All answered: the card gives way to the waiting page.
    Window result;
    QVERIFY2(waitFor([&] {
                 result = m_program[1]->newWindow(studentBefore + QList<Window>{choice}, pageMin, pageMax);
                 return !result.isNull() && m_program[1]->newWindow(studentBefore + QList<Window>{result}, pageMin, pageMax).isNull();
             }, kStepWait),
             "the student's card does not give way to the waiting page after the last answer");
    QVERIFY(readCardPage(grab(result)).options.isEmpty());
    // The second topic's page of the statistics: the student's wrong letter, a grey bar.
    QRect firstTopic;
    QVERIFY2(waitFor([&] {
                 for (const QRect &r : blobs(grab(stats), QRect(0, 0, stats.rect.width(), 100), near(QColor("#EA6100"), 30), 300))
                     if (r.width() >= 50 && r.width() <= 70 && r.height() >= 18 && r.height() <= 30)
                         firstTopic = r;
                 return !firstTopic.isNull();
             }, kStepWait),
             "the statistics show no topic buttons");
    const bool secondTopicShown = clickUntil(stats, firstTopic.center() + QPoint(74, 0), [&] { return bar(wrong); }, kStepWait);
    grab(stats).save(screenshotDir() + QStringLiteral("/04h_card_statistics_second_topic.png"));
    QVERIFY2(secondTopicShown, "the teacher's statistics of the second topic do not show the student's wrong answer");
    shoot(QStringLiteral("04h_card_answered"));
    grab(result).save(screenshotDir() + QStringLiteral("/04h_card_student_waiting_page.png"));

    // The end: the student sees the right answers, the first marked right, the second wrong.
    const auto destroyed = [&](int toolType) {
        for (const QJsonValue &e : m_demo->logEntries(QStringLiteral("/course/tool/destroy")))
            if (bodyOf(e).value(QStringLiteral("tool_type")).toInt() == toolType)
                return true;
        return false;
    };
    page = pageOf(stats);
    QVERIFY2(page.buttons.size() == 1, qPrintable("no end button: " + describe(page)));
    click(stats, page.buttons.first().center());
    QVERIFY2(waitFor([&] { return destroyed(3); }, kStepWait), "the end button does not end answering on the service");
    const auto marks = [&](const QColor &colour) {
        int n = 0;
        for (const QRect &r : blobs(grab(result), QRect(QPoint(), result.rect.size()), near(colour, 16), 80))
            n += r.width() >= 14 && r.width() <= 20 && r.height() >= 14 && r.height() <= 20 ? 1 : 0;
        return n;
    };
    QVERIFY2(waitFor([&] { return marks(QColor("#2DBE6C")) == 1 && marks(QColor("#F14970")) == 1; }, kStepWait),
             qPrintable(QStringLiteral("the student's card does not mark the answers: %1 right, %2 wrong")
                            .arg(marks(QColor("#2DBE6C"))).arg(marks(QColor("#F14970")))));
    shoot(QStringLiteral("04i_card_ended"));
    grab(result).save(screenshotDir() + QStringLiteral("/04i_card_student_result_page.png"));
    grab(stats).save(screenshotDir() + QStringLiteral("/04i_card_statistics_ended.png"));

    // Closing the statistics (the close button of its title bar, shown once answering ended)
    // closes the card on both.
    QVERIFY2(clickUntil(stats, QPoint(stats.rect.width() - 29, 22), [&] { return destroyed(4); }, kStepWait),
             "closing the statistics does not close the card on the service");
    QVERIFY2(waitFor([&] { return m_program[0]->newWindow(teacherBefore, statsMin, statsMax).isNull(); }, kStepWait),
             "the teacher's statistics stay open");
    QVERIFY2(waitFor([&] { return m_program[1]->newWindow(studentBefore, pageMin, pageMax).isNull(); }, kStepWait),
             "the student's card stays open after the teacher closed it");
}

// 4c. The two-team contest: a second student (a participant of the room without a program of
// its own) makes two teams; the teacher starts the contest from the tool bar and both windows
// show the score bars; the teacher gives the student a like from the user list and both windows'
// bars follow; the teacher ends the contest, the bars go on both, and the service learns that
// the student's team won.
void TestLesson::step4c_contestWithALike()
{
    const ShotAtEnd last([this] { shoot(QStringLiteral("04p_contest_end")); });
    QVERIFY(classroomsOpen());
    QVERIFY(m_toolRows.size() >= 12);
    qputenv("TAVRIN_ROOM_SERVER", m_room->socket().toUtf8());
    qputenv("TAVRIN_ROOM_TICKET_KEY", m_demo->description().value(QStringLiteral("room_ticket_key")).toString().toUtf8());
    RoomPuppet second(kRoom, 10004, kStudentIdentity, QStringLiteral("演示学生二"));
    const qint64 joined = QDateTime::currentMSecsSinceEpoch();
    QVERIFY2(second.join(), "the second student cannot join the room");
    // The teacher's program has heard of the second student once it asks for the answer card
    // again, as it does whenever somebody joins; before that it refuses a contest of one student.
    QVERIFY2(waitFor([&] {
                 const QJsonArray asked = m_demo->logEntries(QStringLiteral("/course/tool/card/info"));
                 return std::any_of(asked.begin(), asked.end(), [&](const QJsonValue &e) {
                     return e.toObject().value(QStringLiteral("time_ms")).toDouble() >= joined;
                 });
             }, kStepWait),
             "the teacher's program does not hear of the second student");
    const int student = m_demo->otherAccounts().first().toObject().value(QStringLiteral("uid")).toInt();

    // The score bars along the canvas's top, red then blue: their widths, none while no contest.
    const auto bars = [this](int who) -> QPair<int, int> {
        const QImage shot = grab(m_window[who]);
        const QRect band(0, 300, shot.width(), 160);
        const auto widthOf = [&](const QColor &colour) {
            int widest = 0;
            for (const QRect &r : blobs(shot, band, near(colour, 24), 30))
                if (r.height() >= 10 && r.height() <= 14)
                    widest = qMax(widest, r.width());
            return widest;
        };
        return {widthOf(QColor("#F0524F")), widthOf(QColor("#3B82F6"))};
    };
    const auto level = [&](int who) {
        const QPair<int, int> b = bars(who);
        return b.first > 50 && b.second > 50 && qAbs(b.first - b.second) <= 6;
    };
    const QPoint contest(m_toolX, m_toolRows.at(11));
    click(m_window[0], contest);
    QVERIFY2(waitFor([&] { return level(0); }, kStepWait), "the contest does not start on the teacher's window");
    QVERIFY2(waitFor([&] { return level(1); }, kStepWait),
             qPrintable(QStringLiteral("the student's window shows no contest: bars %1 and %2").arg(bars(1).first).arg(bars(1).second)));
    shoot(QStringLiteral("04l_contest_started"));

    // The like, from the teacher's user list: its rows come in the order people joined, so the
    // student's is the first; its likes column.
    const QList<Window> before = m_program[0]->windows();
    Window list;
    QVERIFY2(clickUntil(m_window[0], QPoint(m_window[0].rect.width() - 32, m_window[0].rect.height() - 36), [&] {
                 return !(list = m_program[0]->newWindow(before, QSize(600, 300), QSize(1000, 700))).isNull();
             }, kStepWait),
             "the teacher's user list does not open");
    const auto liked = [&] {
        for (const QJsonValue &e : m_demo->logEntries(QStringLiteral("/course/praise/give")))
            if (bodyOf(e).value(QStringLiteral("uid")).toInt() == student)
                return true;
        return false;
    };
    QVERIFY2(clickUntil(list, QPoint(558, 183), liked, kStepWait), "the like does not reach the service");
    grab(list).save(screenshotDir() + QStringLiteral("/04m_contest_liked_user_list.png"));
    const auto ahead = [&](int who) {
        const QPair<int, int> b = bars(who);
        return b.first > 0 && b.second > 0 && qAbs(b.first - b.second) > 100;
    };
    QVERIFY2(waitFor([&] { return ahead(1); }, kStepWait),
             qPrintable(QStringLiteral("the student's bars do not follow the like: %1 and %2").arg(bars(1).first).arg(bars(1).second)));
    QVERIFY2(waitFor([&] { return ahead(0); }, kStepWait), "the teacher's bars do not follow the like");
    shoot(QStringLiteral("04m_contest_liked"));
    QVERIFY2(clickUntil(list, QPoint(list.rect.width() - 28, 22), [&] {
                 return m_program[0]->newWindow(before, QSize(600, 300), QSize(1000, 700)).isNull();
             }, kStepWait),
             "the user list does not close");

    // The end: the result over both canvases, then no bars; the student's team won.
    const QColor winner = bars(1).first > bars(1).second ? QColor("#F0524F") : QColor("#3B82F6");
    const int reports = m_demo->logEntries(QStringLiteral("/course/tool/pk")).size();
    click(m_window[0], contest);
    // The result panel, for three seconds: its head in the winner's colour across the canvas.
    bool seen[2] = {false, false};
    QVERIFY2(waitFor([&] {
                 for (int i = 0; i < 2; ++i)
                     for (const QRect &r : blobs(grab(m_window[i]), boardArea(), near(winner, 16), 5000))
                         seen[i] = seen[i] || (r.width() >= 400 && r.height() >= 60);
                 if (seen[0] && seen[1])
                     shoot(QStringLiteral("04n_contest_result"));
                 return seen[0] && seen[1];
             }, kStepWait),
             qPrintable(QStringLiteral("no result of the contest: teacher %1, student %2").arg(seen[0]).arg(seen[1])));
    QVERIFY2(waitFor([&] { return m_demo->logEntries(QStringLiteral("/course/tool/pk")).size() > reports; }, kStepWait),
             "the contest's end is not reported to the service");
    const QJsonArray groups = bodyOf(m_demo->logEntries(QStringLiteral("/course/tool/pk")).last()).value(QStringLiteral("group_list")).toArray();
    QCOMPARE(groups.size(), 2);
    for (const QJsonValue &g : groups) {
        const bool ours = g.toObject().value(QStringLiteral("user_list")).toArray().contains(student);
        QCOMPARE(g.toObject().value(QStringLiteral("pk_result")).toInt(), ours ? 1 : 2);
    }
    for (int i = 0; i < 2; ++i)
        QVERIFY2(waitFor([&] { return bars(i) == qMakePair(0, 0); }, kStepWait),
                 qPrintable(m_program[i]->name() + QStringLiteral(": the contest's bars stay after its end")));
    QVERIFY(second.leave() == 0);
}

// 6. The teacher shares a region of the screen; the student sees it in its screen view; the
// share ends on both.
void TestLesson::step6_screenShare()
{
    const ShotAtEnd last([this] { shoot(QStringLiteral("06_end")); });
    QVERIFY(classroomsOpen());
    const QRect canvas = boardArea();
    // The student's picture to come back to once the share ends. Run alone (on the desktop with a
    // compositor) the step may start while the student's courseware still loads: that picture is
    // a plain grey canvas, so wait for one that shows something and holds still.
    QImage before;
    QVERIFY2(waitFor([&] {
                 const QImage first = grab(m_window[1]);
                 QTest::qWait(500);
                 before = grab(m_window[1]);
                 const QRgb ground = before.pixel(canvas.topLeft());
                 return changed(first, before, canvas) < canvas.width() * canvas.height() / 1000
                        && countInk(before, canvas, [ground](QRgb p) { return p != ground; })
                               > canvas.width() * canvas.height() / 20;
             }, kLongWait),
             "the student's canvas does not settle before the share");
    // Known colours on the screen where the teacher's window stands: one inside the region the
    // teacher will choose, two just outside it (left of it and below). They stay above the
    // programs' windows, and below the region window that opens later.
    struct Patch : QRasterWindow
    {
        QColor colour;
        void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), colour); }
    };
    const QColor inside(255, 200, 0), outside(255, 0, 255);
    const QRect chosen(41, 252, 760, 400);
    const QRect patchIn(200, 300, 300, 300), patchLeft(0, 300, 30, 300), patchBelow(100, 660, 400, 60);
    std::vector<std::unique_ptr<Patch>> patches;
    for (const auto &[area, colour] : {std::make_pair(patchIn, inside), std::make_pair(patchLeft, outside),
                                       std::make_pair(patchBelow, outside)}) {
        auto patch = std::make_unique<Patch>();
        patch->colour = colour;
        patch->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
        patch->setGeometry(area);
        patch->show();
        patches.push_back(std::move(patch));
    }
    const auto screenAt = [](const QRect &area) {
        return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    };
    // The middle of an area is of the colour (every pixel of a 20 x 20 square).
    const auto shows = [](const QImage &shot, const QRect &area, const QColor &colour) {
        const QRect middle(area.center() - QPoint(10, 10), QSize(20, 20));
        return countInk(shot, middle, near(colour, 10)) == 400;
    };
    QVERIFY2(waitFor([&] {
                 const QImage shot = screenAt(QRect(0, 0, 960, 1080));
                 return shows(shot, patchIn, inside) && shows(shot, patchLeft, outside) && shows(shot, patchBelow, outside);
             }, kStepWait),
             "the test's colour patches do not show");
    // The region window: a window of the teacher over the whole screen.
    Window region;
    QElapsedTimer clock;
    clock.start();
    while (region.isNull() && clock.elapsed() < kStepWait) {
        clickToolBoxItem(1, 2);
        waitFor([&] {
            for (const Window &w : m_program[0]->windows())
                if (w.rect.width() >= 1900 && w.rect.height() >= 1000)
                    region = w;
            return !region.isNull();
        }, 8000);
    }
    QVERIFY2(!region.isNull(), "the screen share's region window does not open");
    shoot(QStringLiteral("06a_region"));
    // The region starts as the whole screen: its top-left corner dragged in, then its bottom-right
    // corner, each as far as the smallest region allows.
    drag(region, {{4, 4}, {40, 251}});
    drag(region, {{1914, 1074}, {800, 651}});
    // The region window shows the screen under it, as it is inside the region and dimmed to
    // three fifths outside it.
    const QColor dimmed(outside.red() * 3 / 5, 0, outside.blue() * 3 / 5);
    QImage picker;
    QVERIFY2(waitFor([&] {
                 picker = grab(region);
                 return shows(picker, patchIn, inside) && shows(picker, patchLeft, dimmed) && shows(picker, patchBelow, dimmed);
             }, kStepWait),
             qPrintable(QStringLiteral("the region window does not show the screen under it: inside %1, outside %2")
                            .arg(QColor(picker.pixel(patchIn.center())).name(), QColor(picker.pixel(patchBelow.center())).name())));
    shoot(QStringLiteral("06a_region_chosen"));
    // The bar above the region: start, then cancel at its right end.
    const QPoint start(chosen.right() - 2 * 110 - 10 + 55, chosen.top() - 40 + 17);
    const QPoint stop(chosen.right() - 110 + 55, chosen.top() - 40 + 17);
    const auto inked = [](const QImage &shot, const QColor &colour) { return countInk(shot, shot.rect(), near(colour, 30)); };
    QVERIFY2(clickUntil(region, start, [&] { return changed(before, grab(m_window[1]), canvas) > canvas.width() * canvas.height() / 5; },
                        kStepWait, 10000),
             "the student's window does not show the shared screen");
    // What the student sees is the region: the patch inside it whole and at its size (the
    // student's own pop-ups may cover part of it), nothing of those outside.
    QImage seen;
    QRect seenPatch;
    QVERIFY2(waitFor([&] {
                 seen = grab(m_window[1]);
                 seenPatch = PixelCheck::boundsNear(seen, seen.rect(), inside, 30);
                 return qAbs(seenPatch.width() - patchIn.width()) <= 2 && qAbs(seenPatch.height() - patchIn.height()) <= 2
                        && inked(seen, inside) > patchIn.width() * patchIn.height() / 2;
             }, kStepWait),
             qPrintable(QStringLiteral("the student does not see the region's content: %1 pixels in %2 x %3")
                            .arg(inked(seen, inside))
                            .arg(seenPatch.width())
                            .arg(seenPatch.height())));
    QVERIFY2(inked(seen, outside) < 20,
             qPrintable(QStringLiteral("the student sees the screen outside the region: %1 pixels").arg(inked(seen, outside))));
    shoot(QStringLiteral("06b_shared"));
    // The sharer's bar ends it: the student's canvas comes back, the teacher's window too.
    xdotool({"mousemove", QString::number(stop.x()), QString::number(stop.y()), "click", "1"});
    QVERIFY2(waitFor([&] { return changed(before, grab(m_window[1]), canvas) < canvas.width() * canvas.height() / 20; }, kStepWait),
             "the student's screen view stays after the share ended");
    QVERIFY2(waitFor([&] {
                 const QList<Window> open = m_program[0]->windows();
                 return std::any_of(open.begin(), open.end(), [&](const Window &w) { return w.id == m_window[0].id; })
                        && std::none_of(open.begin(), open.end(), [&](const Window &w) { return w.id == region.id; });
             }, kStepWait),
             "the teacher's classroom window does not come back after the share");
    patches.clear();
    shoot(QStringLiteral("06c_ended"));
}

// 5. A chat line each way, then the student's hand goes up and the teacher sees it.
void TestLesson::step5_chatBothWaysAndHandUp()
{
    const ShotAtEnd last([this] { shoot(QStringLiteral("05_end")); });
    QVERIFY(classroomsOpen());
    const QSize size = m_window[1].rect.size();
    // The bottom bar's buttons from the right: the teacher's participants, chat and hand-up
    // settings; the student's chat and hand-up.
    const QPoint studentChat(size.width() - 32, size.height() - 36);
    const QPoint studentHand(size.width() - 76, size.height() - 36);
    const QPoint teacherChat(size.width() - 76, size.height() - 36);
    // Inside the chat panel of either side (it opens above its button).
    // (Its lower part: above the canvas the panel lets the page show through.)
    const QRect panelArea(size.width() - 340, size.height() - 180, 200, 80);
    const auto panelOpen = [&](const Window &w) {
        return countInk(grab(w), panelArea, near(QColor(0x4A, 0x4A, 0x4A), 12)) > panelArea.width() * panelArea.height() / 2;
    };
    // The lines of an open panel: dark bubbles.
    const QRect linesArea(size.width() / 2, size.height() * 55 / 100, size.width() / 2, size.height() * 30 / 100);
    const auto bubbles = [&](const Window &w) {
        const QImage shot = grab(w);
        const auto bubble = [](QRgb p) { return qMax(qRed(p), qMax(qGreen(p), qBlue(p))) < 45; };
        int n = 0;
        for (const QRect &r : blobs(shot, linesArea, bubble, 300))
            n += r.width() >= 50 ? 1 : 0;
        return n;
    };
    const auto say = [&](int who, const QString &line, const QPoint &chat, const std::function<bool()> &heard) {
        if (!panelOpen(m_window[who]) && !clickUntil(m_window[who], chat, [&] { return panelOpen(m_window[who]); }, kStepWait))
            return false;
        const QPoint input(size.width() - 170, size.height() - 100);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kStepWait) {
            click(m_window[who], input);
            type(m_window[who], line);
            key(m_window[who], QStringLiteral("Return"));
            if (waitFor(heard, 15000))
                return true;
        }
        return false;
    };
    QVERIFY2(clickUntil(m_window[0], teacherChat, [&] { return panelOpen(m_window[0]); }, kStepWait),
             "the teacher's chat panel does not open");
    const int teacherLines = bubbles(m_window[0]);
    QVERIFY2(say(1, QStringLiteral("hello teacher"), studentChat, [&] { return bubbles(m_window[0]) > teacherLines; }),
             "the student's line does not reach the teacher's panel");
    shoot(QStringLiteral("05a_chat_to_teacher"));
    const int studentLines = bubbles(m_window[1]);
    QVERIFY2(say(0, QStringLiteral("hello class"), teacherChat, [&] { return bubbles(m_window[1]) > studentLines; }),
             "the teacher's line does not reach the student's panel");
    shoot(QStringLiteral("05b_chat_to_student"));
    // Both panels closed again by their buttons.
    QVERIFY(clickUntil(m_window[0], teacherChat, [&] { return !panelOpen(m_window[0]); }, kStepWait));
    QVERIFY(clickUntil(m_window[1], studentChat, [&] { return !panelOpen(m_window[1]); }, kStepWait));

    // The hand: the teacher's window shows the student in its hand-up list, a dark box with the
    // student's name over the canvas.
    const auto handList = [&] {
        const QImage shot = grab(m_window[0]);
        const auto box = [](QRgb p) { return qMax(qRed(p), qMax(qGreen(p), qBlue(p))) < 90; };
        for (const QRect &r : blobs(shot, boardArea(), box, 2500))
            if (r.width() >= 120 && r.height() >= 20 && r.height() <= 60)
                return true;
        return false;
    };
    QVERIFY(!handList());
    QVERIFY2(clickUntil(m_window[1], studentHand, handList, kStepWait), "the student's hand does not show on the teacher's window");
    shoot(QStringLiteral("05c_hand_up"));
}

// The files a local recording makes in the teacher's videos folder.
static QStringList recordings(const QString &home)
{
    QStringList files;
    QDirIterator it(home, {QStringLiteral("*.mp4"), QStringLiteral("*.flv")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// A button of the title bar: an area of other colours than the bar's, of that width, between
// the given columns.
static QRect titleBarButton(const QImage &shot, int left, int right, int minWidth, int maxWidth)
{
    const QRgb bar = shot.pixel(shot.width() / 2, 3);
    const auto other = [bar](QRgb p) {
        return qAbs(qRed(p) - qRed(bar)) + qAbs(qGreen(p) - qGreen(bar)) + qAbs(qBlue(p) - qBlue(bar)) > 60;
    };
    QRect best;
    for (const QRect &r : blobs(shot, QRect(left, 2, right - left, 22), other, 60))
        if (r.width() >= minWidth && r.width() <= maxWidth && r.width() > best.width())
            best = r;
    return best;
}

// The button of a message box over the window in the program's orange, the largest one.
static QRect orangeButton(const QImage &shot)
{
    // Thin outlines included: their edges are lighter, and they may break into pieces, so the
    // button is the box around all the orange below the title.
    const auto orangeish = [](QRgb p) {
        return qRed(p) > 200 && qGreen(p) > 60 && qGreen(p) < 210 && qBlue(p) < 170 && qRed(p) - qBlue(p) > 90;
    };
    QRect all;
    int n = 0;
    for (int y = 40; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (orangeish(shot.pixel(x, y))) {
                all |= QRect(x, y, 1, 1);
                ++n;
            }
    if (n < 60 || all.width() < 50 || all.width() > 200 || all.height() < 16 || all.height() > 50)
        return QRect();
    return all;
}

// 7. The teacher records the class from the title bar for five seconds: an H.264 video of about
// that length is written.
void TestLesson::step7_localRecording()
{
    const ShotAtEnd last([this] { shoot(QStringLiteral("07_end")); });
    QVERIFY(classroomsOpen());
    const QStringList before = recordings(m_program[0]->home());
    // A circle drawn with the pen on the board, for the recording to keep round: on a plain part
    // of it, clear of what the earlier steps left (a timer, a race's result) and of the pen's
    // box, which opens beside the tool bar.
    QVERIFY(m_toolRows.size() >= 3);
    const int circleRadius = 100;
    const int margin = 12;
    const QImage board = grab(m_window[0]);
    QRect circleArea;
    QRgb paper = 0;
    for (int y = m_toolRows.first() + circleRadius; circleArea.isNull() && y <= m_toolRows.last() - circleRadius; y += 20)
        for (int x = m_toolX - 150 - circleRadius - margin; circleArea.isNull() && x >= circleRadius + margin; x -= 20) {
            const QRect area(x - circleRadius - margin, y - circleRadius - margin, 2 * (circleRadius + margin),
                             2 * (circleRadius + margin));
            const QRgb centre = board.pixel(x, y);
            if (countInk(board, area, [&](QRgb p) { return !near(QColor(centre), 24)(p); }) == 0) {
                circleArea = area;
                paper = centre;
            }
        }
    QVERIFY2(!circleArea.isNull(), "no plain place on the board for the circle");
    // Whatever the pen's colour, its ink stands out of the plain board.
    const auto ink = [&](QRgb p) {
        return std::abs(qRed(p) - qRed(paper)) + std::abs(qGreen(p) - qGreen(paper)) + std::abs(qBlue(p) - qBlue(paper)) > 90;
    };
    const QPoint circleCentre = circleArea.center();
    QList<QPoint> circle;
    for (int i = 0; i <= 72; ++i) {
        const double a = 2 * M_PI * i / 72;
        circle << circleCentre + QPoint(int(std::lround(circleRadius * std::cos(a))), int(std::lround(circleRadius * std::sin(a))));
    }
    click(m_window[0], QPoint(m_toolX, m_toolRows.at(2)));
    drag(m_window[0], circle);
    click(m_window[0], QPoint(m_toolX, m_toolRows.at(0)));
    QVERIFY2(waitFor([&] { return countInk(grab(m_window[0]), circleArea, ink) > 300; }, kStepWait),
             "no circle on the teacher's board");
    shoot(QStringLiteral("07_circle"));
    // The record button: the title bar's last button, 120 pixels from its right end.
    const QSize size = m_window[0].rect.size();
    QRect button;
    QVERIFY2(waitFor([&] {
                 button = titleBarButton(grab(m_window[0]), size.width() - 150, size.width() - 110, 12, 26);
                 return !button.isNull();
             }, kStepWait),
             "no record button on the teacher's title bar");
    QStringList made;
    QVERIFY2(clickUntil(m_window[0], button.center(), [&] {
                 made = recordings(m_program[0]->home());
                 for (const QString &f : before)
                     made.removeAll(f);
                 return !made.isEmpty();
             }, kStepWait, 10000),
             "the record button makes no recording (is it shown? the title bar's last button is the device button without it)");
    shoot(QStringLiteral("07a_recording"));
    // What is recorded is five seconds of the class.
    QTest::qWait(5000);
    // The recording bar under the button: its stop area is the bar's right end.
    const QPoint stop(button.center().x() + 94 - 28, button.bottom() + 9 + 21);
    const auto probe = [&](double *seconds, QString *codec) {
        QProcess ffprobe;
        ffprobe.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                  "stream=codec_name:format=duration", "-of", "json", made.first()});
        if (!ffprobe.waitForFinished(30000) || ffprobe.exitCode() != 0)
            return false;
        const QJsonObject o = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
        *codec = o.value(QStringLiteral("streams")).toArray().at(0).toObject().value(QStringLiteral("codec_name")).toString();
        *seconds = o.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
        return *seconds > 0;
    };
    double seconds = 0;
    QString codec;
    QVERIFY2(clickUntil(m_window[0], stop, [&] { return probe(&seconds, &codec); }, kStepWait, 10000),
             qPrintable(QStringLiteral("the recording %1 does not end into a readable video").arg(made.first())));
    shoot(QStringLiteral("07b_recorded"));
    QCOMPARE(codec, QStringLiteral("h264"));
    QVERIFY2(seconds >= 4.0 && seconds <= 9.0, qPrintable(QStringLiteral("%1 s recorded").arg(seconds)));

    // A frame of the file keeps the window's shape: the window fills the frame's height or
    // width, black bars beside it, and the circle is round.
    QProcess sizeProbe;
    sizeProbe.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                "stream=width,height", "-of", "csv=p=0", made.first()});
    QVERIFY(sizeProbe.waitForFinished(30000) && sizeProbe.exitCode() == 0);
    const QStringList dims = QString::fromUtf8(sizeProbe.readAllStandardOutput()).trimmed().split(QLatin1Char(','));
    QCOMPARE(dims.size(), 2);
    const QSize frameSize(dims.at(0).toInt(), dims.at(1).toInt());
    QProcess decode;
    decode.start(QStringLiteral("ffmpeg"), {"-v", "error", "-ss", "2", "-i", made.first(), "-frames:v", "1", "-f",
                                            "rawvideo", "-pix_fmt", "rgb24", "-"});
    QVERIFY(decode.waitForFinished(60000) && decode.exitCode() == 0);
    const QByteArray raw = decode.readAllStandardOutput();
    QCOMPARE(raw.size(), frameSize.width() * frameSize.height() * 3);
    const QImage frame = QImage(reinterpret_cast<const uchar *>(raw.constData()), frameSize.width(), frameSize.height(),
                                frameSize.width() * 3, QImage::Format_RGB888)
                             .convertToFormat(QImage::Format_RGB32);
    if (!screenshotDir().isEmpty())
        frame.save(QStringLiteral("%1/07c_recorded_frame.png").arg(screenshotDir()));
    QRect picture;
    for (int y = 0; y < frame.height(); y += 2)
        for (int x = 0; x < frame.width(); x += 2) {
            const QRgb p = frame.pixel(x, y);
            if (qMax(qRed(p), qMax(qGreen(p), qBlue(p))) > 24)
                picture |= QRect(x, y, 1, 1);
        }
    const QSize window = m_window[0].rect.size();
    QVERIFY(!picture.isEmpty());
    const double windowShape = double(window.width()) / window.height();
    const double pictureShape = double(picture.width() + 1) / (picture.height() + 1);
    QVERIFY2(std::abs(pictureShape / windowShape - 1) <= 0.02,
             qPrintable(QStringLiteral("window %1 x %2 recorded as %3 x %4 in %5 x %6")
                            .arg(window.width()).arg(window.height()).arg(picture.width() + 1).arg(picture.height() + 1)
                            .arg(frameSize.width()).arg(frameSize.height())));
    const double scale = double(picture.width() + 1) / window.width();
    const QRect inFrame(picture.topLeft() + circleArea.topLeft() * scale, circleArea.size() * scale);
    QRect ring;
    for (int y = inFrame.top(); y <= inFrame.bottom(); ++y)
        for (int x = inFrame.left(); x <= inFrame.right(); ++x)
            if (frame.rect().contains(x, y) && ink(frame.pixel(x, y)))
                ring |= QRect(x, y, 1, 1);
    QVERIFY2(!ring.isEmpty(), "the circle is not in the recorded frame");
    QVERIFY2(std::abs(double(ring.width()) / ring.height() - 1) <= 0.02,
             qPrintable(QStringLiteral("the circle is recorded %1 x %2").arg(ring.width()).arg(ring.height())));
}

// 8. The teacher ends the class from the title bar's finish button: the student is told the class
// is over, and both windows close when their notices are confirmed.
void TestLesson::step8_finishClass()
{
    const ShotAtEnd last([this] { shoot(QStringLiteral("08_end")); });
    QVERIFY(classroomsOpen());
    const QSize size = m_window[0].rect.size();
    // The finish button: the title bar's widest button, left of the pen and device buttons.
    QRect finish;
    QVERIFY2(waitFor([&] {
                 finish = titleBarButton(grab(m_window[0]), size.width() - 420, size.width() - 220, 40, 70);
                 return !finish.isNull();
             }, kStepWait),
             "no finish button on the teacher's title bar");
    // Two confirmations, message boxes of their own over the window, each with its finishing
    // button in orange.
    // The box's default button is drawn in orange: alone, it is the OK; beside the OK, it is the
    // cancel button, and the OK sits mirrored on the box's other half.
    const auto box = [&](int who, QRect *button) {
        for (const Window &w : m_program[who]->windows()) {
            if (w.id == m_main[who].id || w.id == m_window[who].id || w.rect.width() < 300 || w.rect.height() < 150
                || w.rect.width() > 800 || w.rect.height() > 600)
                continue;
            const QImage shot = grab(w);
            const QRect orangeOne = orangeButton(shot);
            if (orangeOne.isNull())
                continue;
            const int middle = w.rect.width() / 2;
            *button = qAbs(orangeOne.center().x() - middle) < 20 ? orangeOne
                                                                  : orangeOne.translated(2 * (middle - orangeOne.center().x()), 0);
            return w;
        }
        return Window();
    };
    QRect ok;
    Window confirm;
    const auto windowList = [&](int who) {
        QString list;
        for (const Window &w : m_program[who]->windows())
            list += QStringLiteral(" %1:%2x%3+%4+%5").arg(w.id).arg(w.rect.width()).arg(w.rect.height()).arg(w.rect.x()).arg(w.rect.y());
        return list;
    };
    QVERIFY2(clickUntil(m_window[0], finish.center(), [&] { return !(confirm = box(0, &ok)).isNull(); }, kStepWait),
             qPrintable(QStringLiteral("the finish button (%1,%2) asks nothing; windows:").arg(finish.center().x()).arg(finish.center().y())
                        + windowList(0)));
    shoot(QStringLiteral("08a_confirm"));
    grab(confirm).save(screenshotDir() + QStringLiteral("/08a_confirm_box.png"));
    // One click on the first box's OK; the second box comes in its place (a click more would
    // land on it).
    const QString first = confirm.id;
    Window second;
    click(confirm, ok.center());
    QVERIFY2(waitFor([&] {
                 second = box(0, &ok);
                 return !second.isNull() && second.id != first;
             }, kStepWait),
             "no second confirmation");
    grab(second).save(screenshotDir() + QStringLiteral("/08a_confirm_box2.png"));
    click(second, ok.center());
    QVERIFY2(waitFor([&] { return !m_demo->logEntries(QStringLiteral("/course/finish")).isEmpty(); }, kStepWait),
             "the class is not finished with the service");
    QCOMPARE(bodyOf(m_demo->logEntries(QStringLiteral("/course/finish")).first()).value(QStringLiteral("course_id")).toString(),
             QStringLiteral("c-1001"));
    // Each side's class-over notice: a box with an orange OK; confirming it closes the classroom.
    for (int i = 0; i < 2; ++i) {
        Window notice;
        QRect noticeOk;
        const bool noticed = waitFor([&] { return !(notice = box(i, &noticeOk)).isNull(); }, kStepWait);
        QVERIFY2(noticed, qPrintable(m_program[i]->name() + QStringLiteral(": no class-over notice")));
        if (i == 1) {
            // The student's came from the room, the one road it has: its program reports the class over.
            const int student = m_demo->otherAccounts().first().toObject().value(QStringLiteral("uid")).toInt();
            QVERIFY2(waitFor([&] {
                         const QJsonArray reports = m_demo->logEntries(QStringLiteral("/event/report"));
                         return std::any_of(reports.begin(), reports.end(), [&](const QJsonValue &e) {
                             const QJsonObject b = bodyOf(e);
                             return b.value(QStringLiteral("event_id")).toInt() == 10058
                                    && b.value(QStringLiteral("param1")).toString() == QLatin1String("3")
                                    && b.value(QStringLiteral("uid")).toInt() == student;
                         });
                     }, kStepWait),
                     "the student's program reports no class over");
        }
        grab(notice).save(screenshotDir() + QStringLiteral("/08b_class_over_%1_box.png").arg(m_program[i]->name()));
        shoot(QStringLiteral("08b_class_over_%1").arg(m_program[i]->name()));
        const QString id = m_window[i].id;
        QVERIFY2(clickUntil(notice, noticeOk.center(), [&] {
                     const QList<Window> open = m_program[i]->windows();
                     return std::none_of(open.begin(), open.end(), [&](const Window &w) { return w.id == id; });
                 }, kStepWait),
                 qPrintable(m_program[i]->name() + QStringLiteral(": the classroom window stays after the notice")));
        m_window[i] = Window();
    }
    m_window[0] = Window();
    m_window[1] = Window();
    shoot(QStringLiteral("08c_closed"));
}

// 9. A finished course's replay: it opens from the schedule's history, plays and seeks.
void TestLesson::step9_replay()
{
    const ShotAtEnd last([this] { shoot(QStringLiteral("09_end")); });
    // After the class, or beside it when the class could not be ended.
    Window &teacher = m_main[0];
    if (!m_window[0].isNull()) {
        // Left by its close button at the title bar's right end.
        const QString id = m_window[0].id;
        const bool closed = clickUntil(m_window[0], QPoint(m_window[0].rect.width() - 26, 13), [&] {
            const QList<Window> open = m_program[0]->windows();
            return std::none_of(open.begin(), open.end(), [&](const Window &w) { return w.id == id; });
        }, kStepWait);
        QVERIFY2(closed, "the teacher's classroom window does not close");
        m_window[0] = Window();
    }
    // The history tab of the schedule, then a finished course's replay button.
    const auto replayButtons = [&] {
        const QImage shot = grab(teacher);
        QList<QRect> found;
        for (const QRect &r : blobs(shot, QRect(150, 150, shot.width() - 150, shot.height() - 150), orange, 150))
            if (r.width() >= 30 && r.width() <= 80 && r.height() >= 12 && r.height() <= 30)
                found << r;
        std::sort(found.begin(), found.end(), [](const QRect &a, const QRect &b) { return a.top() < b.top(); });
        return found;
    };
    QVERIFY2(clickUntil(teacher, QPoint(294, 138), [&] { return !replayButtons().isEmpty(); }, kStepWait),
             "no replay button in the history");
    Window replay;
    QVERIFY2(clickUntil(teacher, replayButtons().first().center(), [&] {
                 replay = m_program[0]->largestWindow({teacher.id});
                 return replay.rect.width() >= 600;
             }, kLongWait),
             "the replay window does not open");
    xdotool({"windowsize", replay.id, "960", "1080"});
    xdotool({"windowmove", replay.id, "0", "0"});
    QVERIFY(waitFor([&] {
        replay = m_program[0]->largestWindow({teacher.id});
        return replay.rect == QRect(0, 0, 960, 1080);
    }, kStepWait));
    m_window[0] = replay;
    // The play bar shows while the pointer moves over the window: its progress in orange.
    const QRect barArea(0, replay.rect.height() - 120, replay.rect.width(), 120);
    const auto progress = [&] {
        xdotool({"mousemove", "--window", replay.id, "480", "900"});
        xdotool({"mousemove", "--window", replay.id, "485", "950"});
        const QImage shot = grab(replay);
        QRect fill;
        for (const QRect &r : blobs(shot, barArea, orange, 20))
            if (r.height() <= 8 && r.width() > fill.width())
                fill = r;
        return fill;
    };
    QRect first;
    QVERIFY2(waitFor([&] { return (first = progress()).width() >= 3; }, kLongWait), "the replay does not play");
    shoot(QStringLiteral("09a_playing"));
    QRect later;
    QVERIFY2(waitFor([&] { return (later = progress()).width() > first.width() + 10; }, kStepWait), "the replay does not advance");
    const int boardBefore = countInk(grab(replay), boardArea(), red);
    // The track: the orange part played, then grey to its end.
    const QImage bar = grab(replay);
    int end = later.right();
    const auto onTrack = [](QRgb p) {
        const bool grey = qAbs(qRed(p) - qGreen(p)) < 6 && qAbs(qGreen(p) - qBlue(p)) < 6 && qRed(p) > 110;
        return grey || orange(p);
    };
    for (int gap = 0; end + 1 < bar.width() && gap < 4; ++end)
        gap = onTrack(bar.pixel(end + 1, later.center().y())) ? 0 : gap + 1;
    end -= 4;
    // The times and the speed button follow the track on the bar's right.
    end = qMin(end, replay.rect.width() * 72 / 100);
    QVERIFY2(end > later.right() + 100, qPrintable(QStringLiteral("no track after the progress: it ends at %1").arg(end)));
    // Seek to nine tenths of it: the progress jumps there, and the board has the whole drawing.
    const int track = end - later.left();
    const QPoint seek(later.left() + track * 9 / 10, later.center().y());
    QRect jumped;
    QVERIFY2(clickUntil(replay, seek, [&] { return (jumped = progress()).width() >= track * 8 / 10; }, kStepWait, 3000),
             qPrintable(QStringLiteral("the replay does not seek: progress %1 of %2 px").arg(jumped.width()).arg(track)));
    QVERIFY2(waitFor([&] { return countInk(grab(replay), boardArea(), red) > boardBefore; }, kStepWait),
             "the seek does not bring the later strokes");
    shoot(QStringLiteral("09b_seeked"));
}

QTEST_MAIN(TestLesson)
#include "tst_lesson.moc"
