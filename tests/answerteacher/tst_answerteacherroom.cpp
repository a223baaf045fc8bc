// The teacher's and the assistant's answer card between the local program and puppets of the room
// stand-in, with the card kept by the test service: set-up, start, the students' commits, end,
// restart, a rejoin, and the assistant that only watches.
#include "answercardteacher.h"
#include "answernavwidget.h"
#include "answerstatisticschartview.h"
#include "answeroptionbtn.h"
#include "answeroptionsettingwidget.h"
#include "answersettingwidget.h"
#include "answerstatisticscontentwidget.h"
#include "answerstatisticssummary.h"
#include "answerstatisticstableview.h"
#include "answerstatisticswidget.h"
#include "canvasview.h"
#include "cardservice.h"
#include "classroomfixture.h"
#include "classroomwindow.h"
#include "coursewarebasewidget.h"
#include "custommsgbox.h"
#include "finishdata.h"
#include "klocale.h"
#include "paccountsessionprovider.h"
#include "pcoursemanager.h"
#include "ploginmanager.h"
#include "puiconbutton.h"
#include "pudialogtitlebar.h"
#include "pusermanager.h"
#include "putitlebuttonwidget.h"
#include "roompuppet.h"
#include "serverconfig.h"
#include "synctypeconvert.h"
#include "temphome.h"
#include "testcertificates.h"
#include "testservice.h"
#include "toastwidget.h"
#include "wyxlog.h"
#include "zoneframefeed.h"
#include "zoneframewrapper.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtCharts/QBarSet>
#include <QtCharts/QStackedBarSeries>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace KX;
using namespace classroomfixture;

namespace {
// Runs the answer card through live room sessions and checks it from both ends. Each test gets its
// own room number, a new card service and two student puppets; it then opens the class window,
// takes the card object from the canvas and drives it with button clicks, puppet messages or card
// data set directly on the service. Results are read from the widgets, from the messages the
// puppets recorded and from the requests the service logged. The service has to hold a card or an
// answer before the message announcing it goes out, so that a program asking in response finds it.
const quint32 kLocal = 100;
const quint32 kTeacher = 200;
const quint32 kStudent = 300;
const quint32 kSecond = 301;
// Raised before use in init, so the first test runs in room 8701 and each later one in the next
// number, apart from whatever an earlier room still holds.
quint32 s_room = 8700;
const char kCourse[] = "c-card-teacher";

// Builds what a puppet sends, with the conversion that cardSeen reverses. The states as the tests
// use them: 0 starts a card with options and right answers, 1 says a student has committed, 2 ends
// it with the right answers, 3 closes it.
QByteArray cardCmd(int state, const QVector<QString> &options = {}, const QVector<QString> &results = {})
{
    AnswerCardSyncCmd cmd;
    cmd.state = state;
    cmd.options = options;
    cmd.results = results;
    return ConvertSyncCmdToJson(&cmd);
}

// Clicks add up over calls: A and then C on one page gives the answer AC. A letter the page lacks
// is passed over silently and shows up only in a later comparison.
void clickLetter(AnswerOptionSettingWidget *page, const QString &letter)
{
    for (AnswerOptionBtn *btn : page->buttons()) {
        if (btn->letter() == letter)
            btn->click();
    }
}

// Adds up one bar set over its whole axis, so a check on the number of answers does not depend on
// which bar holds them.
qreal sum(QtCharts::QBarSet *set)
{
    qreal s = 0;
    for (int i = 0; i < set->count(); ++i)
        s += set->at(i);
    return s;
}
} // namespace

class TestAnswerTeacherRoom : public QObject
{
    Q_OBJECT
private:
    MultiSdk::IZoneFrame *frame() const { return ZoneFrameWrapper::instance()->GetZoneFrame(); }

    void settle() { m_room.settle(); }

    bool knows(quint32 uid)
    {
        // The lookup needs somewhere to write, but only its success matters here.
        MultiSdk::UserInfo info;
        return ZoneFrameWrapper::instance()->GetUserInfo(uid, &info);
    }

