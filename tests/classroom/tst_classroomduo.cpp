// Two real programs in one class: the demo service with a teacher and a student of one course,
// the loopback room server, and two tavrin processes side by side on the display, each in its
// own home with its stored sign-in. Both enter the course from the schedule as a user does; the
// teacher draws a stroke and opens and rolls the dice, the student sends a chat line, and each
// step is checked on a grab of the other program's window. Everything is driven from outside
// with xdotool; every wait polls with a long bound, so a loaded machine only makes it slower.
#include "demoserviceprocess.h"
#include "desk.h"
#include "temphome.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QProcess>
#include <QScreen>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

constexpr int kLongWait = 90000;  // a program's start, sign-in and room entry
constexpr int kStepWait = 45000;  // one step reaching the other program

const QColor kTeal(0x1B, 0xB9, 0xA6); // the running course cards of the schedule

QString screenshotDir() { return qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR"); }

void saveShot(const QImage &image, const QString &name)
{
    if (screenshotDir().isEmpty() || image.isNull())
        return;
    QDir().mkpath(screenshotDir());
    image.save(screenshotDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

using Desk::blobs;
using Desk::BoundProcess;
using Desk::countInk;
using Desk::grab;
using Desk::Ink;
using Desk::near;
using Desk::Program;
using Desk::RoomServer;
using Desk::visibleWindows;
using Desk::Window;
using Desk::xdotool;
// The orange of the chosen tool, the dice and its pips (anti-aliased edges included).
bool orange(QRgb p) { return qRed(p) > 215 && qGreen(p) > 70 && qGreen(p) < 170 && qBlue(p) < 90; }
// The red of a teacher's ink (#EC3450) and of the unread badge.
bool red(QRgb p) { return qRed(p) > 190 && qGreen(p) < 110 && qBlue(p) > 40 && qBlue(p) < 140; }
// An icon's dark lines on a light tool bar.
bool dark(QRgb p) { return qMax(qRed(p), qMax(qGreen(p), qBlue(p))) < 150; }
// The faint grey lines of a disabled button (undo and redo with nothing to undo).
bool faint(QRgb p)
{
    const int high = qMax(qRed(p), qMax(qGreen(p), qBlue(p)));
    const int low = qMin(qRed(p), qMin(qGreen(p), qBlue(p)));
    return high < 215 && high - low < 40;
}

// The rows of a vertical tool bar that hold an icon: runs of rows with ink in the column,
// split by gaps of at least minGap rows.
QList<int> iconRows(const QImage &image, int left, int right, int top, int bottom, int minGap)
{
    QList<int> centres;
    int start = -1;
    int last = -1;
    for (int y = top; y <= bottom; ++y) {
        bool inked = false;
        for (int x = left; x <= right && !inked; ++x)
            inked = dark(image.pixel(x, y)) || orange(image.pixel(x, y)) || faint(image.pixel(x, y));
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

QList<QRect> blobs(const QImage &image, const QRect &area, const QColor &colour, int tolerance, int minPixels)
{
    return blobs(image, area, near(colour, tolerance), minPixels);
}

QJsonObject bodyOf(const QJsonValue &entry)
{
    return QJsonDocument::fromJson(entry.toObject().value(QStringLiteral("body")).toString().toUtf8()).object();
}

} // namespace

class TestClassroomDuo : public QObject
{
    Q_OBJECT
private:
    // Clicks at a point of the window until the check holds (a click that comes before the
    // window's first layout is lost), at most for the given time.
    template <typename Check>
    bool clickUntil(const Window &w, QPoint at, Check check, int timeout)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeout) {
            xdotool({"windowraise", w.id});
            xdotool({"mousemove", "--window", w.id, QString::number(at.x()), QString::number(at.y()), "click", "1"});
            if (QTest::qWaitFor(check, 5000))
                return true;
        }
        return false;
    }

private slots:
    void twoProgramsShareTheClass();
};

void TestClassroomDuo::twoProgramsShareTheClass()
{
    TempHome home; // the test's own files; each program has a home of its own below
    DemoServiceProcess demo;
    QVERIFY2(demo.start(), qPrintable(demo.errorString()));
    RoomServer room;
    QVERIFY(room.start(demo.description().value(QStringLiteral("room_ticket_key")).toString()));
    QVERIFY(!demo.otherAccounts().isEmpty());
    // The service's account and its first other account, signed in as the program keeps it.
    Program teacher(QStringLiteral("teacher"));
    Program student(QStringLiteral("student"));
    int account = 0;
    for (Program *p : {&teacher, &student}) {
        QString error;
        QVERIFY2(p->prepare(demo.descriptionFile(), account++, &error), qPrintable(error));
        p->start(demo.descriptionFile(), room.socket());
        QVERIFY(p->process().waitForStarted(15000));
    }

    // Both main windows, signed in by the stored token.
    Window mainWindow[2];
    Program *programs[2] = {&teacher, &student};
    for (int i = 0; i < 2; ++i) {
        Program *p = programs[i];
        QVERIFY2(QTest::qWaitFor([&] {
                     mainWindow[i] = p->largestWindow();
                     return mainWindow[i].rect.width() >= 900 && mainWindow[i].rect.height() >= 500;
                 }, kLongWait),
                 p->output().right(3000).constData());
    }
    const QString courseId = QStringLiteral("c-1002");
    // Each enters the course from the schedule: the second running card of the day.
    Window classroom[2];
    for (int i = 0; i < 2; ++i) {
        Program *p = programs[i];
        QImage shot;
        QList<QRect> cards;
        QVERIFY2(QTest::qWaitFor([&] {
                     shot = grab(mainWindow[i]);
                     cards = blobs(shot, shot.rect(), kTeal, 40, 2000);
                     return cards.size() >= 2;
                 }, kLongWait),
                 qPrintable(p->name() + QStringLiteral(": no course cards")));
        saveShot(shot, p->name() + QStringLiteral("_schedule"));
        std::sort(cards.begin(), cards.end(), [](const QRect &a, const QRect &b) {
            return a.top() / 20 != b.top() / 20 ? a.top() < b.top() : a.left() < b.left();
        });
        const QPoint card = cards.at(1).center();
        QVERIFY2(clickUntil(mainWindow[i], card, [&] {
                     classroom[i] = p->largestWindow({mainWindow[i].id});
                     return classroom[i].rect.width() >= 600;
                 }, kLongWait),
                 p->output().right(3000).constData());
    }
    // The room connection asked for that course by both.
    QCOMPARE(demo.logEntries(QStringLiteral("/course/room/connect")).size() >= 2, true);
    for (const QJsonValue &entry : demo.logEntries(QStringLiteral("/course/room/connect")))
        QCOMPARE(bodyOf(entry).value(QStringLiteral("course_id")).toString(), courseId);

    // Side by side, each on its half of the screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (int i = 0; i < 2; ++i) {
        const QSize half(screen.width() / 2, screen.height());
        QVERIFY2(QTest::qWaitFor([&] {
                     xdotool({"windowsize", classroom[i].id, QString::number(half.width()), QString::number(half.height())});
                     xdotool({"windowmove", classroom[i].id, QString::number(i * half.width()), "0"});
                     classroom[i] = programs[i]->largestWindow({mainWindow[i].id});
                     return classroom[i].rect == QRect(QPoint(i * half.width(), 0), half);
                 }, kStepWait),
                 qPrintable(programs[i]->name() + QStringLiteral(": window not placed")));
    }
    Window &teacherWindow = classroom[0];
    Window &studentWindow = classroom[1];
    // The board of a grab: below the video strip, left of the tool bar, above the bottom bar.
    const auto boardArea = [](const QImage &shot) {
        return QRect(0, shot.height() * 30 / 100, shot.width() * 90 / 100, shot.height() * 52 / 100);
    };

    // The teacher's tool bar: its icons' rows in the column of the chosen tool (the pointer).
    QImage shot;
    QList<QRect> chosen;
    QList<int> rows;
    int toolX = 0;
    QVERIFY2(QTest::qWaitFor([&] {
                 shot = grab(teacherWindow);
                 chosen = blobs(shot, QRect(shot.width() * 80 / 100, 0, shot.width() * 20 / 100, shot.height() * 85 / 100),
                                orange, 200);
                 if (chosen.isEmpty())
                     return false;
                 toolX = chosen.first().center().x();
                 rows = iconRows(shot, toolX - 12, toolX + 12, chosen.first().top() - 2, shot.height() * 85 / 100, 8);
                 return rows.size() >= 12;
             }, kLongWait),
             qPrintable(QStringLiteral("no tool bar: %1 rows").arg(rows.size())));
    saveShot(shot, QStringLiteral("teacher_joined"));
    // Pointer, box select, pen, text, shapes, eraser, laser, crop, undo, redo, the tool box, clear.
    const QPoint penTool(toolX, rows.at(2));
    const QPoint toolBox(toolX, rows.at(10));

    // 1. The teacher's stroke reaches the student's board in the teacher's colour.
    QVERIFY(countInk(grab(studentWindow), boardArea(grab(studentWindow)), red) < 20);
    xdotool({"windowraise", teacherWindow.id});
    xdotool({"mousemove", "--window", teacherWindow.id, QString::number(penTool.x()), QString::number(penTool.y()), "click", "1"});
    const auto drawStroke = [&] {
        const QRect board = boardArea(shot);
        const QPoint from(board.left() + board.width() / 6, board.top() + board.height() / 3);
        xdotool({"windowraise", teacherWindow.id});
        xdotool({"mousemove", "--window", teacherWindow.id, QString::number(from.x()), QString::number(from.y()), "mousedown", "1"});
        for (int step = 1; step <= 20; ++step)
            xdotool({"mousemove", "--window", teacherWindow.id, QString::number(from.x() + step * 15),
                     QString::number(from.y() + step * 6)});
        xdotool({"mouseup", "1"});
    };
    drawStroke();
    QImage studentShot;
    QVERIFY2(QTest::qWaitFor([&] {
                 studentShot = grab(studentWindow);
                 return countInk(studentShot, boardArea(studentShot), red) >= 150;
             }, kStepWait),
             qPrintable(QStringLiteral("no stroke on the student's board: %1 pixels")
                            .arg(countInk(studentShot, boardArea(studentShot), red))));
    saveShot(studentShot, QStringLiteral("student_sees_stroke"));

    // 2. The teacher opens the dice from the tool box; the student's canvas shows it. The box
    // opens beside its button, centred on it: three columns, the dice first in the second row.
    const QPoint diceItem(toolBox.x() - 203, toolBox.y() + 2);
    // The dice's ring and its pips: the largest round orange area of the board and the orange
    // areas inside it.
    const auto findDice = [&](const QImage &image, QRect *ring, int *pips) {
        QList<QRect> areas = blobs(image, boardArea(image), orange, 12);
        std::sort(areas.begin(), areas.end(),
                  [](const QRect &a, const QRect &b) { return a.width() * a.height() > b.width() * b.height(); });
        if (areas.isEmpty() || areas.first().width() < 60 || qAbs(areas.first().width() - areas.first().height()) > 6)
            return false;
        *ring = areas.first();
        *pips = 0;
        for (int k = 1; k < areas.size(); ++k)
            *pips += ring->contains(areas.at(k)) ? 1 : 0;
        return true;
    };
    QRect ring;
    int pips = 0;
    const auto diceOnStudent = [&](int face) {
        studentShot = grab(studentWindow);
        return findDice(studentShot, &ring, &pips) && pips == face;
    };
    QElapsedTimer clock;
    clock.start();
    bool opened = false;
    while (!opened && clock.elapsed() < kStepWait) {
        xdotool({"windowraise", teacherWindow.id});
        xdotool({"mousemove", "--window", teacherWindow.id, QString::number(toolBox.x()), QString::number(toolBox.y()),
                 "click", "1"});
        // Paces the attempts only; what counts is the student's screen below.
        QTest::qWait(1000);
        xdotool({"mousemove", "--window", teacherWindow.id, QString::number(diceItem.x()), QString::number(diceItem.y()),
                 "click", "1"});
        opened = QTest::qWaitFor([&] { return diceOnStudent(1); }, 10000);
    }
    QVERIFY2(opened, "no dice on the student's canvas");
    saveShot(studentShot, QStringLiteral("student_sees_dice"));
    const QJsonArray opening = demo.logEntries(QStringLiteral("/course/tool/dice/start"));
    QVERIFY(!opening.isEmpty());
    QCOMPARE(bodyOf(opening.first()).value(QStringLiteral("dice_value")).toInt(), 0);

    // The teacher rolls it; the student's dice settles on the face of the last roll.
    QVERIFY(QTest::qWaitFor([&] { return findDice(grab(teacherWindow), &ring, &pips); }, kStepWait));
    const int asked = demo.logEntries(QStringLiteral("/course/tool/dice/start")).size();
    QVERIFY(clickUntil(teacherWindow, ring.center(), [&] {
        return demo.logEntries(QStringLiteral("/course/tool/dice/start")).size() > asked;
    }, kStepWait));
    int rolled = 0;
    QVERIFY2(QTest::qWaitFor([&] {
                 rolled = bodyOf(demo.logEntries(QStringLiteral("/course/tool/dice/start")).last())
                              .value(QStringLiteral("dice_value")).toInt();
                 return rolled >= 1 && rolled <= 6 && diceOnStudent(rolled);
             }, kStepWait),
             qPrintable(QStringLiteral("rolled %1, the student's dice shows %2").arg(rolled).arg(pips)));
    saveShot(studentShot, QStringLiteral("student_sees_roll"));

    // 3. The student sends a chat line; the teacher's chat button shows it unread, and the
    // teacher's chat panel shows the line.
    const QSize size = studentWindow.rect.size();
    const QRect badgeArea(size.width() - 110, size.height() - 80, 60, 50);
    QVERIFY(blobs(grab(teacherWindow), badgeArea, red, 40).isEmpty());
    // Inside the chat panel of either side (it opens above its button, the teacher's further left).
    const QRect panelArea(size.width() - 280, size.height() - 440, 170, 340);
    const auto panelOpen = [&](const Window &w) {
        return countInk(grab(w), panelArea, near(QColor(0x4A, 0x4A, 0x4A), 12)) > panelArea.width() * panelArea.height() / 2;
    };
    QVERIFY2(clickUntil(studentWindow, QPoint(size.width() - 32, size.height() - 36), [&] { return panelOpen(studentWindow); },
                        kStepWait),
             "the student's chat panel did not open");
    const QPoint input(size.width() - 170, size.height() - 100);
    bool badge = false;
    clock.restart();
    while (!badge && clock.elapsed() < kStepWait) {
        xdotool({"windowraise", studentWindow.id});
        xdotool({"mousemove", "--window", studentWindow.id, QString::number(input.x()), QString::number(input.y()), "click", "1"});
        xdotool({"windowfocus", "--sync", studentWindow.id});
        xdotool({"type", "--delay", "40", "hello teacher"});
        xdotool({"key", "Return"});
        badge = QTest::qWaitFor([&] { return !blobs(grab(teacherWindow), badgeArea, red, 40).isEmpty(); }, 15000);
    }
    QVERIFY2(badge, "no unread line on the teacher's chat button");
    saveShot(grab(teacherWindow), QStringLiteral("teacher_sees_unread_line"));
    saveShot(grab(studentWindow), QStringLiteral("student_sent_line"));
    // Opening the panel reads the line: the badge goes.
    QVERIFY2(clickUntil(teacherWindow, QPoint(size.width() - 76, size.height() - 36), [&] { return panelOpen(teacherWindow); },
                        kStepWait),
             "the teacher's chat panel did not open");
    QVERIFY(QTest::qWaitFor([&] { return blobs(grab(teacherWindow), badgeArea, red, 40).isEmpty(); }, kStepWait));
    // The line is a dark bubble on the panel, below the sender's name.
    QImage teacherShot;
    const QRect linesArea(size.width() / 2, size.height() * 55 / 100, size.width() / 2, size.height() * 30 / 100);
    const auto bubble = [](QRgb p) { return qMax(qRed(p), qMax(qGreen(p), qBlue(p))) < 45; };
    QVERIFY2(QTest::qWaitFor([&] {
                 teacherShot = grab(teacherWindow);
                 const QList<QRect> lines = blobs(teacherShot, linesArea, bubble, 300);
                 return std::any_of(lines.begin(), lines.end(), [](const QRect &r) { return r.width() >= 50; });
             }, kStepWait),
             "no line on the teacher's chat panel");
    saveShot(teacherShot, QStringLiteral("teacher_sees_line"));

    // Told to stop in class, each program takes its windows down before Qt's own exit-time
    // clean-up, which otherwise wakes views that no event loop can serve any more.
    for (Program *p : programs) {
        p->stop();
        QVERIFY2(!p->output().contains("QBasicTimer"), p->output().right(2000).constData());
    }
    QVERIFY(demo.terminate());
}

QTEST_MAIN(TestClassroomDuo)
#include "tst_classroomduo.moc"
