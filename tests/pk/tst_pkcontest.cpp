// The two-team contest in the classroom with two participants: the local program and puppets of
// the room stand-in. The teacher's start, likes and end with its report; a student's panel,
// tables, badge and result; contest traffic from a student that the room and the clients refuse;
// the member tables' leavers. Screenshots go to TAVRIN_SCREENSHOT_DIR.
#include "appinit.h"
#include "canvasview.h"
#include "maintoolbarview.h"
#include "classroomfixture.h"
#include "classroomwindow.h"
#include "coursewarebasewidget.h"
#include "klocale.h"
#include "logcapture.h"
#include "maintabbarview.h"
#include "pcoursemanager.h"
#include "pgivelikestipwidget.h"
#include "pgivelikesview.h"
#include "pkgrouptablemodel.h"
#include "pkgrouptablesortfilter.h"
#include "pkgrouptableview.h"
#include "pkkvhandler.h"
#include "pkmainwidget.h"
#include "pkobject.h"
#include "pkprogresswidget.h"
#include "pkresultwidget.h"
#include "pkteammap.h"
#include "ploginmanager.h"
#include "pusermanager.h"
#include "roomkeys.h"
#include "roompuppet.h"
#include "serverconfig.h"
#include "synctypeconvert.h"
#include "temphome.h"
#include "testservice.h"
#include "wyxlog.h"
#include "zoneframefeed.h"
#include "zoneframewrapper.h"

#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

using namespace KX;
using namespace classroomfixture;

namespace {
const quint32 kLocal = 100;
const quint32 kTeacher = 200;
const quint32 kObserver = 250;
const quint32 kFirstStudent = 300;
// Raised by init before each test, so no test meets keys left in an earlier room; the first test
// uses 9701.
quint32 s_room = 9700;
const char kCourse[] = "c-contest";

// Encodes one member. The encoding is seven bytes long and has no header, so a package of several
// members is made by joining the results with +.
QByteArray record(quint32 uid, qint8 team, quint16 likes)
{
    PKKVPackage one;
    one.users.insert(uid, PKUserInfo{uid, team, likes});
    return one.encode();
}

QByteArray metaJson(int red, int blue, bool available = true)
{
    PKMetaSyncCmd meta;
    meta.available = available;
    meta.groups = {PKGroupScore{0, red}, PKGroupScore{1, blue}};
    // The length of one encoded member, the same 7 that the tests pass to decode.
    meta.user_info_length = 7;
    return ConvertSyncCmdToJson(&meta);
}

bool isSet(const RoomRecord &r, quint32 key)
{
    // The notification carries the operation first and the key second. value() gives a default for
    // a missing argument, so a short record does not read out of bounds.
    return r.args.value(0) == MultiSdk::kv_op_set && quint32(r.args.value(1)) == key;
}
} // namespace

class TestPKContest : public QObject
{
    Q_OBJECT
private:
    MultiSdk::IZoneFrame *frame() const { return ZoneFrameWrapper::instance()->GetZoneFrame(); }

    // The puppets join: the teacher unless the local user is one, five students, an observer;
    // then the launcher opens the class as the given identity, back once synced.
    ClassroomWindow *openAs(int identity, bool groupCourse = false)
    {
        // Puppets join before the local program, so it finds everybody already in the room. With
        // identity 9 the local user is the teacher and no puppet takes that place. Any failed join
        // gives nullptr, which each test checks at once.
        if (identity != 9 && !m_room.addPuppet(kTeacher, 9, QStringLiteral("teacher")))
            return nullptr;
        for (quint32 i = 0; i < 5; ++i) {
            if (!m_room.addPuppet(kFirstStudent + i, 6, QStringLiteral("s%1").arg(kFirstStudent + i), 3))
                return nullptr;
        }
        if (!m_room.addPuppet(kObserver, 3, QStringLiteral("watcher")))
            return nullptr;
        // Set before openLive, which opens the class from these course fields. Type 3 is the group
        // class whose member tables stay locked.
        m_room.course.courseType = groupCourse ? 3 : 1;
        ClassroomWindow *window = m_room.openLive(identity);
        if (!window)
            return nullptr;
        // A fixed size keeps the panel's place and the screenshots comparable between runs.
        window->resize(1280, 760);
        window->show();
        return window;
    }

