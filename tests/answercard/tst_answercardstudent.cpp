// The student's answer card with two participants: the local program as a student and a teacher
// puppet of the room stand-in, against the card service on the local test service. Opening by
// the teacher's start, commits topic by topic, the waiting page, the marks, the close; a refused
// commit sent again; a late join; what a student puppet and an observer cannot do. Screenshots go
// to TAVRIN_SCREENSHOT_DIR.
#include "guispy.h"
#include "answeranimationstacked.h"
#include "answercardstudent.h"
#include "answerchoicewidget.h"
#include "answernavchoicewidget.h"
#include "answeroptionbtn.h"
#include "answeroptionchoicewidget.h"
#include "answerresultwidget.h"
#include "canvasview.h"
#include "cardservice.h"
#include "classroomfixture.h"
#include "classroomwindow.h"
#include "classroomwndtitlebar.h"
#include "klocale.h"
#include "paccountsessionprovider.h"
#include "pcoursemanager.h"
#include "ploginmanager.h"
#include "pusermanager.h"
#include "roompuppet.h"
#include "serverconfig.h"
#include "synctypeconvert.h"
#include "temphome.h"
#include "testservice.h"
#include "toastwidget.h"
#include "wyxlog.h"
#include "zoneframefeed.h"
#include "zoneframewrapper.h"

#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace KX;
using namespace classroomfixture;

namespace {
const quint32 kLocal = 100;
const quint32 kTeacher = 200;
const quint32 kOther = 300;
quint32 s_room = 9400;
const char kCourse[] = "c-card";

QString tr8(const char *text) { return QString::fromUtf8(text); }

QByteArray cardJson(int state, const QVector<QString> &options = {}, const QVector<QString> &results = {})
{
    AnswerCardSyncCmd cmd;
    cmd.state = state;
    cmd.options = options;
    cmd.results = results;
    return ConvertSyncCmdToJson(&cmd);
}

// The card states the puppet received from the local user.
QList<int> statesFrom(const RoomPuppet &puppet, quint32 sender)
{
    QList<int> states;
    for (const RoomRecord &r : puppet.records(QStringLiteral("on_ctrl_message"))) {
        if (quint32(r.args.value(0)) != sender)
            continue;
        const auto cmd = std::dynamic_pointer_cast<AnswerCardSyncCmd>(ConvertJsonToSyncCmd(r.data));
        if (cmd)
            states << cmd->state;
    }
    return states;
}

void check(AnswerOptionChoiceWidget *page, const QString &letters)
{
    for (AnswerOptionBtn *btn : page->buttons()) {
        if (letters.contains(btn->letter()) != btn->isChecked())
            btn->click();
    }
}
} // namespace

class TestAnswerCardStudent : public QObject
{
    Q_OBJECT
private:
    MultiSdk::IZoneFrame *frame() const { return ZoneFrameWrapper::instance()->GetZoneFrame(); }

    void settle() { m_room.settle(); }

    bool knows(quint32 uid)
    {
        MultiSdk::UserInfo info;
        return ZoneFrameWrapper::instance()->GetUserInfo(uid, &info);
    }

    // The puppets join, then the launcher opens the class as the identity, back once synced.
    ClassroomWindow *openAs(int identity)
    {
        m_teacher = m_room.addPuppet(kTeacher, 9, QStringLiteral("teacher"));
        m_other = m_room.addPuppet(kOther, 6, QStringLiteral("other"));
        if (!m_teacher || !m_other) {
            qWarning() << "puppet did not join";
            return nullptr;
        }
        ClassroomWindow *window = m_room.openLive(identity);
        if (!window)
            return nullptr;
        window->resize(1280, 760);
        return window;
    }

    // The local student's controller, once the card status after the join made it.
    AnswerCardStudent *openStudent()
    {
        ClassroomWindow *window = openAs(6);
        if (!window)
            return nullptr;
        CanvasView *canvas = window->GetCanvasView();
        if (!QTest::qWaitFor([&] { return canvas->GetAnswerCard() != nullptr; }, 10000))
            return nullptr;
        return qobject_cast<AnswerCardStudent *>(canvas->GetAnswerCard());
    }

