// A whole lesson between two real programs: the demo service with a teacher and a student of the
// course that has a main courseware, the loopback room server, and two tavrin processes side by
// side on a desktop with a window manager, each in its own home with its stored sign-in and its
// own runtime folder. Everything is driven from outside, with the pointer and the keys, and
// every step is checked on a grab of the other program's window (or on what the service was
// asked); a screenshot of both windows is kept for every step. The steps run in order on the
// same class; each waits by polling with a long bound, so a loaded machine only makes it slower.
#include "demoserviceprocess.h"
#include "lessondesk.h"
#include "temphome.h"

#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QtTest>

#include <memory>

using namespace LessonDesk;

namespace {

constexpr int kLongWait = 120000; // a program's start, sign-in and room entry
constexpr int kStepWait = 45000;  // one step reaching the other program

const QColor kTeal(0x1B, 0xB9, 0xA6); // the running course cards of the schedule
// The bands of the main courseware's pages, one colour per page.
const QColor kPageBand[] = {QColor("#1565C0"), QColor("#2E7D32"), QColor("#00838F"), QColor("#6A1B9A")};

// The orange of the chosen tool.
bool orange(QRgb p) { return qRed(p) > 215 && qGreen(p) > 70 && qGreen(p) < 170 && qBlue(p) < 90; }
// The red of a teacher's ink (#EC3450).
bool red(QRgb p) { return qRed(p) > 190 && qGreen(p) < 110 && qBlue(p) > 40 && qBlue(p) < 140; }
// An icon's dark lines on a light tool bar.
bool dark(QRgb p) { return qMax(qRed(p), qMax(qGreen(p), qBlue(p))) < 150; }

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
    void step3_boardDrawTextEraseUndo();
    void step5_chatBothWaysAndHandUp();
    void step7_localRecording();
    void step8_finishClass();
    void step9_replay();

private:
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
    m_room = std::make_unique<RoomServer>();
    QVERIFY(m_room->start());
    m_demo = std::make_unique<DemoServiceProcess>();
    QVERIFY2(m_demo->start(), qPrintable(m_demo->errorString()));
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
    // The teacher's tool bar: its icons' rows in the column of the chosen tool (the pointer).
    QImage shot;
    QVERIFY2(waitFor([&] {
                 shot = grab(m_window[0]);
                 const QList<QRect> chosen =
                     blobs(shot, QRect(shot.width() * 80 / 100, 0, shot.width() * 20 / 100, shot.height() * 85 / 100), orange, 200);
                 if (chosen.isEmpty())
                     return false;
                 m_toolX = chosen.first().center().x();
                 m_toolRows = iconRows(shot, m_toolX - 12, m_toolX + 12, chosen.first().top() - 2, shot.height() * 85 / 100, 8);
                 return m_toolRows.size() >= 12;
             }, kLongWait),
             qPrintable(QStringLiteral("no tool bar: %1 rows").arg(m_toolRows.size())));
    shoot(QStringLiteral("00_joined"));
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
    QVERIFY2(waitFor([&] { return (drawn = studentRed()) >= before + 150; }, kStepWait),
             qPrintable(QStringLiteral("no stroke on the student's board: %1 red pixels, %2 before").arg(drawn).arg(before)));
    shoot(QStringLiteral("03a_stroke"));

    // A text on the page's band.
    QImage studentBefore = grab(m_window[1]);
    click(m_window[0], text);
    click(m_window[0], QPoint(120, 700));
    type(m_window[0], QStringLiteral("Hi class"));
    click(m_window[0], pointer);
    QImage studentAfter;
    QVERIFY2(waitFor([&] {
                 studentAfter = grab(m_window[1]);
                 return changed(studentBefore, studentAfter, QRect(0, 600, 500, 250)) >= 60;
             }, kStepWait),
             "no text on the student's board");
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
    QRect best;
    for (const QRect &r : blobs(shot, QRect(0, 40, shot.width(), shot.height() - 80), orange, 400))
        if (r.width() >= 50 && r.width() <= 200 && r.height() >= 20 && r.height() <= 50 && r.width() > best.width())
            best = r;
    return best;
}

// 7. The teacher records the class from the title bar for five seconds: an H.264 video of about
// that length is written.
void TestLesson::step7_localRecording()
{
    const ShotAtEnd last([this] { shoot(QStringLiteral("07_end")); });
    QVERIFY(classroomsOpen());
    const QStringList before = recordings(m_program[0]->home());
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
    // Two confirmations, each with its finishing button in orange.
    QRect ok;
    QVERIFY2(clickUntil(m_window[0], finish.center(), [&] { return !(ok = orangeButton(grab(m_window[0]))).isNull(); },
                        kStepWait),
             "the finish button asks nothing");
    shoot(QStringLiteral("08a_confirm"));
    const QRect first = ok;
    QVERIFY2(clickUntil(m_window[0], first.center(), [&] {
                 ok = orangeButton(grab(m_window[0]));
                 return !ok.isNull() && ok != first;
             }, kStepWait),
             "no second confirmation");
    click(m_window[0], ok.center());
    QVERIFY2(waitFor([&] { return !m_demo->logEntries(QStringLiteral("/course/finish")).isEmpty(); }, kStepWait),
             "the class is not finished with the service");
    QCOMPARE(bodyOf(m_demo->logEntries(QStringLiteral("/course/finish")).first()).value(QStringLiteral("course_id")).toString(),
             QStringLiteral("c-1001"));
    // Each side's class-over notice: a box with an orange OK over the window.
    QRect notice[2];
    for (int i = 0; i < 2; ++i)
        QVERIFY2(waitFor([&] { return !(notice[i] = orangeButton(grab(m_window[i]))).isNull(); }, kStepWait),
                 qPrintable(m_program[i]->name() + QStringLiteral(": no class-over notice")));
    shoot(QStringLiteral("08b_class_over"));
    for (int i = 0; i < 2; ++i) {
        const QString id = m_window[i].id;
        QVERIFY2(clickUntil(m_window[i], notice[i].center(), [&] {
                     const QList<Window> open = m_program[i]->windows();
                     return std::none_of(open.begin(), open.end(), [&](const Window &w) { return w.id == id; });
                 }, kStepWait),
                 qPrintable(m_program[i]->name() + QStringLiteral(": the classroom window stays after the notice")));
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
