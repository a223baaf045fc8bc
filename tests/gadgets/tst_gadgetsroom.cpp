// The gadgets between the local program and puppets of the room stand-in: every action goes to
// the test service first and reaches the others as a control message only when it is accepted.
#include "canvasview.h"
#include "classroomfixture.h"
#include "classroomwindow.h"
#include "coursewarebasewidget.h"
#include "dicegadgetsview.h"
#include "gadgetsmanager.h"
#include "gadgetsmessagehandler.h"
#include "klocale.h"
#include "pcoursemanager.h"
#include "ploginmanager.h"
#include "puser.h"
#include "pusermanager.h"
#include "racegadgetsview.h"
#include "roompuppet.h"
#include "serverconfig.h"
#include "synctypeconvert.h"
#include "temphome.h"
#include "testservice.h"
#include "timergadgetsview.h"
#include "wyxlog.h"
#include "zoneframefeed.h"
#include "zoneframewrapper.h"

#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QDir>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace KX;
using namespace classroomfixture;

namespace {
// The first uid is the program under test; the other three belong to puppets that the tests drive
// by hand.
const quint32 kLocal = 100;
const quint32 kTeacher = 200;
const quint32 kStudent = 300;
const quint32 kSecondStudent = 301;
// init() raises this before it builds the course, so each test gets a room number of its own and
// late traffic from the previous room does not mix in.
quint32 s_room = 8400;
const char kCourse[] = "c-gadgets";

// The room's course, six stages.
ServedCourse gadgetsCourse()
{
    ServedCourse c;
    c.id = QString::fromLatin1(kCourse);
    c.name = QStringLiteral("Gadgets");
    c.room = s_room;
    // The host is the teacher puppet even in the tests where the local user signs in as a teacher.
    c.hostUid = int(kTeacher);
    c.config = QJsonObject{{"stage_count", 6}};
    return c;
}

// Puppets send raw bytes, so a command goes through the same conversion that the program uses for
// its own messages.
QByteArray json(const BaseCmd &cmd) { return ConvertSyncCmdToJson(&cmd); }

QJsonObject bodyOf(const TestService::Request &request) { return QJsonDocument::fromJson(request.body).object(); }

GadgetsManager *gadgets() { return GadgetsManager::getInstance(); }

template <typename T>
T *gadget(GadgetsId id)
{
    // Null both when the gadget is not open and when the view is of another type, so callers can
    // use it directly as the condition of a wait.
    return qobject_cast<T *>(gadgets()->findGadget(id));
}
} // namespace

class TestGadgetsRoom : public QObject
{
    Q_OBJECT
private:
    MultiSdk::IZoneFrame *frame() const { return ZoneFrameWrapper::instance()->GetZoneFrame(); }

    void settle() { m_room.settle(); }