    QList<CardService::Commit> storedCommits() const
    {
        QList<CardService::Commit> list;
        for (const CardService::Commit &c : m_card.commits()) {
            if (c.stored)
                list << c;
        }
        return list;
    }

    void saveShot(QWidget *page, const QString &name)
    {
        const QString dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page));
        QTest::qWait(50);
        QVERIFY(page->grab().save(dir + QLatin1Char('/') + name));
    }

    Classroom m_room;
    TestService &m_service = m_room.service();
    CardService m_card{m_service};
    RoomPuppet *m_teacher = nullptr;
    RoomPuppet *m_other = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY(m_room.start());
        m_room.course.id = QString::fromLatin1(kCourse);
        m_room.course.name = QStringLiteral("Card");
        m_room.course.hostUid = int(kTeacher);
        m_room.course.groupId = 0;
        m_room.course.groupName = QString();
        // The program's look, for the pictures.
        QString sheet;
        for (const char *path : {":/skin.css", ":/style/skin.css", ":/all.css"}) {
            QFile file(QString::fromLatin1(path));
            QVERIFY(file.open(QIODevice::ReadOnly));
            sheet += QString::fromUtf8(file.readAll());
        }
        qApp->setStyleSheet(sheet);
    }

    void init()
    {
        m_room.begin(kLocal);
        m_card.reset();
        m_card.install();
        m_service.setReply("/course/praise/info", ok(QJsonObject{{"total_cnt", 10}, {"praise_list", QJsonArray()}}));
        m_room.course.room = ++s_room;
    }

    void cleanup()
    {
        m_room.end();
        m_teacher = m_other = nullptr;
    }

    // The teacher starts a card of three topics; each commit reaches the service under the local
    // uid and the teacher hears "committed"; the waiting page, the results with marks, the close.
    void answersACard()
    {
        AnswerCardStudent *card = openStudent();
        QVERIFY(card);
        QVERIFY(!card->choicePage() && !card->resultPage());
        const QVector<QString> options{"ABCD", "ABCD", "ABC"};
        const QVector<QString> results{"B", "AC", "A"};
        m_card.setCard(1, QStringList(options.begin(), options.end()), QStringList(results.begin(), results.end()));
        QCOMPARE(m_teacher->sendCtrl(0, 0, cardJson(0, options, results)), 0);
        QTRY_VERIFY_WITH_TIMEOUT(card->choicePage(), 10000);
        AnswerChoiceWidget *choice = card->choicePage();
        QCOMPARE(choice->parentWidget(), card->canvas());
        QCOMPARE(card->results(), results);

        const QStringList picks{"B", "CA", "C"};
        for (int i = 0; i < 3; ++i) {
            QTRY_COMPARE(choice->currentIndex(), i);
            check(choice->page(i), picks.at(i));
            if (i == 1) {
                QTRY_COMPARE(choice->pages()->direction(), int(AnswerAnimationStacked::Idle));
                saveShot(choice, QStringLiteral("choice-multiple.png"));
            }
            QVERIFY(choice->commitButton()->isEnabled());
            choice->commitButton()->click();
            QTRY_COMPARE_WITH_TIMEOUT(storedCommits().size(), i + 1, 10000);
            QTRY_COMPARE_WITH_TIMEOUT(statesFrom(*m_teacher, kLocal).size(), i + 1, 10000);
        }
        const QList<CardService::Commit> commits = storedCommits();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(commits.at(i).uid, kLocal);
            QCOMPARE(commits.at(i).sequence, i + 1);
        }
        QCOMPARE(m_card.answersOf(kLocal), (QStringList{"B", "AC", "C"}));
        QCOMPARE(statesFrom(*m_teacher, kLocal), (QList<int>{1, 1, 1}));
        // The other student hears it too: the message goes to the whole room.
        QTRY_COMPARE(statesFrom(*m_other, kLocal).size(), 3);

        QTRY_VERIFY(card->resultPage());
        QVERIFY(!card->choicePage());
        AnswerResultWidget *result = card->resultPage();
        QCOMPARE(result->message(), tr8("你已经完成答题，请等待主持公布答案"));
        QCOMPARE(result->myAnswerTexts(), (QStringList{"B", "AC", "C"}));
        QCOMPARE(result->rightAnswerTexts(), (QStringList{"", "", ""}));
        QCOMPARE(result->markOf(0), QString());
        saveShot(result, QStringLiteral("waiting.png"));
        // The window's full-screen change would hide the page; it shows itself again.
        ClassroomWindow *window = ClassroomWindow::currentWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        result->hide();
        QSignalSpy fullScreen(window, &ClassroomWindow::signal_enterFullScreen);
        QTest::mouseClick(window->titleBar()->fullScreenButton(), Qt::LeftButton);
        QCOMPARE(fullScreen.size(), 1);
        QVERIFY(result->isVisible());

        QCOMPARE(m_teacher->sendCtrl(0, 0, cardJson(2, {}, results)), 0);
        QTRY_COMPARE_WITH_TIMEOUT(result->message(), tr8("答题结束"), 10000);
        QCOMPARE(card->resultPage(), result);
        QCOMPARE(result->rightAnswerTexts(), (QStringList{"B", "AC", "A"}));
        QCOMPARE(result->markOf(0), QStringLiteral("AnswerResultWidget_right"));
        QCOMPARE(result->markOf(1), QStringLiteral("AnswerResultWidget_right"));
        QCOMPARE(result->markOf(2), QStringLiteral("AnswerResultWidget_wrong"));
        saveShot(result, QStringLiteral("result.png"));

        QPointer<AnswerResultWidget> gone = result;
        QCOMPARE(m_teacher->sendCtrl(0, 0, cardJson(3)), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!card->resultPage(), 10000);
        QTRY_VERIFY(gone.isNull());
    }

    // The results while answering: the committed answers marked, "-" for the rest.
    void resultsWhileAnswering()
    {
        AnswerCardStudent *card = openStudent();
        QVERIFY(card);
        m_card.setCard(1, {"AB", "AB", "AB"}, {"A", "B", "A"});
        QCOMPARE(m_teacher->sendCtrl(0, 0, cardJson(0, {"AB", "AB", "AB"}, {"A", "B", "A"})), 0);
        QTRY_VERIFY_WITH_TIMEOUT(card->choicePage(), 10000);
        check(card->choicePage()->page(0), "A");
        card->choicePage()->commitButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(storedCommits().size(), 1, 10000);
        QCOMPARE(m_teacher->sendCtrl(0, 0, cardJson(2, {}, {"A", "B", "A"})), 0);
        QTRY_VERIFY_WITH_TIMEOUT(card->resultPage(), 10000);
        QVERIFY(!card->choicePage());
        QCOMPARE(card->resultPage()->myAnswerTexts(), (QStringList{"A", "-", "-"}));
        QCOMPARE(card->resultPage()->markOf(0), QStringLiteral("AnswerResultWidget_right"));
        QCOMPARE(card->resultPage()->markOf(1), QString());
    }

    // A refused commit is not shown as stored: the toast, no "committed" to the room, and the
    // topic goes again with the next commit; on the last topic, with the next press.
    void refusedCommitGoesAgain()
    {
        AnswerCardStudent *card = openStudent();
        QVERIFY(card);
        m_card.setCard(1, {"AB", "ABC"}, {"A", "C"});
        QCOMPARE(m_teacher->sendCtrl(0, 0, cardJson(0, {"AB", "ABC"}, {"A", "C"})), 0);
        QTRY_VERIFY_WITH_TIMEOUT(card->choicePage(), 10000);
        AnswerChoiceWidget *choice = card->choicePage();
        const auto toastShown = [&] {
            const QList<ToastWidget *> toasts = choice->findChildren<ToastWidget *>();
            return std::any_of(toasts.begin(), toasts.end(),
                               [](ToastWidget *t) { return t->text() == tr8("网络错误，请检查网络"); });
        };
        m_card.refuseCommits(1);
        check(choice->page(0), "A");
        choice->commitButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(toastShown(), 10000);
        QVERIFY(storedCommits().isEmpty());
        check(choice->page(1), "C");
        choice->commitButton()->click();
        // Both go out together, so they may arrive in either order.
        QTRY_COMPARE_WITH_TIMEOUT(storedCommits().size(), 2, 10000);
        QCOMPARE(storedCommits().at(0).sequence + storedCommits().at(1).sequence, 3);
        QTRY_VERIFY_WITH_TIMEOUT(card->resultPage(), 10000);
        QCOMPARE(m_card.answersOf(kLocal), (QStringList{"A", "C"}));
        settle();
        QCOMPARE(statesFrom(*m_teacher, kLocal), (QList<int>{1, 1}));

        // A new card of one topic whose commit is refused: the page stays until a press succeeds.
        QCOMPARE(m_teacher->sendCtrl(0, 0, cardJson(3)), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!card->resultPage(), 10000);
        m_card.setCard(1, {"ABCD"}, {"BD"});
        QCOMPARE(m_teacher->sendCtrl(0, 0, cardJson(0, {"ABCD"}, {"BD"})), 0);
        QTRY_VERIFY_WITH_TIMEOUT(card->choicePage(), 10000);
        choice = card->choicePage();
        m_card.refuseCommits(1);
        check(choice->page(0), "BD");
        choice->commitButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(toastShown(), 10000);
        QCOMPARE(m_card.commits().size(), 4);
        QVERIFY(!card->resultPage());
        QCOMPARE(card->choicePage(), choice);
        QVERIFY(choice->commitButton()->isEnabled());
        choice->commitButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(card->resultPage(), 10000);
        QCOMPARE(m_card.answersOf(kLocal), QStringList{"BD"});
    }

    void lateJoin_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("current"); // topic shown on the choice page, -1 none
        QTest::addColumn<QStringList>("shown"); // the result page's own answers
        QTest::addColumn<QString>("message");
        QTest::newRow("two of three answered") << 1 << QStringList{"B", "AC"} << 2 << QStringList() << QString();
        QTest::newRow("none answered") << 1 << QStringList() << 0 << QStringList() << QString();
        QTest::newRow("all answered") << 1 << QStringList{"B", "AC", "A"} << -1 << QStringList{"B", "AC", "A"}
                                      << tr8("你已经完成答题，请等待主持公布答案");
        QTest::newRow("after the end") << 2 << QStringList{"B", "C"} << -1 << QStringList{"B", "C", "-"}
                                       << tr8("答题结束");
        QTest::newRow("no card") << 0 << QStringList() << -1 << QStringList() << QString();
    }

    // A student who joins late rebuilds the card from the card status alone.
    void lateJoin()
    {
        QFETCH(int, status);
        QFETCH(QStringList, answers);
        QFETCH(int, current);
        QFETCH(QStringList, shown);
        QFETCH(QString, message);
        m_card.setCard(status, {"ABCD", "ABCD", "ABC"}, {"B", "AC", "A"});
        m_card.setAnswers(kOther, {"A"});
        m_card.setAnswers(kLocal, answers);
        AnswerCardStudent *card = openStudent();
        QVERIFY(card);
        AnswerChoiceWidget *choice = card->choicePage();
        AnswerResultWidget *result = card->resultPage();
        QCOMPARE(choice != nullptr, current >= 0);
        QCOMPARE(result != nullptr, !shown.isEmpty());
        if (result) {
            QCOMPARE(result->myAnswerTexts(), shown);
            QCOMPARE(result->message(), message);
            if (status == 2) {
                QCOMPARE(result->markOf(0), QStringLiteral("AnswerResultWidget_right"));
                QCOMPARE(result->markOf(1), QStringLiteral("AnswerResultWidget_wrong"));
            }
        }
        if (!choice)
            return;
        QCOMPARE(choice->currentIndex(), current);
        for (int i = 0; i < answers.size(); ++i) {
            QVERIFY(choice->page(i)->isCommitted());
            QCOMPARE(choice->page(i)->checkedLetters(), answers.at(i));
        }
        QVERIFY(!choice->page(current)->isCommitted());
        const bool multiple = current == 1;
        QCOMPARE(choice->navWidget()->titleLabel()->text(),
                 tr8(multiple ? "%1.请选择答案  (多选)   共3题" : "%1.请选择答案  (单选)   共3题").arg(current + 1));
        if (current != 2)
            return;
        // The last topic's commit: the restored ones count as stored, so the waiting page follows.
        check(choice->page(2), "A");
        choice->commitButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(card->resultPage(), 10000);
        QCOMPARE(storedCommits().size(), 1);
        QCOMPARE(storedCommits().first().sequence, 3);
        QCOMPARE(card->resultPage()->myAnswerTexts(), (QStringList{"B", "AC", "A"}));
    }

    // Only the teacher starts and closes: a student puppet's start or close does nothing here.
    void studentPuppetCannotDrive()
    {
        AnswerCardStudent *card = openStudent();
        QVERIFY(card);
        GuiSpy delivered(ZoneFrameWrapper::instance(), &ZoneFrameWrapper::signal_sync_answer_card);
        // A start from a student, then the teacher's harmless "committed" as the end marker.
        QCOMPARE(m_other->sendCtrl(0, 0, cardJson(0, {"AB"}, {"A"})), 0);
        QCOMPARE(m_teacher->sendCtrl(0, 0, cardJson(1)), 0);
        QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), 1, 10000);
        QCOMPARE(delivered.first().first().value<AnswerCardSyncCmd>().state, 1);
        QVERIFY(!card->choicePage());
        // A student's own "committed" does pass.
        QCOMPARE(m_other->sendCtrl(0, 0, cardJson(1)), 0);
        QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), 2, 10000);

        QCOMPARE(m_teacher->sendCtrl(0, 0, cardJson(0, {"AB"}, {"A"})), 0);
        QTRY_VERIFY_WITH_TIMEOUT(card->choicePage(), 10000);
        QPointer<AnswerChoiceWidget> choice = card->choicePage();
        // A close from the student is dropped; the teacher's results after it find the page open.
        QCOMPARE(m_other->sendCtrl(0, 0, cardJson(3)), 0);
        QCOMPARE(m_teacher->sendCtrl(0, 0, cardJson(2, {}, {"A"})), 0);
        QTRY_VERIFY_WITH_TIMEOUT(card->resultPage(), 10000);
        QCOMPARE(card->resultPage()->myAnswerTexts(), QStringList{"-"});
        QTRY_VERIFY(choice.isNull());
    }

    // An observer gets no controller: the tool button and the teacher's start do nothing.
    void observerHasNoCard()
    {
        m_card.setCard(1, {"AB"}, {"A"});
        PCourseManager *courses = PCourseManager::getInstance();
        QSignalSpy finished(courses, &PCourseManager::sigRequestFinished);
        ClassroomWindow *window = openAs(3);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(finished.begin(), finished.end(),
                                             [](const QList<QVariant> &args) {
                                                 const auto data = args.value(0).value<WYXHttp::FinishData>();
                                                 return data.success
                                                        && data.data.userType()
                                                               == qMetaTypeId<WYXHttp::RspCardInfo>();
                                             }),
                                 10000);
        QCoreApplication::processEvents();
        QVERIFY(!canvas->GetAnswerCard());
        canvas->onToolbarButtonClicked(104);
        GuiSpy delivered(ZoneFrameWrapper::instance(), &ZoneFrameWrapper::signal_sync_answer_card);
        QCOMPARE(m_teacher->sendCtrl(0, 0, cardJson(0, {"AB"}, {"A"})), 0);
        QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), 1, 10000);
        QCoreApplication::processEvents();
        QVERIFY(canvas->findChildren<AnswerChoiceWidget *>().isEmpty());
        QVERIFY(!canvas->GetAnswerCard());
    }
};

QTEST_MAIN(TestAnswerCardStudent)
#include "tst_answercardstudent.moc"