    RoomPuppet *puppet(quint32 uid) const { return m_room.puppet(uid); }

    bool knows(quint32 uid)
    {
        MultiSdk::UserInfo info;
        return ZoneFrameWrapper::instance()->GetUserInfo(uid, &info);
    }

    // The last value the puppet saw set under the key.
    std::optional<QByteArray> lastSet(RoomPuppet &p, quint32 key) const
    {
        // Walks all the records, so the latest value wins. Nothing is returned if the key was not
        // set since the last clear(). A deletion does not reset the result: that is what deleted()
        // is for.
        std::optional<QByteArray> found;
        for (const RoomRecord &r : p.records(QStringLiteral("on_kv_op_notify"))) {
            if (isSet(r, key))
                found = r.data;
        }
        return found;
    }

    bool deleted(RoomPuppet &p, quint32 key) const
    {
        // True once any deletion of the key is on record, even if the key was set again later.
        const QList<RoomRecord> records = p.records(QStringLiteral("on_kv_op_notify"));
        return std::any_of(records.begin(), records.end(), [key](const RoomRecord &r) {
            return r.args.value(0) == MultiSdk::kv_op_delete && quint32(r.args.value(1)) == key;
        });
    }

    void saveShot(QWidget *window, const QString &name)
    {
        const QString dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR");
        // Without the variable this does nothing, so a normal run writes no files.
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        // A failed check here marks the test as failed but returns only from this helper; the
        // calling test goes on.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCoreApplication::processEvents();
        QVERIFY(window->grab().save(dir + QLatin1Char('/') + name));
    }

    static void finishAnimations(PKMainWidget *panel)
    {
        // Jumping to the full duration applies each end value at once, so the tests can compare
        // final positions without waiting for the slide.
        for (QPropertyAnimation *a : panel->findChildren<QPropertyAnimation *>())
            a->setCurrentTime(a->duration());
    }

    static QStringList visibleNames(PKGroupTableView *table)
    {
        // Reads the model the view shows, not groupModel(), so the names come in screen order and
        // without the hidden members.
        QStringList names;
        for (int row = 0; row < table->model()->rowCount(); ++row)
            names << table->model()->index(row, 0).data().toString();
        return names;
    }

    // Must be declared before m_service, which is a reference obtained from it; members are
    // initialized in the order of their declaration.
    Classroom m_room;
    TestService &m_service = m_room.service();

private slots:
    void initTestCase()
    {
        QVERIFY(m_room.start());
        m_room.course.id = QString::fromLatin1(kCourse);
        m_room.course.name = QStringLiteral("Contest");
        // These fields hold for all tests. The room number and the course type are set again for
        // each one.
        m_room.course.hostUid = int(kTeacher);
        m_room.course.groupName = QStringLiteral("group3");
        // The panels' looks come from the application's style sheet.
        qApp->setStyleSheet(ApplicationStyleSheet());
    }

    void init()
    {
        // The replies are set after begin for every test. The praise list is empty, so no student
        // starts with likes from the service.
        m_room.begin(kLocal);
        m_service.setReply("/course/tool/pk", ok({}));
        m_service.setReply("/course/praise/info", ok(QJsonObject{{"total_cnt", 10}, {"praise_list", QJsonArray()}}));
        m_room.course.room = ++s_room;
    }

    void cleanup()
    {
        m_room.end();
    }