    // The classroom window around a gadget, as the user sees it there.
    void picture(QWidget *window, QWidget *gadgetView, const QString &name)
    {
        // Pictures are taken only on request: without this variable the tests run the same checks
        // and skip the rendering. A failed QVERIFY in here records the failure but returns only
        // from this helper, not from the test that called it.
        const QString dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QVERIFY(QDir().mkpath(dir));
        // The dials have rolled, and the QML has drawn where they stopped.
        auto *quick = qobject_cast<QQuickWidget *>(gadgetView);
        QVERIFY(quick && quick->rootObject() && quick->quickWindow());
        // The animation class is private to Qt Quick, so it is matched by name. Endless animations
        // report a negative loop count and are left out, as waiting for them would end in the
        // timeout.
        const auto rolling = [quick] {
            for (QObject *object : quick->rootObject()->findChildren<QObject *>())
                if (object->inherits("QQuickAbstractAnimation") && object->property("running").toBool()
                    && object->property("loops").toInt() > 0)
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(!rolling(), 10000);
        // The spy is in place before the update is asked for, so the wait is for a frame drawn
        // after the dials have stopped.
        QSignalSpy drawn(quick->quickWindow(), &QQuickWindow::afterRendering);
        quick->quickWindow()->update();
        QVERIFY(drawn.wait(5000));
        // A margin of 20 pixels on every side: the corner moves by -20 and the size grows by 40,
        // so a 200 x 200 gadget gives a 240 x 240 picture.
        const QRect around(gadgetView->mapTo(window, QPoint(-20, -20)), gadgetView->size() + QSize(40, 40));
        const QImage shot = window->grab(around).toImage();
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    }

    // The launcher opens the class as identity; back once synced with both puppets known.
    ClassroomWindow *openAs(int identity)
    {
        ClassroomWindow *window = m_room.launchLive(identity);
        if (!window || !window->GetCanvasView())
            return nullptr;
        // Being synced is not enough: the races count the students and show their names, which
        // needs the puppets to be in the local user list already.
        if (!QTest::qWaitFor([&] { return window->GetCanvasView()->IsSynced() && knows(kTeacher) && knows(kStudent); },
                             10000)) {
            qWarning() << "not synced";
            return nullptr;
        }
        return window;
    }

    // The gadget's item of the tool bar's gadget box, clicked.
    bool openGadget(ClassroomWindow *window, const QString &item)
    {
        return clickBoxItem(window->GetCanvasView()->Toolbar(), 100, item);
    }

    // The user's click on the middle of a gadget's item (its face, the whole gadget's drag
    // area, by default), once its opening has grown it to full size.
    bool clickGadget(GadgetsView *view, const QString &item = QStringLiteral("drag"))
    {
        QQuickItem *holder = boxItem(view->rootObject(), QStringLiteral("holder"));
        QQuickItem *face = boxItem(view->rootObject(), item);
        // The opening animation changes the holder's scale and opacity. A position worked out
        // before both reach 1.0 would be that of a smaller item, and the click could land beside
        // it.
        if (!holder || !face
            || !QTest::qWaitFor([&] { return view->isVisible() && holder->scale() == 1.0 && holder->opacity() == 1.0; },
                                5000))
            return false;
        // The middle is mapped through the scene because the item may sit inside moved or scaled
        // parents; the scene's coordinates are then used as those of the widget.
        const QPointF middle = face->mapToScene(QPointF(face->width() / 2, face->height() / 2));
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, middle.toPoint());
        return true;
    }

    // The pointer comes to rest on the timer, its start button shows, and the user clicks it.
    bool clickTimerStart(TimerGadgetsView *timer)
    {
        // The event is sent by hand, so the result does not depend on where the real pointer is.
        // sendEvent() returns after delivery, so an event on the stack is enough.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(timer, &enter);
        QQuickItem *buttons = boxItem(timer->rootObject(), QStringLiteral("buttons"));
        if (!buttons || buttons->childItems().isEmpty())
            return false;
        QQuickItem *button = buttons->childItems().first();
        if (!QTest::qWaitFor(
                [&] {
                    // The button has to be in its final place as well as visible: shown mode 1,
                    // full opacity and y back at 0. Until then the middle of the button area may
                    // not yet be covered by it.
                    return buttons->property("shownMode").toInt() == 1 && buttons->opacity() == 1.0
                           && button->isVisible() && button->y() == 0;
                },
                5000))
            return false;
        return clickGadget(timer, QStringLiteral("buttons"));
    }

    // Waits until the course's tool answer has been applied.
    bool toolsReady() { return QTest::qWaitFor([] { return gadgets()->isInitialized(); }, 10000); }

    bool knows(quint32 uid)
    {
        MultiSdk::UserInfo info;
        // Only the return value matters here; the record is filled because the call needs
        // somewhere to write.
        return ZoneFrameWrapper::instance()->GetUserInfo(uid, &info);
    }

    // The control messages of a type that reached the puppet, in order.
    QList<std::shared_ptr<BaseCmd>> ctrlSeen(RoomPuppet &puppet, int type)
    {
        // The list is built again from the puppet's records on each call, so an index counts
        // within one type: for type 21, index 0 is the dice being opened and index 1 the first
        // roll. Records that do not convert to a command are passed over.
        QList<std::shared_ptr<BaseCmd>> out;
        for (const RoomRecord &r : puppet.records(QStringLiteral("on_ctrl_message"))) {
            std::shared_ptr<BaseCmd> cmd = ConvertJsonToSyncCmd(r.data);
            if (cmd && cmd->type == type)
                out.append(cmd);
        }
        return out;
    }

    template <typename T>
    std::shared_ptr<T> waitCtrl(RoomPuppet &puppet, int type, int index = 0)
    {
        // Stays null if nothing arrives in time or the message is of another class. The wait's own
        // result is dropped since callers check the pointer, and the index lets them ask for a
        // later message of the same type.
        std::shared_ptr<T> found;
        (void)QTest::qWaitFor(
            [&] {
                const auto seen = ctrlSeen(puppet, type);
                if (seen.size() > index)
                    found = std::dynamic_pointer_cast<T>(seen.at(index));
                return bool(found);
            },
            10000);
        return found;
    }