    // The launcher opens the class as identity; back once synced with the others known.
    ClassroomWindow *openAs(int identity, const QList<quint32> &others)
    {
        ClassroomWindow *window = m_room.launchLive(identity);
        if (!window || !window->GetCanvasView())
            return nullptr;
        // Both conditions must hold in the same poll. Null comes back if that takes longer than 10
        // seconds, so callers verify the window before using it.
        if (!QTest::qWaitFor([&] {
                return window->GetCanvasView()->IsSynced()
                       && std::all_of(others.begin(), others.end(), [&](quint32 uid) { return knows(uid); });
            }, 10000))
            return nullptr;
        return window;
    }

    // The cast yields null for a missing card and for one of another class, so either keeps the
    // wait going. The result of the wait can be dropped because the pointer tells the same: null
    // after 10 seconds without a match.
    AnswerCardTeacher *controller(ClassroomWindow *window)
    {
        AnswerCardTeacher *card = nullptr;
        (void)QTest::qWaitFor([&] {
            card = qobject_cast<AnswerCardTeacher *>(window->GetCanvasView()->GetAnswerCard());
            return card != nullptr;
        }, 10000);
        return card;
    }

    // The card messages of the local program that reached a puppet, in order.
    QList<std::shared_ptr<AnswerCardSyncCmd>> cardSeen(RoomPuppet &puppet)
    {
        QList<std::shared_ptr<AnswerCardSyncCmd>> out;
        for (const RoomRecord &r : puppet.records(QStringLiteral("on_ctrl_message"))) {
            // The first argument is compared with the local user's id, which leaves out control
            // messages that the other puppets sent.
            if (r.args.value(0) != kLocal)
                continue;
            // Control messages carry other sync commands too; the cast gives null for those and
            // they are skipped.
            if (auto cmd = std::dynamic_pointer_cast<AnswerCardSyncCmd>(ConvertJsonToSyncCmd(r.data)))
                out.append(cmd);
        }
        return out;
    }

    // Gives the whole history, not just the news since the last call, so expected lists grow from
    // {0, 2} to {0, 2, 3}, and a message sent twice breaks the comparison.
    QList<int> statesSeen(RoomPuppet &puppet)
    {
        QList<int> states;
        for (const auto &cmd : cardSeen(puppet))
            states << cmd->state;
        return states;
    }

    // Another student's program in the room, played by this process: signed in as that student,
    // it commits through the course manager's own card request.
    bool commit(quint32 uid, int sequence, const QString &letters)
    {
        PLoginManager *login = PLoginManager::getInstance();
        // The login data is one object for the whole process, so the local user's copy is kept
        // here and put back before returning.
        const PLoginManager::LoginInfo local = login->getInfo();
        PLoginManager::LoginInfo student = local;
        student.uid = int(uid);
        login->setInfo(student);
        bool stored = false;
        bool done = false;
        QUuid id;
        // Connected before the request is made, so that its answer cannot be missed.
        const QMetaObject::Connection answered = connect(
            PCourseManager::getInstance(), &PWyxBaseRequest::sigRequestFinished, this, [&](WYXHttp::FinishData data) {
                // Other requests finish through the same signal. The id stays null until the
                // request call returns, and after that only the matching answer counts.
                if (!id.isNull() && data.uuid == id) {
                    stored = data.success;
                    done = true;
                }
            });
        id = PCourseManager::getInstance()->requestCardCommit(QString::fromLatin1(kCourse), sequence, letters);
        const bool finished = QTest::qWaitFor([&] { return done; }, 10000);
        // The lambda refers to locals of this call, so it must be disconnected before they go out
        // of scope, also after a timeout.
        disconnect(answered);
        login->setInfo(local);
        // False covers both an answer that never came and one that reported failure.
        return finished && stored;
    }

    int destroyRequests() { return m_service.requests("/course/tool/destroy").size(); }