    // The teacher starts, five students get their teams, likes move the score, the end reports
    // the tie to the service, shows the result and deletes the keys.
    void teacherRunsAContest()
    {
        ClassroomWindow *window = openAs(9);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        RoomPuppet &student = *puppet(kFirstStudent);
        RoomPuppet &observer = *puppet(kObserver);
        // The same toolbar button starts the contest here and ends it further down.
        canvas->Toolbar()->pkButton()->click();
        auto *object = qobject_cast<PKTeacherObject *>(canvas->GetPKObject());
        QVERIFY(object);
        QVERIFY(canvas->IsPKButtonOn());
        PKMainWidget *panel = object->mainWidget();
        QVERIFY(panel && panel->isVisible());
        QCOMPARE(panel->y(), 5);
        // The panel is centred by halving each width on its own. With a canvas of 1000 and a panel
        // of 401 this is 500 - 200 = 300, where halving the difference would give 299, so the test
        // has to use the same form.
        QCOMPARE(panel->x(), canvas->width() / 2 - panel->width() / 2);

        // The puppets' records show what really went through the room, not just what the local
        // program believes it sent.
        QTRY_VERIFY(lastSet(student, RoomKey::kPKMetaKey));
        QTRY_VERIFY(lastSet(student, RoomKey::pkPackageKey(0)));
        // Five students of seven bytes each. The observer and the teacher are not in the package,
        // or it would be longer.
        QCOMPARE(lastSet(student, RoomKey::pkPackageKey(0))->size(), 35);
        QTRY_VERIFY(lastSet(observer, RoomKey::pkPackageKey(0)));
        const QVector<PKUserInfo> members = PKKVPackage::decode(*lastSet(student, RoomKey::pkPackageKey(0)), 7);
        // The test does not assume who is in which team. It reads the split from the package and
        // follows it in everything below.
        QVector<quint32> red, blue;
        for (const PKUserInfo &u : members)
            (u.team == 0 ? red : blue).append(u.uid);
        QCOMPARE(red.size() + blue.size(), 5);
        // Polled, because the local users get their teams some time after the start. A user
        // outside the contest keeps -1.
        QTRY_COMPARE(PUserManager::getInstance()->getUser(members.first().uid)->getPKTeam(), int(members.first().team));
        QCOMPARE(PUserManager::getInstance()->getUser(kObserver)->getPKTeam(), -1);
        PKProgressWidget *row = panel->progress();
        QCOMPARE(row->redTable()->model()->rowCount(), red.size());
        QCOMPARE(row->blueTable()->model()->rowCount(), blue.size());

        // One like: the member's count and its team's score, on every client.
        student.clear();
        ZoneFrameWrapper::instance()->GivePraise(red.first());
        // The student's records were cleared just before the like, so values found now must have
        // been sent because of it.
        QTRY_VERIFY(lastSet(student, RoomKey::pkPackageKey(0)) && lastSet(student, RoomKey::kPKMetaKey));
        const QVector<PKUserInfo> after = PKKVPackage::decode(*lastSet(student, RoomKey::pkPackageKey(0)), 7);
        const auto liked = std::find_if(after.begin(), after.end(), [&](const PKUserInfo &u) { return u.uid == red.first(); });
        QCOMPARE(liked->praiseCount, quint16(1));
        // A value of another command type would make the cast null, which the next check catches.
        const auto meta = std::dynamic_pointer_cast<PKMetaSyncCmd>(ConvertJsonToSyncCmd(*lastSet(student, RoomKey::kPKMetaKey)));
        QVERIFY(meta);
        QCOMPARE(meta->groups.value(0).praise_count, 1);
        QCOMPARE(meta->groups.value(1).praise_count, 0);
        QCOMPARE(row->redScoreLabel()->text(), QStringLiteral("1"));
        QCOMPARE(row->redTable()->model()->index(0, 1).data().toInt(), 1); // most likes first

        // Up to 3 : 3.
        for (int i = 0; i < 2; ++i)
            ZoneFrameWrapper::instance()->GivePraise(red.last());
        // Red had 1 and gets 2 more. Blue gets 3 spread over its members by the remainder: with
        // two members, numbers 0, 1 and 0. The team totals are 3 and 3 however the students were
        // divided.
        for (int i = 0; i < 3; ++i)
            ZoneFrameWrapper::instance()->GivePraise(blue.at(i % blue.size()));
        // Read without waiting: the teacher's own handler must have counted each like by the time
        // GivePraise returns.
        QCOMPARE(object->handler()->groupPraiseCount(0), 3);
        QCOMPARE(object->handler()->groupPraiseCount(1), 3);
        // Ends the slide first, so the click meets the button in its final place.
        finishAnimations(panel);
        QVERIFY(click(row->redTeamButton()));
        QVERIFY(row->redTable()->isVisible());
        QCOMPARE(row->redDropIcon()->objectName(), QStringLiteral("PKProgressWidgetListDropUp"));
        // The like tips fade through this effect; full opacity makes them show in the screenshot
        // whatever moment it is taken.
        if (canvas->LikesView()) {
            for (PGiveLikesTipWidget *tip : canvas->LikesView()->tips())
                tip->opacityEffect()->setOpacity(1);
        }
        saveShot(window, QStringLiteral("teacher-panel.png"));
        QVERIFY(click(row->redTeamButton()));
        QVERIFY(!row->redTable()->isVisible());
        QCOMPARE(row->redDropIcon()->objectName(), QStringLiteral("PKProgressWidgetListDropDown"));

        // Created just before the end, so the lines it holds belong to this contest's result.
        LogCapture log;
        canvas->Toolbar()->pkButton()->click();
        QVERIFY(!canvas->GetPKObject());
        QVERIFY(!canvas->IsPKButtonOn());
        // The filter text follows the spelling in the log line. value(0) gives an empty string
        // when no line matches, and the next check then fails with it.
        const QString line = log.lines().filter(QStringLiteral("uids_bule=")).value(0);
        QVERIFY2(line.contains(QStringLiteral("result=2,redScore=3,blueScore=3,uids_red=QVector(")), qPrintable(line));
        // Needs at least two members in the red team.
        QVERIFY(line.contains(QStringLiteral("QVector(%1, %2").arg(red.first()).arg(red.at(1))));
        QTRY_COMPARE(m_service.requests("/course/tool/pk").size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(m_service.requests("/course/tool/pk").first().body).object();
        QCOMPARE(body.value("course_id").toString(), QString::fromLatin1(kCourse));
        // This client started the contest itself, so it knows the time. After a rejoin the field
        // is -1 instead.
        QVERIFY(body.value("start_time").toInt() > 0);
        const QJsonArray groups = body.value("group_list").toArray();
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.at(0).toObject().value("group_name").toString(), QStringLiteral("红队"));
        QCOMPARE(groups.at(1).toObject().value("group_name").toString(), QStringLiteral("蓝队"));
        for (int i = 0; i < 2; ++i) {
            // The service gets its own code for each team, apart from the logged result: a tie is
            // 2 in the log but 0 here for both teams. In the rejoin test the winner has 1 and the
            // loser 2.
            QCOMPARE(groups.at(i).toObject().value("pk_result").toInt(), 0);
            QCOMPARE(groups.at(i).toObject().value("user_list").toArray().size(), (i == 0 ? red : blue).size());
        }
        // The list keeps the order of the package, so its first member is the first red one found
        // above.
        QCOMPARE(quint32(groups.at(0).toObject().value("user_list").toArray().first().toInt()), red.first());

        auto *result = canvas->findChild<PKResultWidget *>();
        QVERIFY(result && result->isVisible());
        QCOMPARE(result->picture()->objectName(), QStringLiteral("PKResultTied"));
        QCOMPARE(result->closeTimer()->interval(), 3000);
        QTRY_VERIFY(deleted(student, RoomKey::kPKMetaKey) && deleted(student, RoomKey::pkPackageKey(0)));
        QCOMPARE(PUserManager::getInstance()->getUser(red.first())->getPKTeam(), -1);
        // Watches the widget through its own deletion. Starting the timer with 0 replaces the
        // three-second wait, and its timeout must not merely hide the result but delete it.
        QPointer<PKResultWidget> guard(result);
        result->closeTimer()->start(0);
        QTRY_VERIFY(guard.isNull());
    }