    QList<TestService::Request> waitRequests(const QByteArray &path, int count)
    {
        (void)QTest::qWaitFor([&] { return m_service.requests(path).size() >= count; }, 10000);
        // Everything recorded so far is returned, also after a timeout. Callers therefore compare
        // the size with the exact count, which catches both a request that was not sent and one
        // sent twice.
        return m_service.requests(path);
    }

    // Has to stay above m_service, whose initializer calls into it; members are initialized in the
    // order they are declared.
    Classroom m_room;
    TestService &m_service = m_room.service();
    // These pointers hold for one test: init() fills the first two, some tests add the third, and
    // cleanup() clears them once the room has ended.
    RoomPuppet *m_teacher = nullptr;
    RoomPuppet *m_student = nullptr;
    RoomPuppet *m_second = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY(m_room.start());
        // refusedRequest() records a signal that carries this type and reads it back from a
        // QVariant, so it is registered before any test runs.
        qRegisterMetaType<WYXHttp::FinishData>();
    }

    void init()
    {
        m_room.begin(kLocal);
        // This answer is fetched while the classroom opens, so a test that wants other tools
        // replaces it before calling openAs(). The action paths below are accepted by default, and
        // refusedRequest() replaces one of them.
        m_service.setReply("/course/tool", ok(idleTools()));
        for (const char *path : {"/course/tool/dice/start", "/course/tool/buzzer/commit", "/course/tool/buzzer/choice",
                                 "/course/tool/counter/start", "/course/tool/destroy"})
            m_service.setReply(path, ok({}));
        // The number is raised first because gadgetsCourse() copies it into the course.
        ++s_room;
        m_room.course = gadgetsCourse();
        m_teacher = m_room.addPuppet(kTeacher, 9, QStringLiteral("teacher"));
        // The extra spaces are deliberate: teacherRace() expects the winner's name as "student
        // one", with the ends trimmed and the inner run reduced to one space.
        m_student = m_room.addPuppet(kStudent, 6, QStringLiteral("  student  one "));
        QVERIFY(m_teacher && m_student);
    }

    void cleanup()
    {
        m_room.end();
        m_teacher = m_student = m_second = nullptr;
    }

    // The teacher opens the dice (request 0, then command 21 with 0) and rolls the reply's value.
    void teacherDice()
    {
        ClassroomWindow *window = openAs(9);
        QVERIFY(window);
        QVERIFY(toolsReady());
        // The identity given to openAs() decides the gadget role: 9 becomes role 1, 6 becomes role
        // 2 and 12 becomes role 3, as the tests below check.
        QCOMPARE(gadgets()->localRole(), 1);
        QVERIFY(openGadget(window, QStringLiteral("Dice")));
        auto *dice = gadget<DiceGadgetsView>(GadgetsId::Dice);
        QVERIFY(dice);
        QCOMPARE(dice->parentWidget(), window->GetCanvasView());
        auto opened = waitRequests("/course/tool/dice/start", 1);
        QCOMPARE(opened.size(), 1);
        // Opening is reported with the value 0, which is no face of the dice; the student's client
        // takes it as the order to open one.
        QCOMPARE(bodyOf(opened.at(0)).value("dice_value").toInt(), 0);
        QCOMPARE(bodyOf(opened.at(0)).value("course_id").toString(), QString::fromLatin1(kCourse));
        auto open = waitCtrl<DiceGadgetPlayCmd>(*m_student, 21);
        QVERIFY(open);
        QCOMPARE(int(open->number), 0);

        QVERIFY(clickGadget(dice));
        const auto rolled = waitRequests("/course/tool/dice/start", 2);
        QCOMPARE(rolled.size(), 2);
        // The face is chosen on this side and sent along with the request, so the expected value
        // is taken from the request's body and then looked for in the message and on the dice.
        const int value = bodyOf(rolled.at(1)).value("dice_value").toInt();
        QVERIFY(value >= 1 && value <= 6);
        auto roll = waitCtrl<DiceGadgetPlayCmd>(*m_student, 21, 1);
        QVERIFY(roll);
        QCOMPARE(int(roll->number), value);
        QTRY_COMPARE_WITH_TIMEOUT(dice->face(), value, 10000);

        // Opening it again raises the same view and asks nothing.
        QVERIFY(openGadget(window, QStringLiteral("Dice")));
        QCOMPARE(gadget<DiceGadgetsView>(GadgetsId::Dice), dice);
        // The count is read again only after the room has settled, so that a request sent by the
        // second opening would have had time to show.
        settle();
        QCOMPARE(m_service.requests("/course/tool/dice/start").size(), 2);
    }

    // A student: a roll before the dice is open changes nothing; 0 opens it, then rolls show.
    void studentDice()
    {
        QVERIFY(openAs(6));
        QVERIFY(toolsReady());
        QCOMPARE(gadgets()->localRole(), 2);
        DiceGadgetPlayCmd cmd;
        // This roll comes before the opening 0. The dice below starts at face 1, which shows that
        // the 3 was neither applied nor kept for later.
        cmd.number = 3;
        QCOMPARE(m_teacher->sendCtrl(0, 0, json(cmd)), 0);
        cmd.number = 0;
        QCOMPARE(m_teacher->sendCtrl(0, 0, json(cmd)), 0);
        QTRY_VERIFY_WITH_TIMEOUT(gadget<DiceGadgetsView>(GadgetsId::Dice), 10000);
        auto *dice = gadget<DiceGadgetsView>(GadgetsId::Dice);
        QCOMPARE(dice->face(), 1);
        QVERIFY(!dice->isOwner());
        cmd.number = 4;
        QCOMPARE(m_teacher->sendCtrl(0, 0, json(cmd)), 0);
        QTRY_COMPARE_WITH_TIMEOUT(dice->face(), 4, 10000);
        // A student's own click asks nothing: the teacher's next roll shows, and still nothing
        // was asked.
        QVERIFY(clickGadget(dice));
        // A different face from the one before, so that the wait below cannot be met by the old
        // value. By the time it shows, the click has had its chance to send a request.
        cmd.number = 5;
        QCOMPARE(m_teacher->sendCtrl(0, 0, json(cmd)), 0);
        QTRY_COMPARE_WITH_TIMEOUT(dice->face(), 5, 10000);
        QVERIFY(m_service.requests("/course/tool/dice/start").isEmpty());
    }

    // The teacher's race: start, presses counted once, the winner, and the click that gives the
    // winner the stage and brings back the start screen.
    void teacherRace()
    {
        // A short race from the course's tools: the presses below come well inside its answering time.
        QJsonObject tools = idleTools();
        // One second of countdown and three to answer; the remaining time of -1 says that no race
        // is running yet.
        tools.insert("buzzer", QJsonObject{{"remain_duration", -1}, {"countdown_duration", 1}, {"total_duration", 3}});
        m_service.setReply("/course/tool", ok(tools));
        m_second = m_room.addPuppet(kSecondStudent, 6, QStringLiteral("second"));
        QVERIFY(m_second);
        ClassroomWindow *window = openAs(9);
        QVERIFY(window);
        QVERIFY(toolsReady());
        // openAs() waits for the first two puppets only. The second student has to be known before
        // the race starts, or the total of 2 people below would be short by one.
        QTRY_VERIFY(knows(kSecondStudent));
        QVERIFY(openGadget(window, QStringLiteral("Race")));
        auto *race = gadget<RaceGadgetsView>(GadgetsId::Race);
        QVERIFY(race);
        QTRY_COMPARE(race->currentScreen(), QStringLiteral("RaceStartView.qml"));
        QVERIFY(clickGadget(race));
        const auto commits = waitRequests("/course/tool/buzzer/commit", 1);
        QCOMPARE(commits.size(), 1);
        // The same path serves both sides: 0 is the teacher starting the race, 1 in studentRace()
        // is a student pressing.
        QCOMPARE(bodyOf(commits.at(0)).value("user_role").toInt(), 0);
        auto start = waitCtrl<RaceGadgetStartCmd>(*m_student, 22);
        QVERIFY(start);
        QCOMPARE(start->uid, qint32(kLocal));
        // Command 22 is both the start and a press, and this flag tells them apart. Here it is
        // unset, so uid names the one who started the race.
        QVERIFY(!start->student);
        QTRY_COMPARE(race->currentScreen(), QStringLiteral("RacePrepareView.qml"));
        QCOMPARE(race->qmlProperty("RootObject", "$raceTotalPeople").toInt(), 2);
        QVERIFY(gadgets()->handler()->raceResponders());

        RaceGadgetStartCmd press;
        press.student = 1;
        press.uid = qint32(kStudent);
        // The same press is sent twice and must count once: three messages give two people, listed
        // in the order of their first presses.
        QCOMPARE(m_student->sendCtrl(0, 0, json(press)), 0);
        QCOMPARE(m_student->sendCtrl(0, 0, json(press)), 0);
        press.uid = qint32(kSecondStudent);
        QCOMPARE(m_second->sendCtrl(0, 0, json(press)), 0);
        QTRY_COMPARE(race->qmlProperty("RootObject", "$raceCurrentPeople").toInt(), 2);
        // The first comparison passes as soon as the count reaches 2; after settling, a repeat
        // that was wrongly counted would show as 3.
        settle();
        QCOMPARE(race->qmlProperty("RootObject", "$raceCurrentPeople").toInt(), 2);
        QCOMPARE(*gadgets()->handler()->raceResponders(), (QList<int>{int(kStudent), int(kSecondStudent)}));

        // The answering time runs out by itself: a winner is drawn among the two.
        const auto choices = waitRequests("/course/tool/buzzer/choice", 1);
        QCOMPARE(choices.size(), 1);
        const int winner = bodyOf(choices.at(0)).value("uid").toInt();
        // Either student may win: with two presses the first weighs 2 out of 3 and the second 1
        // out of 3, so the test follows whatever uid the request carries.
        QVERIFY(winner == int(kStudent) || winner == int(kSecondStudent));
        auto finish = waitCtrl<RaceGadgetFinishCmd>(*m_student, 23);
        QVERIFY(finish);
        QCOMPARE(finish->uid, winner);
        QTRY_COMPARE(race->currentScreen(), QStringLiteral("RaceFinishView.qml"));
        QCOMPARE(race->winnerId(), winner);
        QCOMPARE(race->qmlProperty("RootObject", "$raceWinnerName").toString(),
                 winner == int(kStudent) ? QStringLiteral("student one") : QStringLiteral("second"));
        // The list is dropped once a winner is chosen, so a late press has nothing to join and the
        // next race starts with a new one.
        QVERIFY(!gadgets()->handler()->raceResponders());

        QVERIFY(clickGadget(race));
        const auto destroyed = waitRequests("/course/tool/destroy", 1);
        QCOMPARE(destroyed.size(), 1);
        // Tool type 2 is the race, the same number that the close message carries to the students.
        QCOMPARE(bodyOf(destroyed.at(0)).value("tool_type").toInt(), 2);
        auto close = waitCtrl<GadgetDestroyCmd>(*m_student, 20);
        QVERIFY(close);
        QCOMPARE(close->type, 2);
        // The user is tested before use inside the condition, as it is evaluated again and again
        // until the stage change arrives.
        QTRY_VERIFY_WITH_TIMEOUT(PUserManager::getInstance()->getUser(uint(winner))
                                     && PUserManager::getInstance()->getUser(uint(winner))->isBigHead(),
                                 10000);
        QTRY_COMPARE(race->currentScreen(), QStringLiteral("RaceStartView.qml"));
        QCOMPARE(race->winnerId(), 0);
        // For the teacher the view stays open and returns to its start screen, whereas the same
        // close removes the view in studentRace().
        QCOMPARE(gadget<RaceGadgetsView>(GadgetsId::Race), race);
    }

    // Nobody pressed: the choice asks for uid 0, the finish carries -1, the screen says so.
    void raceWithoutPresses()
    {
        // The course's race is short: a second's countdown, a second to answer.
        QJsonObject tools = idleTools();
        tools.insert("buzzer", QJsonObject{{"remain_duration", -1}, {"countdown_duration", 1}, {"total_duration", 1}});
        m_service.setReply("/course/tool", ok(tools));
        ClassroomWindow *window = openAs(9);
        QVERIFY(window);
        QVERIFY(toolsReady());
        QVERIFY(openGadget(window, QStringLiteral("Race")));
        auto *race = gadget<RaceGadgetsView>(GadgetsId::Race);
        QVERIFY(race);
        QTRY_COMPARE(race->currentScreen(), QStringLiteral("RaceStartView.qml"));
        QVERIFY(clickGadget(race));
        QVERIFY(waitCtrl<RaceGadgetStartCmd>(*m_student, 22));
        // The list exists from the start of the race even though nobody is in it; an empty list,
        // not a null one, is what leads to the draw without a winner.
        QTRY_VERIFY(gadgets()->handler()->raceResponders());
        // The answering time runs out by itself.
        const auto choices = waitRequests("/course/tool/buzzer/choice", 1);
        QCOMPARE(choices.size(), 1);
        // The service is told 0 while the room and the local view use -1, so the two values must
        // not be swapped or merged.
        QCOMPARE(bodyOf(choices.at(0)).value("uid").toInt(), 0);
        auto finish = waitCtrl<RaceGadgetFinishCmd>(*m_student, 23);
        QVERIFY(finish);
        QCOMPARE(finish->uid, -1);
        QTRY_COMPARE(race->currentScreen(), QStringLiteral("RaceFinishView.qml"));
        QCOMPARE(race->winnerId(), -1);
        QCOMPARE(race->qmlProperty("raceNobodyText", "visible").toBool(), true);
    }

    // The student's race: opened by the teacher's start, pressed once, then the winner and the close.
    void studentRace()
    {
        // The shortest countdown that has a second round: each number is one second.
        QJsonObject tools = idleTools();
        // No total duration is given, as the race is ended by the teacher's finish message and not
        // by the student's own clock.
        tools.insert("buzzer", QJsonObject{{"remain_duration", -1}, {"countdown_duration", 2}});
        m_service.setReply("/course/tool", ok(tools));
        QVERIFY(openAs(6));
        QVERIFY(toolsReady());
        RaceGadgetStartCmd start;
        start.uid = qint32(kTeacher);
        QCOMPARE(m_teacher->sendCtrl(0, 0, json(start)), 0);
        QTRY_VERIFY_WITH_TIMEOUT(gadget<RaceGadgetsView>(GadgetsId::Race), 10000);
        auto *race = gadget<RaceGadgetsView>(GadgetsId::Race);
        QCOMPARE(race->currentScreen(), QStringLiteral("RacePrepareView.qml"));
        // The countdown counts 2, then 1, then gives the student the button to press.
        QTRY_COMPARE_WITH_TIMEOUT(race->qmlProperty(QStringLiteral("racePrepareNumber"), "text").toString(),
                                  QStringLiteral("1"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(race->currentScreen(), QStringLiteral("RaceStartView.qml"), 10000);
        // The start screen serves the teacher's start and the student's press alike; being
        // interactive is what lets the click below count as a press.
        QCOMPARE(race->qmlProperty(QStringLiteral("main"), "interactive").toBool(), true);
        QVERIFY(clickGadget(race));
        const auto commits = waitRequests("/course/tool/buzzer/commit", 1);
        QCOMPARE(commits.size(), 1);
        QCOMPARE(bodyOf(commits.at(0)).value("user_role").toInt(), 1);
        auto press = waitCtrl<RaceGadgetStartCmd>(*m_teacher, 22);
        QVERIFY(press);
        // The flag marks the message as a press, and the uid is that of the student who pressed.
        QVERIFY(press->student);
        QCOMPARE(press->uid, qint32(kLocal));
        QTRY_COMPARE(race->currentScreen(), QStringLiteral("RaceProcessView.qml"));

        // Another student's press is none of a student's business.
        RaceGadgetStartCmd other;
        other.student = 1;
        other.uid = qint32(kStudent);
        QCOMPARE(m_student->sendCtrl(0, 0, json(other)), 0);
        RaceGadgetFinishCmd finish;
        finish.uid = qint32(kLocal);
        QCOMPARE(m_teacher->sendCtrl(0, 0, json(finish)), 0);
        QTRY_COMPARE(race->currentScreen(), QStringLiteral("RaceFinishView.qml"));
        // Read after the finish has been shown: the other student's press, sent before it, has not
        // raised the count on a student's screen.
        QCOMPARE(race->qmlProperty("RootObject", "$raceCurrentPeople").toInt(), 0);
        QCOMPARE(race->qmlProperty("RootObject", "$raceWinnerName").toString(), QStringLiteral("local"));

        GadgetDestroyCmd close;
        close.type = 2;
        QCOMPARE(m_teacher->sendCtrl(0, 0, json(close)), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!gadget<RaceGadgetsView>(GadgetsId::Race), 10000);
    }

    // An assistant sees the teacher's race start and counts every press, repeats included.
    void assistantCountsEveryPress()
    {
        QVERIFY(openAs(12));
        QVERIFY(toolsReady());
        QCOMPARE(gadgets()->localRole(), 3);
        RaceGadgetStartCmd start;
        start.uid = qint32(kTeacher);
        QCOMPARE(m_teacher->sendCtrl(0, 0, json(start)), 0);
        QTRY_VERIFY_WITH_TIMEOUT(gadget<RaceGadgetsView>(GadgetsId::Race), 10000);
        auto *race = gadget<RaceGadgetsView>(GadgetsId::Race);
        QVERIFY(race->isObserver());
        QCOMPARE(race->currentScreen(), QStringLiteral("RacePrepareView.qml"));
        RaceGadgetStartCmd press;
        press.student = 1;
        press.uid = qint32(kStudent);
        QCOMPARE(m_student->sendCtrl(0, 0, json(press)), 0);
        // The same press twice gives 2 here and 1 for the teacher. The difference is the list of
        // responders, which an assistant does not keep, so there is nothing to compare a repeat
        // with.
        QCOMPARE(m_student->sendCtrl(0, 0, json(press)), 0);
        QTRY_COMPARE(race->qmlProperty("RootObject", "$raceCurrentPeople").toInt(), 2);
        QVERIFY(!gadgets()->handler()->raceResponders());
    }

    // A teacher's client opens no race for another manager's start.
    void teacherIgnoresAStart()
    {
        QVERIFY(openAs(9));
        QVERIFY(toolsReady());
        RaceGadgetStartCmd start;
        start.uid = qint32(kTeacher);
        QCOMPARE(m_teacher->sendCtrl(0, 0, json(start)), 0);
        // There is no event to wait for when nothing should happen, so the room is given time to
        // deliver the start before the check.
        settle();
        QVERIFY(!gadgets()->findGadget(GadgetsId::Race));
    }

    // A 90 s countdown started by the teacher reaches the student counting down.
    void teacherTimer()
    {
        ClassroomWindow *window = openAs(9);
        QVERIFY(window);
        QVERIFY(toolsReady());
        // The idle tools carry no countdown value of their own for the timer, and a teacher then
        // starts from 60 seconds.
        QCOMPARE(GadgetsTimes::timerDefaultTime, 60);
        QVERIFY(openGadget(window, QStringLiteral("Clock")));
        auto *timer = gadget<TimerGadgetsView>(GadgetsId::Timer);
        QVERIFY(timer);
        QTRY_COMPARE(timer->currentTime(), 60);
        // A value other than the default of 60, so that the request, the message and the new
        // default can be told from an untouched timer.
        timer->setValue(90);
        QVERIFY(clickTimerStart(timer));
        const auto started = waitRequests("/course/tool/counter/start", 1);
        QCOMPARE(started.size(), 1);
        QCOMPARE(bodyOf(started.at(0)).value("counter_value").toInt(), 90);
        auto cmd = waitCtrl<TimerGadgetStartCmd>(*m_student, 24);
        QVERIFY(cmd);
        QCOMPARE(cmd->time, 90);
        QTRY_COMPARE(timer->clockStatus(), int(TimerGadgetsView::Running));
        // The started time becomes the shared default, in place of the 60 seconds checked above.
        QCOMPARE(GadgetsTimes::timerDefaultTime, 90);
        picture(window, timer, QStringLiteral("classroom_timer_teacher"));
    }

    void studentTimer()
    {
        QVERIFY(openAs(6));
        QVERIFY(toolsReady());
        TimerGadgetStartCmd cmd;
        cmd.time = 90;
        QCOMPARE(m_teacher->sendCtrl(0, 0, json(cmd)), 0);
        QTRY_VERIFY_WITH_TIMEOUT(gadget<TimerGadgetsView>(GadgetsId::Timer), 10000);
        auto *timer = gadget<TimerGadgetsView>(GadgetsId::Timer);
        QCOMPARE(timer->clockStatus(), int(TimerGadgetsView::Running));
        // The clock may already have moved on before it is read, so up to five seconds less than
        // 90 are accepted.
        QVERIFY(timer->currentTime() <= 90 && timer->currentTime() >= 85);
        QVERIFY(timer->normalSoundTimer() && timer->normalSoundTimer()->isActive());
        // The normal sound ends three seconds before the countdown does: (90 - 3) * 1000 = 87000
        // ms. The interval is fixed when the timer starts, so unlike the time left it can be
        // compared exactly.
        QCOMPARE(timer->normalSoundTimer()->interval(), 87000);
        picture(timer->window(), timer, QStringLiteral("classroom_timer_student"));
    }

    void refusedRequest_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("command");
        // The dice asks the service as soon as it is opened, the race only when its start screen
        // is clicked; that is why the test below clicks for the race alone.
        QTest::newRow("dice opened") << QStringLiteral("Dice") << QByteArray("/course/tool/dice/start") << 21;
        QTest::newRow("race started") << QStringLiteral("Race") << QByteArray("/course/tool/buzzer/commit") << 22;
    }

    // A refused request sends nothing and leaves the gadget as it was.
    void refusedRequest()
    {
        QFETCH(QString, item);
        QFETCH(QByteArray, path);
        QFETCH(int, command);
        // Replaces the accepting reply from init() for this one path; the code 1001 is what the
        // test later looks for among the finished requests.
        m_service.setReply(path, refused(1001, QStringLiteral("no")));
        ClassroomWindow *window = openAs(9);
        QVERIFY(window);
        QVERIFY(toolsReady());
        // Set up before the gadget is opened, because the dice sends its request at once and the
        // refusal could otherwise pass unseen.
        QSignalSpy finished(PCourseManager::getInstance(), &PWyxBaseRequest::sigRequestFinished);
        QVERIFY(openGadget(window, item));
        if (auto *race = gadget<RaceGadgetsView>(GadgetsId::Race)) {
            QTRY_COMPARE(race->currentScreen(), QStringLiteral("RaceStartView.qml"));
            QVERIFY(clickGadget(race));
        }
        // Other course requests finish through the same signal, so the spy's whole list is
        // searched for the refusal instead of looking at its first entry.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(finished.begin(), finished.end(),
                                             [](const QList<QVariant> &args) {
                                                 return args.value(0).value<WYXHttp::FinishData>().code == 1001;
                                             }),
                                 10000);
        // Whatever the local program sent after the refusal reaches the student behind it.
        RaceGadgetFinishCmd marker;
        // A finish message is type 23, so it cannot be mistaken for the 21 or 22 whose absence is
        // checked.
        marker.uid = 7;
        QVERIFY(ZoneFrameWrapper::instance()->SendCtrlMsg(kStudent, 0, &marker) != -1);
        QVERIFY(waitCtrl<RaceGadgetFinishCmd>(*m_student, 23));
        QVERIFY(ctrlSeen(*m_student, command).isEmpty());
        // In the dice row no race is open, so this part is skipped.
        if (auto *race = gadget<RaceGadgetsView>(GadgetsId::Race)) {
            QCOMPARE(race->currentScreen(), QStringLiteral("RaceStartView.qml"));
            QVERIFY(!gadgets()->handler()->raceResponders());
        }
    }

    // Until the course's tool answer has come, no gadget is opened, by the user or by the room.
    void nothingBeforeTheToolAnswer()
    {
        // The answer comes long after this test is over.
        TestService::Reply late = ok(idleTools());
        // Two minutes, far beyond the waits in this test, so the manager remains without its
        // initial state throughout.
        late.delayMs = 120000;
        m_service.setReply("/course/tool", late);
        ClassroomWindow *window = openAs(6);
        QVERIFY(window);
        // The request has been made, so what keeps the gadgets closed from here on is the
        // outstanding answer and not a classroom that is still starting.
        QVERIFY(waitRequests("/course/tool", 1).size() >= 1);
        QVERIFY(!gadgets()->isInitialized());
        const QRegularExpression refusedCreate("^createGadget failed, m_initialized:  false ,m_initializing:  false");
        // One call covers one message, and an expected message that does not come fails the test.
        // The two here stand for the dice and the timer command, the one further down for the
        // direct call, so each refusal is proven as well as tolerated.
        QTest::ignoreMessage(QtWarningMsg, refusedCreate);
        QTest::ignoreMessage(QtWarningMsg, refusedCreate);
        DiceGadgetPlayCmd dice;
        QCOMPARE(m_teacher->sendCtrl(0, 0, json(dice)), 0);
        TimerGadgetStartCmd timer;
        timer.time = 30;
        QCOMPARE(m_teacher->sendCtrl(0, 0, json(timer)), 0);
        // Both commands have to be delivered before the gadgets are looked for, otherwise their
        // absence would prove nothing.
        settle();
        QVERIFY(!gadgets()->findGadget(GadgetsId::Dice));
        QVERIFY(!gadgets()->findGadget(GadgetsId::Timer));
        QTest::ignoreMessage(QtWarningMsg, refusedCreate);
        QVERIFY(!gadgets()->createGadget(GadgetsId::Race));
    }
};

// Provides main() with the application object and the event loop that the widgets and the timed
// waits above depend on.
QTEST_MAIN(TestGadgetsRoom)
#include "tst_gadgetsroom.moc"