    Classroom m_room;
    // Bound from m_room, so it has to stay declared after it: members are initialised in
    // declaration order.
    TestService &m_service = m_room.service();
    std::unique_ptr<CardService> m_cards;
    // Set only by the assistant's test; in the others the local program itself plays the teacher.
    RoomPuppet *m_teacher = nullptr;
    RoomPuppet *m_student = nullptr;
    RoomPuppet *m_second = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY(m_room.start());
        m_room.course.id = QString::fromLatin1(kCourse);
        m_room.course.name = QStringLiteral("Card");
        m_room.course.hostUid = int(kTeacher);
        m_room.course.config = QJsonObject{{"stage_count", 6}};
        m_room.course.groupId = 0;
        m_room.course.groupName = QString();
        // Qt needs the type registered to carry it as an argument of a queued signal.
        qRegisterMetaType<WYXHttp::FinishData>();
    }

    void init()
    {
        m_room.begin(kLocal);
        m_cards = std::make_unique<CardService>(m_service);
        // The new number has to be in the course data before the puppets are added and the window
        // is launched.
        m_room.course.room = ++s_room;
        m_student = m_room.addPuppet(kStudent, 6, QStringLiteral("student one"));
        m_second = m_room.addPuppet(kSecond, 6, QStringLiteral("student two"));
        // A failed check in init makes Qt Test skip the test function, so the tests can use both
        // pointers unchecked.
        QVERIFY(m_student && m_second);
    }

    void cleanup()
    {
        // The room ends first, so the card service is still there while the room shuts down.
        m_room.end();
        m_teacher = m_student = m_second = nullptr;
        m_cards.reset();
    }

    void teacherRunsACard()
    {
        ClassroomWindow *window = openAs(9, {kStudent, kSecond});
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        AnswerCardTeacher *card = controller(window);
        QVERIFY(card);
        QVERIFY(!card->statisticsPage());

        QVERIFY(clickBoxItem(canvas->Toolbar(), 100, QStringLiteral("AnswerCard")));
        AnswerSettingWidget *setting = card->settingPage();
        QVERIFY(setting);
        QCOMPARE(setting->parentWidget(), canvas);
        // The page opens with one topic; two additions make three, with indexes 0 to 2.
        setting->addButton()->click();
        setting->addButton()->click();
        clickLetter(setting->topicPage(0), "B");
        clickLetter(setting->topicPage(1), "A");
        clickLetter(setting->topicPage(1), "C");
        // No real pointer hovers here, so the enter event is sent by hand to the last option
        // before the remove button is clicked. The third topic thereby goes from ABCD to ABC, as
        // the expected options below show.
        enter(setting->topicPage(2)->buttons().last());
        setting->topicPage(2)->removeButton()->click();
        clickLetter(setting->topicPage(2), "C");
        // By now each of the three topics has at least one right letter chosen.
        QVERIFY(setting->startButton()->isEnabled());
        setting->startButton()->click();

        const QVector<QString> options{"ABCD", "ABCD", "ABC"};
        const QVector<QString> results{"B", "AC", "C"};
        for (RoomPuppet *p : {m_student, m_second}) {
            QTRY_VERIFY_WITH_TIMEOUT(!cardSeen(*p).isEmpty(), 10000);
            // Taking the first message also proves that nothing about the card went out ahead of
            // the start.
            const auto start = cardSeen(*p).first();
            QCOMPARE(start->state, 0);
            QCOMPARE(start->options, options);
            QCOMPARE(start->results, results);
        }
        QCOMPARE(m_cards->status(), 1);
        QCOMPARE(m_cards->options(), QStringList(options.toList()));
        QTRY_VERIFY_WITH_TIMEOUT(card->statisticsPage(), 10000);
        QVERIFY(!card->settingPage());
        AnswerStatisticsWidget *page = card->statisticsPage();
        QCOMPARE(page->pages()->count(), 3);
        AnswerStatisticsSummary *first = page->topicPage(0)->summary();
        QCOMPARE(first->answered(), 0);
        QVERIFY(page->clockTimer()->isActive());

        // The first student answers everything, one topic after another, and says so each time.
        const QStringList answersOne{"B", "AC", "A"};
        for (int i = 0; i < 3; ++i) {
            // The service numbers topics from 1 while the pages count from 0: the answer B at
            // index 0 is committed as sequence 1 and appears on topicPage(0).
            QVERIFY(commit(kStudent, i + 1, answersOne.at(i)));
            QVERIFY(m_student->sendCtrl(0, 0, cardCmd(1)) != -1);
        }
        QTRY_COMPARE_WITH_TIMEOUT(first->answered(), 1, 10000);
        QCOMPARE(first->total(), 1);
        QCOMPARE(first->correct(), 1);
        // The second student answers topic 1 only: listed, not yet counted as answered.
        QVERIFY(commit(kSecond, 1, "D"));
        QVERIFY(m_second->sendCtrl(0, 0, cardCmd(1)) != -1);
        // The total rises to 2 with the first commit, while the answered count stays at 1 until
        // this student has committed topics 2 and 3 as well.
        QTRY_COMPARE_WITH_TIMEOUT(first->total(), 2, 10000);
        QCOMPARE(first->answered(), 1);
        QVERIFY(commit(kSecond, 2, "AC"));
        QVERIFY(commit(kSecond, 3, "C"));
        QVERIFY(m_second->sendCtrl(0, 0, cardCmd(1)) != -1);
        QTRY_COMPARE_WITH_TIMEOUT(first->answered(), 2, 10000);
        // Still 1, because the second student's D does not match the right answer B.
        QCOMPARE(first->correct(), 1);
        auto *series = qobject_cast<QtCharts::QStackedBarSeries *>(first->chartView()->chart()->series().value(0));
        QVERIFY(series);
        QCOMPARE(sum(series->barSets().at(1)), 1.0); // B, right
        QCOMPARE(sum(series->barSets().at(0)), 1.0); // D, wrong
        // One right answer out of two.
        QCOMPARE(first->findChild<QLabel *>("AnswerStatisticsSummary_correctRate")->text(), QStringLiteral("50%"));

        // End: tool type 3 and state 2 with the card's results.
        page->endButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(page->restartButton()->isVisible(), 10000);
        QCOMPARE(m_cards->destroyedTools(), QList<int>{3});
        for (RoomPuppet *p : {m_student, m_second}) {
            // The students' own state 1 messages are absent because cardSeen keeps only what the
            // local user sent.
            QTRY_COMPARE_WITH_TIMEOUT(statesSeen(*p), (QList<int>{0, 2}), 10000);
            QCOMPARE(cardSeen(*p).last()->results, results);
        }

        // Restart: one close request, one state 3, then a fresh set-up page.
        QPointer<AnswerStatisticsWidget> old = page;
        page->restartButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(card->settingPage(), 10000);
        // A null QPointer shows that the page was destroyed and not merely hidden; the raw page
        // pointer must not be used from here on.
        QTRY_VERIFY_WITH_TIMEOUT(old.isNull(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(statesSeen(*m_student), (QList<int>{0, 2, 3}), 10000);
        AnswerSettingWidget *fresh = card->settingPage();
        QCOMPARE(fresh->pages()->count(), 1);
        QVERIFY(!card->statisticsPage());
        // A second close would go out before what the teacher does next: the next card, started
        // from the fresh page, reaches both students after the one close.
        clickLetter(fresh->topicPage(0), "A");
        fresh->startButton()->click();
        for (RoomPuppet *p : {m_student, m_second})
            QTRY_COMPARE_WITH_TIMEOUT(statesSeen(*p), (QList<int>{0, 2, 3, 0}), 10000);
        // Ending the card added type 3 and restarting added type 4; starting the next card added
        // nothing.
        QCOMPARE(m_cards->destroyedTools(), (QList<int>{3, 4}));
    }

    // A rejoin closes nothing on the server and shows the running card again.
    // The card started, its info request refused: the teacher is told and may ask again, and the
    // statistics page comes with the answer.
    void failedInfoAfterStartOffersAReload()
    {
        ClassroomWindow *window = openAs(9, {kStudent, kSecond});
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        AnswerCardTeacher *card = controller(window);
        QVERIFY(card);
        QVERIFY(clickBoxItem(canvas->Toolbar(), 100, QStringLiteral("AnswerCard")));
        AnswerSettingWidget *setting = card->settingPage();
        QVERIFY(setting);
        clickLetter(setting->topicPage(0), "B");
        // Replaces the handler for this one path, so the start itself still succeeds and only the
        // query after it is refused.
        m_service.setHandler("/course/tool/card/info", [](const TestService::Request &) {
            return refused(500, QStringLiteral("demo failure"));
        });
        setting->startButton()->click();
        const QString failed = Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_LOAD_FAILED"));
        CustomMsgBox *box = nullptr;
        // Searches by text, since the window may own other message boxes.
        const auto failureBox = [&] {
            for (CustomMsgBox *b : window->findChildren<CustomMsgBox *>()) {
                if (b->text() == failed)
                    return b;
            }
            // The cast gives both returns the same type, which a lambda with a deduced return type
            // requires.
            return static_cast<CustomMsgBox *>(nullptr);
        };
        QTRY_VERIFY_WITH_TIMEOUT((box = failureBox()) != nullptr, 10000);
        QCOMPARE(box->okButton()->text(), Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_RELOAD")));
        QVERIFY(!card->statisticsPage());
        // The refused query did not undo the start: the card is still running on the service.
        QCOMPARE(m_cards->status(), 1);

        // The working handlers must be back before the click, or the repeated query would be
        // refused as well.
        m_cards->install();
        box->okButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(card->statisticsPage(), 10000);
        QCOMPARE(card->statisticsPage()->pages()->count(), 1);
        // Asked once: a second failure would offer again, this one is answered.
        QVERIFY(!failureBox() || !failureBox()->isVisible());
    }

    void teacherRejoins()
    {
        // The card is already running before the window opens, so the statistics page has to come
        // from the service's data without any start click.
        m_cards->setCard(1, {"ABCD", "AB"}, {"A", "B"});
        m_cards->setAnswers(kStudent, {"A", "B"});
        ClassroomWindow *window = openAs(9, {kStudent, kSecond});
        QVERIFY(window);
        AnswerCardTeacher *card = controller(window);
        QVERIFY(card);
        QTRY_VERIFY_WITH_TIMEOUT(card->statisticsPage(), 10000);
        QCOMPARE(card->cardResults(), (QVector<QString>{"A", "B"}));
        QPointer<AnswerCardTeacher> old = card;
        QPointer<AnswerStatisticsWidget> oldPage = card->statisticsPage();

        QVERIFY(m_room.dropLocalConnection());
        // Waiting for the old card to go first keeps controller() from handing back the object of
        // the dropped session.
        QTRY_VERIFY_WITH_TIMEOUT(old.isNull(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(oldPage.isNull(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(window->GetCanvasView()->GetAnswerCard(), 15000);
        AnswerCardTeacher *again = controller(window);
        QVERIFY(again);
        QTRY_VERIFY_WITH_TIMEOUT(again->statisticsPage(), 10000);
        // The answer stored before the drop is counted again, so the figures come from the service
        // and not from the lost page.
        QCOMPARE(again->statisticsPage()->topicPage(0)->summary()->answered(), 1);
        // Gives a stray request or message time to arrive before the checks that there was none.
        settle();
        QCOMPARE(destroyRequests(), 0);
        QCOMPARE(m_cards->status(), 1);
        QVERIFY(statesSeen(*m_student).isEmpty());

        // A participant leaving makes the teacher ask for the card again.
        const int before = m_service.requests("/course/tool/card/info").size();
        // The count is taken beforehand and compared with "greater than", as opening and rejoining
        // have already made such requests.
        QVERIFY(m_second->leave() == 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_service.requests("/course/tool/card/info").size() > before, 10000);
    }

    void assistantWatches()
    {
        // Has to join before openAs, which waits until the teacher's id is known.
        m_teacher = m_room.addPuppet(kTeacher, 9, QStringLiteral("teacher"));
        QVERIFY(m_teacher);
        ClassroomWindow *window = openAs(12, {kTeacher, kStudent, kSecond});
        QVERIFY(window);
        AnswerCardTeacher *card = controller(window);
        QVERIFY(qobject_cast<AnswerCardAdmin *>(card));
        // The gadget box offers an assistant no card of its own.
        BoxView *gadgets = openBox(window->GetCanvasView()->Toolbar(), 100);
        QVERIFY(gadgets);
        QQuickItem *item = boxItem(gadgets->rootObject(), QStringLiteral("AnswerCard"));
        // The item must exist and be hidden; a missing item fails the check too.
        QVERIFY(item && !item->isVisible());
        QVERIFY(!card->settingPage());

        // The teacher starts a card: the assistant asks the service and shows the statistics.
        m_cards->setCard(1, {"ABCD"}, {"A"});
        m_cards->setAnswers(kStudent, {"A"});
        QVERIFY(m_teacher->sendCtrl(0, 0, cardCmd(0, {"ABCD"}, {"A"})) != -1);
        QTRY_VERIFY_WITH_TIMEOUT(card->statisticsPage(), 10000);
        AnswerStatisticsWidget *page = card->statisticsPage();
        QVERIFY(page->isVisible());
        QVERIFY(!page->endButton()->isVisible());
        QVERIFY(!page->restartButton()->isVisible());
        // isHidden asks whether the button itself was hidden, whatever the state of its parents.
        QVERIFY(page->titleBar()->buttons()->closeButton()->isHidden());
        QVERIFY(page->clockTimer()->isActive());

        // Stage speak is not the assistant's.
        AnswerStatisticsContentWidget *topic = page->topicPage(0);
        topic->summary()->detailButton()->click();
        AnswerStatisticsTableView *table = topic->detailTable();
        QTRY_VERIFY_WITH_TIMEOUT(table->isVisible(), 10000);
        // Two rows although one student answered: the table lists the other one as well.
        QTRY_COMPARE_WITH_TIMEOUT(table->model()->rowCount(), 2, 10000);
        // Item views take mouse events on their viewport, so the click goes there, to the centre
        // of the third column in the first row.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 2)).center());
        const QList<ToastWidget *> toasts = table->parentWidget()->findChildren<ToastWidget *>();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first()->text(), QStringLiteral("会控不可操作上台发言"));

        m_cards->setCard(2, {"ABCD"}, {"A"});
        QVERIFY(m_teacher->sendCtrl(0, 0, cardCmd(2, {}, {"A"})) != -1);
        // Ending stops the clock but leaves the page open; it goes away with state 3 below.
        QTRY_VERIFY_WITH_TIMEOUT(!page->clockTimer()->isActive(), 10000);

        QPointer<AnswerStatisticsWidget> watched = page;
        QVERIFY(m_teacher->sendCtrl(0, 0, cardCmd(3)) != -1);
        QTRY_VERIFY_WITH_TIMEOUT(watched.isNull(), 10000);
        QVERIFY(!card->statisticsPage());
        // The teacher's next word came through after the close: had the close asked anything, it
        // would have been asked by now.
        QVERIFY(m_room.passedThrough(m_teacher));
        settle();
        QCOMPARE(destroyRequests(), 0);
        // Watching a card from start to close must never make the assistant prepare one.
        QVERIFY(m_service.requests("/course/tool/card/prepare").isEmpty());
    }

private:
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
    static void enter(QWidget *w)
    {
        QEvent e(QEvent::Enter);
        QCoreApplication::sendEvent(w, &e);
    }
};

// Supplies a main with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestAnswerTeacherRoom)
#include "tst_answerteacherroom.moc"