    // A joining student gets the package before the meta; the next local record names the teams;
    // the meta's deletion shows the result from the local scores and clears every team.
    void studentFollows()
    {
        ClassroomWindow *window = openAs(6);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        RoomPuppet &teacher = *puppet(kTeacher);
        // Red gets the local user and 302, blue gets 301 and 303. The other two students stay out
        // of the contest.
        const QByteArray members = record(kLocal, 0, 0) + record(301, 1, 0) + record(302, 0, 0) + record(303, 1, 0);
        QCOMPARE(teacher.kvSet(RoomKey::pkPackageKey(0), members), 0);
        // The meta is what makes the student's client build the panel, so the package has to be in
        // the room before it; in the other order the panel could open without its members.
        QCOMPARE(teacher.kvSet(RoomKey::kPKMetaKey, metaJson(0, 0)), 0);
        QTRY_VERIFY(canvas->GetPKObject() && canvas->GetPKObject()->mainWidget()->isVisible());
        auto *object = qobject_cast<PKStudentObject *>(canvas->GetPKObject());
        QVERIFY(object);
        PKMainWidget *panel = object->mainWidget();
        PKProgressWidget *row = panel->progress();
        QCOMPARE(row->redTable()->model()->rowCount(), 2); // the local user and 302
        QCOMPARE(row->blueTable()->model()->rowCount(), 2);
        // Still the neutral name: the first package alone does not say "ours" and "theirs".
        QCOMPARE(row->redTeamButton()->text(), QStringLiteral("红队成员"));
        QTRY_VERIFY(object->teamLabel() && object->teamLabel()->isVisible());
        QCOMPARE(PUserManager::getInstance()->getUser(301)->getPKTeam(), 1);

        // A like of the local user: its record comes again.
        QCOMPARE(teacher.kvSet(RoomKey::pkPackageKey(0), record(kLocal, 0, 2) + record(301, 1, 0) + record(302, 0, 0)
                                                             + record(303, 1, 1)),
                 0);
        // The scores match the records just sent: red 2 + 0, blue 0 + 1.
        QCOMPARE(teacher.kvSet(RoomKey::kPKMetaKey, metaJson(2, 1)), 0);
        QTRY_COMPARE(row->redTeamButton()->text(), QStringLiteral("我方红队"));
        QCOMPARE(row->blueTeamButton()->text(), QStringLiteral("对方蓝队"));
        QTRY_COMPARE(row->blueScoreLabel()->text(), QStringLiteral("1"));
        // Each team's name stays clear of its drop arrow: the red one's at the button's left, the
        // blue one's at its right.
        for (QPushButton *button : {row->redTeamButton(), row->blueTeamButton()}) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            // Works out where the style centres the caption, since a button does not offer that
            // position itself.
            const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            QRect text(0, 0, button->fontMetrics().horizontalAdvance(button->text()), contents.height());
            text.moveCenter(contents.center());
            // Moves the rectangle from the button's coordinates to those of its parent, in which
            // the arrow's geometry is given. With a button at x 100, contents 120 wide and a
            // caption of 60, the text starts at 30 in the button and at 130 here.
            text.translate(button->pos());
            const QLabel *arrow = button == row->redTeamButton() ? row->redDropIcon() : row->blueDropIcon();
            QVERIFY2(!text.intersects(arrow->geometry()),
                     qPrintable(QStringLiteral("%1: text %2..%3, arrow %4..%5")
                                    .arg(button->objectName()).arg(text.left()).arg(text.right())
                                    .arg(arrow->geometry().left()).arg(arrow->geometry().right())));
        }
        QLabel *badge = object->teamLabel();
        QCOMPARE(badge->objectName(), QStringLiteral("PKRedTeamLabel"));
        // The badge stands to the left of the panel with a gap of 10: a panel at x 500 and a badge
        // 80 wide put it at 410.
        QCOMPARE(badge->pos(), QPoint(panel->x() - badge->width() - 10, panel->y()));
        finishAnimations(panel);
        saveShot(window, QStringLiteral("student-panel.png"));

        // The badge follows the panel up.
        panel->toggleIn();
        finishAnimations(panel);
        QTRY_COMPARE(panel->toggleButton()->objectName(), QStringLiteral("PKMainWidgetToggleOutButton"));
        // Moved up by the height of the row, the panel loses exactly that much above the canvas
        // edge; what lies below, such as the toggle button, remains in reach.
        QCOMPARE(panel->y(), -row->height());
        QCOMPARE(badge->y(), panel->y());

        // For a student the contest ends with the meta key alone; the package key is still there
        // at this point.
        QCOMPARE(teacher.kvDelete(RoomKey::kPKMetaKey), 0);
        QTRY_VERIFY(!canvas->GetPKObject());
        auto *result = canvas->findChild<PKResultWidget *>();
        QVERIFY(result);
        // The meta is gone by now, so the winner must come from the scores the client had kept, 2
        // against 1.
        QCOMPARE(result->picture()->objectName(), QStringLiteral("PKResultRedTeamVictory"));
        QCOMPARE(result->redScoreLabel()->text(), QStringLiteral("2"));
        QCOMPARE(result->redScoreLabel()->pos(), QPoint(180, 162));
        QCOMPARE(result->blueScoreLabel()->text(), QStringLiteral("1"));
        QCOMPARE(result->blueScoreLabel()->pos(), QPoint(252, 162));
        for (quint32 uid : {301u, 302u})
            QCOMPARE(PUserManager::getInstance()->getUser(uid)->getPKTeam(), -1);
        // The team map is kept apart from the users and has to be cleared as well, or a later
        // lookup would still find the old team.
        QCOMPARE(PKTeamMap::instance().teamOf(301), -1);
        saveShot(window, QStringLiteral("result-panel.png"));
        // Only the teacher's client reports to the service; a student's must not send a second
        // report.
        QVERIFY(m_service.requests("/course/tool/pk").isEmpty());
    }

    void groupCourseLocksTheTables()
    {
        ClassroomWindow *window = openAs(6, true);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        // No package is set here: the meta alone is enough to open the panel, with empty teams.
        QCOMPARE(puppet(kTeacher)->kvSet(RoomKey::kPKMetaKey, metaJson(0, 0)), 0);
        QTRY_VERIFY(canvas->GetPKObject());
        PKProgressWidget *row = canvas->GetPKObject()->mainWidget()->progress();
        QVERIFY(!row->redTeamButton()->isEnabled());
        QVERIFY(!row->blueTeamButton()->isEnabled());
        // isHidden() asks whether the icon itself was hidden. A check for "not visible" would also
        // pass if merely a parent were hidden.
        QVERIFY(row->redDropIcon()->isHidden());
    }

    // Only staff write the contest: a student's meta, package and forged like change nothing.
    void studentTrafficRefused()
    {
        ClassroomWindow *window = openAs(9);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        canvas->StartPK();
        QVERIFY(canvas->GetPKObject());
        RoomPuppet &forger = *puppet(kFirstStudent);
        RoomPuppet &other = *puppet(kFirstStudent + 1);
        // Waits for the real package before the records are cleared. Arriving later, it would look
        // like a forged one in the checks below.
        QTRY_VERIFY(lastSet(other, RoomKey::pkPackageKey(0)));
        other.clear();
        // The return values of these calls are not compared: what counts is that nobody else sees
        // the values.
        forger.kvSet(RoomKey::kPKMetaKey, metaJson(50, 0));
        forger.kvSet(RoomKey::pkPackageKey(0), record(kFirstStudent, 0, 50));
        forger.kvSet(RoomKey::pkPackageKey(1), record(kFirstStudent, 0, 50));
        PraiseCmd praise;
        // The like names the forger as the one praised; accepted, it would raise that student's
        // count and the team's score.
        praise.uid = qint32(kFirstStudent);
        forger.sendCtrl(0, 0, ConvertSyncCmdToJson(&praise));
        // A marker after the forgeries: once it is through, they would have been too.
        QCOMPARE(puppet(kObserver)->sendCtrl(0, 0, QByteArray("marker")), 0);
        QVERIFY(other.waitFor(QStringLiteral("on_ctrl_message"), [](const RoomRecord &r) { return r.data == "marker"; }));
        // The marker proves arrival at the other puppet only. This hands the local client its own
        // waiting callbacks, and processEvents then runs what they queued, so the local checks
        // come after any effect the forgeries could have had.
        zedur::drain_callbacks(frame());
        QCoreApplication::processEvents();
        QVERIFY(!lastSet(other, RoomKey::kPKMetaKey));
        QVERIFY(!lastSet(other, RoomKey::pkPackageKey(0)));
        QVERIFY(!lastSet(other, RoomKey::pkPackageKey(1)));
        QCOMPARE(PUserManager::getInstance()->getUser(kFirstStudent)->getPraiseCount(), 0);
        QCOMPARE(canvas->GetPKObject()->handler()->groupPraiseCount(0), 0);
        QCOMPARE(canvas->GetPKObject()->handler()->groupPraiseCount(1), 0);
        // The real package is number 0. A forged number 1 that got in would make this 2.
        QCOMPARE(canvas->GetPKObject()->handler()->packages().size(), 1);
    }

    // The panel and the tab bar trade places while the contest runs; a teacher who comes back
    // to a running contest ends it with no start time.
    void stackingAndRejoin()
    {
        // The contest an assistant keeps running in the room: the teacher's join finds it and
        // builds the teacher's object.
        RoomPuppet *assistant = m_room.addPuppet(kTeacher + 1, 12, QStringLiteral("assistant"));
        QVERIFY(assistant);
        QCOMPARE(assistant->kvSet(RoomKey::pkPackageKey(0), record(kFirstStudent, 0, 2) + record(kFirstStudent + 1, 1, 0)),
                 0);
        QCOMPARE(assistant->kvSet(RoomKey::kPKMetaKey, metaJson(2, 0)), 0);
        // The writes have to be through before the teacher joins, and no on_error may follow:
        // unlike a student's, an assistant's contest keys are accepted.
        QVERIFY(assistant->settle());
        QVERIFY(assistant->records(QStringLiteral("on_error")).isEmpty());
        ClassroomWindow *window = openAs(9);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        QVERIFY(canvas->Tabbar());
        // Not polled: openAs comes back after the sync, and the contest must have been picked up
        // by then.
        QVERIFY(canvas->GetPKObject());
        PKMainWidget *panel = canvas->GetPKObject()->mainWidget();
        QVERIFY(qobject_cast<PKTeacherObject *>(canvas->GetPKObject()));
        QVERIFY(canvas->IsPKButtonOn());
        // Qt keeps sibling widgets in drawing order, the topmost last, so a higher index means
        // further up. Both widgets have to be direct children of the canvas, since indexOf gives
        // -1 for others.
        const auto above = [canvas](QWidget *a, QWidget *b) {
            return canvas->children().indexOf(a) > canvas->children().indexOf(b);
        };
        QVERIFY(above(panel, canvas->Tabbar()));
        // The panel slides in: the tab bar comes over it.
        QVERIFY(click(panel->toggleButton()));
        finishAnimations(panel);
        QVERIFY(above(canvas->Tabbar(), panel));
        // A press on the panel or on the tab bar brings that one up.
        QTest::mousePress(panel->progress(), Qt::LeftButton);
        QTest::mouseRelease(panel->progress(), Qt::LeftButton);
        QVERIFY(above(panel, canvas->Tabbar()));
        // Pressed but not released, so the tab bar comes up without the add button being clicked.
        QTest::mousePress(canvas->Tabbar()->addButton(), Qt::LeftButton);
        QVERIFY(above(canvas->Tabbar(), panel));
        // Sliding out puts the panel over the tab bar again.
        QVERIFY(click(panel->toggleButton()));
        finishAnimations(panel);
        QVERIFY(above(panel, canvas->Tabbar()));

        canvas->Toolbar()->pkButton()->click();
        QVERIFY(!canvas->GetPKObject());
        QTRY_COMPARE(m_service.requests("/course/tool/pk").size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(m_service.requests("/course/tool/pk").first().body).object();
        // The start happened in another client and is unknown here, which is sent as -1.
        QCOMPARE(body.value("start_time").toInt(), -1);
        const QJsonArray groups = body.value("group_list").toArray();
        // Red leads by 2 to 0, so it gets 1 for the win and blue gets 2 for the defeat.
        QCOMPARE(groups.at(0).toObject().value("pk_result").toInt(), 1);
        QCOMPARE(groups.at(1).toObject().value("pk_result").toInt(), 2);
        QVERIFY(canvas->findChild<PKResultWidget *>());
    }

    // A member who leaves is hidden and comes back with its name; cells and tool tips.
    void memberTables()
    {
        PKGroupTableView table;
        // No classroom is opened: the table listens to the room wrapper's signals, and the test
        // emits these itself.
        table.setUsers({PKUserInfo{7, 0, 1}, PKUserInfo{8, 0, 4}, PKUserInfo{9, 0, 1}});
        QCOMPARE(table.model()->rowCount(), 0); // nobody is in the room yet
        ZoneFrameWrapper *room = ZoneFrameWrapper::instance();
        for (quint32 uid : {7u, 8u, 9u})
            emit room->signal_on_remote_user_add(user(uid, 6, QStringLiteral("n%1").arg(uid)));
        // Sorted by likes, the highest first: 8 has 4. Members 7 and 9 both have 1, and 7 stays
        // ahead. The three leading blanks are in the cell text, not in the tool tip.
        QCOMPARE(visibleNames(&table), (QStringList{"   n8", "   n7", "   n9"}));
        QCOMPARE(table.model()->index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("n8"));
        QCOMPARE(table.model()->index(0, 1).data().toInt(), 4);
        QCOMPARE(table.model()->index(0, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignHCenter));
        // The name is empty here, so the member must be matched by uid.
        emit room->signal_on_del_user(user(7, 6, QString()));
        QCOMPARE(visibleNames(&table), (QStringList{"   n8", "   n9"}));
        emit room->signal_on_remote_user_add(user(7, 6, QStringLiteral("renamed")));
        // The name first seen is kept, although the member returned with another one. The count of
        // 1 is kept too, which puts the member back between 8 and 9.
        QCOMPARE(visibleNames(&table), (QStringList{"   n8", "   n7", "   n9"}));
        // Watches the model beneath the sorting, so a change is seen there whether or not the row
        // is visible. An unknown uid must change no row and add none.
        QSignalSpy changed(table.groupModel(), &QAbstractItemModel::dataChanged);
        table.updateUser(PKUserInfo{4242, 0, 9});
        QCOMPARE(changed.count(), 0);
        table.updateUser(PKUserInfo{9, 0, 6});
        // The new count moves the row at once: 6, 4, 1.
        QCOMPARE(visibleNames(&table), (QStringList{"   n9", "   n8", "   n7"}));
        table.setUsers({});
        QCOMPARE(table.model()->rowCount(), 0);
    }
};

// The full application is needed here, not the variant without a GUI, because the tests create
// widgets and set a style sheet.
QTEST_MAIN(TestPKContest)
#include "tst_pkcontest.moc"
