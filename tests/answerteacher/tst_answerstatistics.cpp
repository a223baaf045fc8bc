// The answer statistics of one topic: the clamped times, the summary figures with their chart,
// and the detail table's rows and clicks. Participants are put into the room model directly.
#include "answeranimationstacked.h"
#include "answernavwidget.h"
#include "answerstatisticschartview.h"
#include "answerstatisticscontentwidget.h"
#include "answerstatisticssummary.h"
#include "answerstatisticstabledelegate.h"
#include "answerstatisticstablemodel.h"
#include "answerstatisticstableview.h"
#include "answerstatisticswidget.h"
#include "answertime.h"
#include "klocale.h"
#include "logcapture.h"
#include "pcoursemanager.h"
#include "puengine.h"
#include "pusermanager.h"
#include "puiconbutton.h"
#include "pudialogtitlebar.h"
#include "putitlebuttonwidget.h"
#include "toastwidget.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <limits>

using namespace KX;
using namespace QtCharts;

namespace {
// Card times are built as millisecond offsets from this value, so expected durations can be read
// straight from the test data.
const qint64 kStart = 1700000000000;

// One topic's answer in short form; cardUser turns a list of these, in topic order, into absolute
// answer times.
struct Answer
{
    qint64 ms; // since the previous topic's answer, or the start
    QString letters;
};

// The status is set apart from the answers, so a user can have answers and still count as not
// answered (status 0). The nick "card 300" differs from the room's names on purpose, so a test can
// tell which source a shown name came from.
WYXHttp::CardUserAnswer cardUser(int uid, int status, const QList<Answer> &answers)
{
    WYXHttp::CardUserAnswer user;
    user.uid = uid;
    user.nick_name = QStringLiteral("card %1").arg(uid);
    user.answer_status = status;
    qint64 at = kStart;
    for (const Answer &a : answers) {
        // The gaps add up: {1000, "A"}, {3000, "C"} gives answer times of kStart + 1000 and kStart
        // + 4000, and topic 2 took 3 s.
        at += a.ms;
        WYXHttp::AnswerInfo info;
        info.answer_time = at;
        info.answer_result = a.letters;
        user.answer_list.append(info);
    }
    return user;
}

// Options and results are matched by topic position, as are each user's answers; a user with fewer
// answers than there are topics has not answered the later ones. The card is running (status 1),
// with the server's clock 60 s after the start.
WYXHttp::RspCardInfo card(const QStringList &options, const QStringList &results,
                          const QList<WYXHttp::CardUserAnswer> &users)
{
    WYXHttp::RspCardInfo info;
    info.card_status = 1;
    info.card_option = options;
    info.card_result = results;
    info.start_time = kStart;
    info.server_time = kStart + 60000;
    info.user_answer_list = users;
    return info;
}

// The tests use identity 9 for the teacher, 6 for students and 12 for the assistant. Only the
// students are expected as waiting rows in the detail table.
MultiSdk::UserInfo roomUser(uint uid, int identity, const QString &nick, const QString &group = QString())
{
    MultiSdk::UserInfo info;
    info.uid = uid;
    info.identity = static_cast<unsigned char>(identity);
    info.nick_name = nick.toStdString();
    info.group_name = group.toStdString();
    return info;
}

// The manager is one object for the whole process, so it is reset before the new course type goes
// in; otherwise the type set by one test could reach the next. The type decides whether the table
// shows its group column.
void setCourse(int courseType)
{
    PCourseManager *manager = PCourseManager::getInstance();
    manager->uninitialize();
    manager->getCurrentCourse()->updateCourseInfo(
        QJsonObject{{"course_base_info", QJsonObject{{"course_id", "c-card"}, {"course_type", courseType}}}});
}

// Several labels may share an object name, and nth picks one of them in child order. A label that
// does not exist gives an empty string, so the comparison fails with a message instead of a crash.
QString labelText(QWidget *w, const QString &name, int nth = 0)
{
    const QList<QLabel *> labels = w->findChildren<QLabel *>(name);
    return labels.value(nth) ? labels.value(nth)->text() : QString();
}

// Reads a cell's display text. In the detail table, column 1 holds the name, 3 the time and 4 the
// letters.
QString cell(const QAbstractItemModel &m, int row, int column) { return m.index(row, column).data().toString(); }
} // namespace

// The tests go from the inside out: the clamp function, the summary with its chart, the table with
// its model and delegate, and then the whole page. Widgets are fed a card built by the helpers
// above, while the room's users and the course type come from two process-wide managers that init
// resets.
class TestAnswerStatistics : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt")); }

    // Runs before each test and also before each data row, so every row starts with only the
    // teacher in the room and a course without groups.
    void init()
    {
        PUserManager::getInstance()->uninitialize();
        setCourse(1);
        PUserManager::getInstance()->on_local_user_add(roomUser(100, 9, QStringLiteral("teacher")));
    }

    // The limits are 1 s and 1:39:59, both included.
    void clampTime_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QTime>("shown");
        QTest::newRow("zero") << QTime(0, 0) << QTime(0, 0, 1);
        QTest::newRow("400 ms") << QTime(0, 0, 0, 400) << QTime(0, 0, 1);
        QTest::newRow("exactly 1 s") << QTime(0, 0, 1) << QTime(0, 0, 1);
        // Inside the limits the time is passed on unchanged: 1.999 s is neither rounded nor cut to
        // whole seconds.
        QTest::newRow("999 ms after a second") << QTime(0, 0, 1, 999) << QTime(0, 0, 1, 999);
        QTest::newRow("limit") << QTime(1, 39, 59) << QTime(1, 39, 59);
        // A single millisecond over the upper limit is already cut back to it.
        QTest::newRow("just above") << QTime(1, 39, 59, 1) << QTime(1, 39, 59);
        QTest::newRow("2 h") << QTime(2, 0) << QTime(1, 39, 59);
    }

    void clampTime()
    {
        QFETCH(QTime, time);
        QFETCH(QTime, shown);
        QCOMPARE(clampAnswerTime(time), shown);
    }

    // The topic is zero-based. The count is answered over all card users, while the rate and the
    // average use only those who answered. The wrong and right lists hold one value per category,
    // and the axis maximum is 1.5 times the tallest bar, so a bar of 2 gives 3.0 and an empty
    // chart gives 0.
    void summary_data()
    {
        QTest::addColumn<int>("topic");
        QTest::addColumn<WYXHttp::RspCardInfo>("info");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("average");
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<QList<qreal>>("wrong");
        QTest::addColumn<QList<qreal>>("right");
        QTest::addColumn<qreal>("axisMax");

        const QStringList abcd{QStringLiteral("ABCD")};
        // Two of three answers are right, 66.67 %, shown as 66%. The average is (2000 + 4000 +
        // 6000) / 3 = 4000 ms. User 4 has status 0 and only raises the total to 4.
        QTest::newRow("2 of 3 right, truncated")
            << 0
            << card(abcd, {QStringLiteral("B")},
                    {cardUser(1, 1, {{2000, "B"}}), cardUser(2, 1, {{4000, "B"}}), cardUser(3, 1, {{6000, "C"}}),
                     cardUser(4, 0, {})})
            << "3/4" << "66%" << "00:04" << QStringList{"A", "B", "C", "D"} << QList<qreal>{0, 0, 1, 0}
            << QList<qreal>{0, 2, 0, 0} << 3.0;

        // All 25 users have a single answer, for topic 1, so topic 2 has nobody to divide by. Rate
        // and average must then be plain zeros; the lower limit of 1 s is not applied to an
        // average without answers.
        QList<WYXHttp::CardUserAnswer> only1;
        for (int uid = 1; uid <= 25; ++uid)
            only1.append(cardUser(uid, 1, {{1000, "A"}}));
        QTest::newRow("nobody answered topic 2")
            << 1 << card({"ABCD", "ABC"}, {"A", "C"}, only1) << "0/25" << "0%" << "00:00"
            << QStringList{"A", "B", "C"} << QList<qreal>{0, 0, 0} << QList<qreal>{0, 0, 0} << 0.0;

        // An answer is right only as a whole, so ABD scores 0% against AB. The bars count letter
        // by letter: A and B go to the right set and D to the wrong one.
        QTest::newRow("ABD against AB is wrong")
            << 0 << card(abcd, {"AB"}, {cardUser(1, 1, {{3000, "ABD"}})}) << "1/1" << "0%" << "00:03"
            << QStringList{"A", "B", "C", "D"} << QList<qreal>{0, 0, 0, 1} << QList<qreal>{1, 1, 0, 0} << 1.5;

        // 400 ms would read as 00:00, so the lower limit raises it to 1 s; this is what tells a
        // very quick answer from no answer.
        QTest::newRow("one answer in 400 ms")
            << 0 << card(abcd, {"A"}, {cardUser(1, 1, {{400, "A"}})}) << "1/1" << "100%" << "00:01"
            << QStringList{"A", "B", "C", "D"} << QList<qreal>{0, 0, 0, 0} << QList<qreal>{1, 0, 0, 0} << 1.5;

        // Two hours are cut to 1:39:59, and the label shows only the minutes and seconds of that.
        QTest::newRow("an average of 2 h")
            << 0 << card(abcd, {"A"}, {cardUser(1, 1, {{7200000, "D"}})}) << "1/1" << "0%" << "39:59"
            << QStringList{"A", "B", "C", "D"} << QList<qreal>{0, 0, 0, 1} << QList<qreal>{0, 0, 0, 0} << 1.5;

        // The second topic's time runs from the first topic's answer.
        QTest::newRow("second topic from the first answer")
            << 1 << card({"ABCD", "AB"}, {"A", "B"}, {cardUser(1, 1, {{5000, "A"}, {9000, "B"}})}) << "1/1"
            << "100%" << "00:09" << QStringList{"A", "B"} << QList<qreal>{0, 0} << QList<qreal>{0, 1} << 1.5;

        // Letters the topic does not offer still count, in letter order.
        WYXHttp::RspCardInfo hostile = card(abcd, {"A"}, {cardUser(1, 1, {{1000, "AZ"}})});
        // Replaces the normal time with the lowest value the type can hold, far before the start.
        // The second user gets the highest one. Despite both extremes the average has to come out
        // at the lower limit of 1 s.
        hostile.user_answer_list[0].answer_list[0].answer_time = std::numeric_limits<qint64>::min();
        // The user has to be appended before the next line can reach index 1. The two answers are
        // AZ, wrong because of the Z, and A, which is right: hence 50%, with A counted twice as
        // right and Z once as wrong.
        hostile.user_answer_list.append(cardUser(2, 1, {{1000, "A"}}));
        hostile.user_answer_list[1].answer_list[0].answer_time = std::numeric_limits<qint64>::max();
        QTest::newRow("clock values at the limits")
            << 0 << hostile << "2/2" << "50%" << "00:01" << QStringList{"A", "B", "C", "D", "Z"}
            << QList<qreal>{0, 0, 0, 0, 1} << QList<qreal>{2, 0, 0, 0, 0} << 3.0;
    }

    // The card info goes in by pointer, so it is declared before the summary and outlives it.
    // QTEST compares with the named column of the current row.
    void summary()
    {
        QFETCH(int, topic);
        QFETCH(WYXHttp::RspCardInfo, info);
        AnswerStatisticsSummary summary(topic, &info);
        QTEST(labelText(&summary, "AnswerStatisticsSummary_answerCount", 0), "count");
        QTEST(labelText(&summary, "AnswerStatisticsSummary_correctRate"), "rate");
        // The average's label has the same object name as the count's, so it is reached as the
        // second match.
        QTEST(labelText(&summary, "AnswerStatisticsSummary_answerCount", 1), "average");

        QChart *chart = summary.chartView()->chart();
        QCOMPARE(chart->series().size(), 1);
        auto *series = qobject_cast<QStackedBarSeries *>(chart->series().first());
        QVERIFY(series);
        QCOMPARE(series->barSets().size(), 2);
        // The order of the sets is fixed, wrong first and right second; the colour checks below
        // would notice a swap.
        QBarSet *wrong = series->barSets().at(0);
        QBarSet *right = series->barSets().at(1);
        QCOMPARE(wrong->color(), QColor(PUEngine::getThemeColor("#A1C9EE")));
        QCOMPARE(right->color(), QColor(PUEngine::getThemeColor("#21C995")));
        QList<qreal> wrongValues, rightValues;
        // Both sets are read over the length of the wrong one, since each holds one value per
        // category.
        for (int i = 0; i < wrong->count(); ++i)
            wrongValues << wrong->at(i), rightValues << right->at(i);
        QTEST(wrongValues, "wrong");
        QTEST(rightValues, "right");
        // value(0) gives null for a missing axis and the cast passes null on, so the check below
        // catches it before the axis is used.
        auto *x = qobject_cast<QBarCategoryAxis *>(chart->axes(Qt::Horizontal).value(0));
        auto *y = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).value(0));
        QVERIFY(x && y);
        QTEST(x->categories(), "categories");
        QCOMPARE(y->min(), 0.0);
        QTEST(y->max(), "axisMax");
    }

    // A new card info replaces the old figures and the old chart.
    void summaryRefresh()
    {
        WYXHttp::RspCardInfo info = card({"ABCD"}, {"A"}, {cardUser(1, 1, {{1000, "A"}})});
        AnswerStatisticsSummary summary(0, &info);
        // The same card object is changed and handed in again. User 2 answers B, which is wrong,
        // so 1/1 becomes 2/2 and the rate falls from 100% to 50%.
        info.user_answer_list.append(cardUser(2, 1, {{3000, "B"}}));
        summary.updateCardInfo(0, &info);
        QCOMPARE(labelText(&summary, "AnswerStatisticsSummary_answerCount", 0), QStringLiteral("2/2"));
        QCOMPARE(labelText(&summary, "AnswerStatisticsSummary_correctRate"), QStringLiteral("50%"));
        // If an update added a chart's parts without taking the old ones out, there would be two
        // series and four axes here.
        QCOMPARE(summary.chartView()->chart()->series().size(), 1);
        QCOMPARE(summary.chartView()->chart()->axes().size(), 2);
    }

    // Answered rows fastest first, clamped after sorting; then the students in the room who
    // have not answered; a card user whose status is 0 is never an answered row.
    void detailRows()
    {
        // Three students and an assistant are in the room. The assistant, uid 200, is not on the
        // card and must not appear among those who have yet to answer.
        PUserManager *users = PUserManager::getInstance();
        users->on_remote_user_add(roomUser(300, 6, QStringLiteral("小明"), QStringLiteral("G1")));
        users->on_remote_user_add(roomUser(301, 6, QStringLiteral("小红")));
        users->on_remote_user_add(roomUser(302, 6, QStringLiteral("小刚")));
        users->on_remote_user_add(roomUser(200, 12, QStringLiteral("assistant")));
        // For topic 2, user 400 took 800 ms and user 300 took 3 s. User 301 has answers but status
        // 0, and user 302 answered topic 1 only, so both of them are still waiting.
        const WYXHttp::RspCardInfo info =
            card({"ABCD", "ABCD"}, {"A", "B"},
                 {cardUser(300, 1, {{1000, "A"}, {3000, "C"}}), cardUser(400, 1, {{2000, "B"}, {800, "B"}}),
                  cardUser(301, 0, {{1000, "A"}, {1000, "B"}}), cardUser(302, 1, {{1000, "D"}})});

        AnswerStatisticsTableView view(1, &info);
        // The reference is used again after updateCardInfo, so the view has to refill this model,
        // not replace it.
        const QAbstractItemModel &m = *view.model();
        QCOMPARE(m.rowCount(), 4);
        QCOMPARE(cell(m, 0, 1), QStringLiteral("card 400")); // left the room, not a member: the card's name
        // The 800 ms are shown as 1 s, but the place in the order comes from the real time.
        QCOMPARE(cell(m, 0, 3), QStringLiteral("00:01"));
        QCOMPARE(cell(m, 0, 4), QStringLiteral("B"));
        // User 300 is in the room as 小明, yet an answered row keeps the name from the card.
        QCOMPARE(cell(m, 1, 1), QStringLiteral("card 300"));
        QCOMPARE(cell(m, 1, 3), QStringLiteral("00:03"));
        QCOMPARE(cell(m, 1, 4), QStringLiteral("C"));
        for (int row : {2, 3}) {
            QCOMPARE(cell(m, row, 3), QStringLiteral("--"));
            QCOMPARE(cell(m, row, 4), QStringLiteral("暂未提交"));
        }
        // Waiting rows take their names from the room: the card would have given "card 301".
        QCOMPARE(cell(m, 2, 1), QStringLiteral("小红"));
        QCOMPARE(cell(m, 3, 1), QStringLiteral("小刚"));
        // The uid is read through its own role on column 2, the cell that is clicked to bring
        // someone on stage.
        QCOMPARE(m.index(3, 2).data(AnswerStatisticsTableModel::UidRole).toInt(), 302);
        QCOMPARE(m.index(0, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        QCOMPARE(m.headerData(3, Qt::Horizontal).toString(), QStringLiteral("时间"));

        // Topic 1 for the same card: 300 and 302 answered in 1 s, 400 in 2 s; 301 still waits.
        view.updateCardInfo(0, &info);
        QCOMPARE(m.rowCount(), 4);
        // Users 300 and 302 tie at 1 s and fill rows 0 and 1. Their order is left unchecked, so
        // only the slower user 400 has a certain place.
        QCOMPARE(m.index(2, 2).data(AnswerStatisticsTableModel::UidRole).toInt(), 400);
        // User 301 has an A for this topic too, but status 0 keeps the row waiting.
        QCOMPARE(cell(m, 3, 1), QStringLiteral("小红"));
        QCOMPARE(cell(m, 3, 4), QStringLiteral("暂未提交"));
    }

    void groupColumn_data()
    {
        QTest::addColumn<int>("courseType");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("plain course") << 1 << true;
        QTest::newRow("group course") << 3 << false;
    }

    // The row's course type replaces the one from init before the view is built, because the
    // column is checked right after construction. The card needs no users for this.
    void groupColumn()
    {
        QFETCH(int, courseType);
        setCourse(courseType);
        const WYXHttp::RspCardInfo info = card({"ABCD"}, {"A"}, {});
        AnswerStatisticsTableView view(0, &info);
        QTEST(view.isColumnHidden(AnswerStatisticsTableModel::GroupColumn), "hidden");
    }

    // An empty tip stands for a click that is allowed through. User 400 is on the card but never
    // added to the room, while user 300 is in both.
    void speakClick_data()
    {
        QTest::addColumn<int>("localIdentity");
        QTest::addColumn<uint>("uid");
        QTest::addColumn<QString>("tip");
        QTest::newRow("left the room") << 9 << 400u << QStringLiteral("该成员已退出会议");
        QTest::newRow("assistant") << 12 << 300u << QStringLiteral("会控不可操作上台发言");
        // No room here, so the stage manager refuses: the attempt is what shows it was made.
        QTest::newRow("teacher, user present") << 9 << 300u << QString();
    }

    void speakClick()
    {
        QFETCH(int, localIdentity);
        QFETCH(uint, uid);
        PUserManager *users = PUserManager::getInstance();
        // Drops the teacher added by init, so that the local user has the identity of the row
        // under test.
        users->uninitialize();
        users->on_local_user_add(roomUser(100, localIdentity, QStringLiteral("local")));
        users->on_remote_user_add(roomUser(300, 6, QStringLiteral("小明")));
        const WYXHttp::RspCardInfo info =
            card({"ABCD"}, {"A"}, {cardUser(int(uid), 1, {{1000, "A"}})});
        QWidget page;
        page.resize(500, 400);
        // The view gets a parent page because the toast is looked for among the page's children,
        // not the view's.
        auto *view = new AnswerStatisticsTableView(0, &info, &page);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Makes sure the row about to be clicked belongs to the expected user; an answered row
        // comes before the waiting ones.
        QCOMPARE(view->model()->index(0, 2).data(AnswerStatisticsTableModel::UidRole).toUInt(), uid);

        // Only the stage-speak column acts.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 3)).center());
        QVERIFY(page.findChildren<ToastWidget *>().isEmpty());
        // Starts only after the click on the time column, so whatever it holds comes from the
        // click on the stage-speak cell.
        LogCapture log;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 2)).center());
        const QList<ToastWidget *> toasts = page.findChildren<ToastWidget *>();
        QFETCH(QString, tip);
        if (tip.isEmpty()) {
            QVERIFY(toasts.isEmpty());
            // The log line is the sign that the request reached the stage manager, as an allowed
            // click shows no toast.
            QVERIFY(log.contains(QStringLiteral("stage speak:data.uid=300,isBigHead=false")));
        } else {
            QCOMPARE(toasts.size(), 1);
            QCOMPARE(toasts.first()->text(), tip);
            QVERIFY(!log.contains(QStringLiteral("stage speak")));
        }
        // User 300 answered and is in the room, which makes one row. With uid 400 there are two:
        // the answered user and student 300, still waiting.
        QCOMPARE(view->model()->rowCount(), 2 - int(uid == 300));
    }

    // The delegate follows the pointer cell by cell and forgets it when the pointer leaves.
    void hoverTracking()
    {
        PUserManager::getInstance()->on_remote_user_add(roomUser(300, 6, QStringLiteral("小明")));
        const WYXHttp::RspCardInfo info = card({"ABCD"}, {"A"}, {cardUser(300, 1, {{1000, "A"}})});
        AnswerStatisticsTableView view(0, &info);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Created before the pointer moves, so that no signal is missed.
        QSignalSpy left(view.tableDelegate(), &AnswerStatisticsTableDelegate::mouseLeaveIndex);
        const QModelIndex speak = view.model()->index(0, 2);
        QTest::mouseMove(view.viewport(), view.visualRect(speak).center());
        // The move arrives through the event loop, so the index is polled until it changes.
        QTRY_COMPARE(view.tableDelegate()->hoveredIndex(), speak);
        // The pointing hand marks the stage-speak cell as one that can be clicked.
        QCOMPARE(view.cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(!left.isEmpty());
        QEvent leave(QEvent::Leave);
        // The leave event goes to the view itself, not to its viewport, and must clear the hovered
        // index at once.
        QCoreApplication::sendEvent(&view, &leave);
        QVERIFY(!view.tableDelegate()->hoveredIndex().isValid());
    }

    // The statistics page: one page per topic, the clock from the server's time, end and restart.
    void statisticsPage()
    {
        WYXHttp::RspCardInfo info = card({"ABCD", "ABC", "AB"}, {"A", "C", "B"}, {cardUser(1, 1, {{2000, "A"}})});
        // 65 s after the start. updateTiming adds a second before it shows the time, so the first
        // text is 00:01:06.
        info.server_time = kStart + 65000;
        AnswerStatisticsWidget page(info);
        page.setAttribute(Qt::WA_DeleteOnClose, false);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.navigation()->navButtons().size(), 3);
        QCOMPARE(page.pages()->count(), 3);
        QCOMPARE(page.pages()->currentIndex(), 0);
        QVERIFY(page.navigation()->navButtons().at(0)->isChecked());
        // A running card cannot be closed: the close button comes back with the ended look.
        QVERIFY(page.titleBar()->buttons()->closeButton()->isHidden());
        QVERIFY(page.endButton()->isVisible());
        QVERIFY(!page.restartButton()->isVisible());

        QVERIFY(page.clockTimer()->isActive());
        QCOMPARE(page.clockTimer()->interval(), 1000);
        // The label stays hidden until the first tick gives it a time to show.
        QVERIFY(page.timingLabel()->isHidden());
        page.updateTiming();
        QCOMPARE(page.timingLabel()->text(), QStringLiteral("00:01:06"));
        QVERIFY(page.timingLabel()->isVisible());
        // A new card info sets the clock to the server's time again.
        info.server_time = kStart + 3600000;
        page.updateStatus(info);
        page.updateTiming();
        // 3600 s plus the second added by updateTiming. The server's time replaces the count so
        // far and is not added to it.
        QCOMPARE(page.timingLabel()->text(), QStringLiteral("01:00:01"));

        QSignalSpy ended(&page, &AnswerStatisticsWidget::endAnswer);
        page.endButton()->click();
        QCOMPARE(ended.size(), 1);
        // The end button goes off with the first click, so a second request cannot follow while
        // this one is open.
        QVERIFY(!page.endButton()->isEnabled());
        QVERIFY(!page.clockTimer()->isActive());
        page.onEndFailed();
        QCOMPARE(page.findChildren<ToastWidget *>().value(0)->text(), QStringLiteral("网络错误，请检查网络"));
        QVERIFY(page.endButton()->isEnabled());
        // A failed end gives the button back but does not start the clock again.
        QVERIFY(!page.clockTimer()->isActive());

        page.showEnded();
        QVERIFY(!page.endButton()->isVisible());
        QVERIFY(page.restartButton()->isVisible());
        QVERIFY(!page.titleBar()->buttons()->closeButton()->isHidden());
        QSignalSpy restarted(&page, &AnswerStatisticsWidget::restart);
        page.restartButton()->click();
        QCOMPARE(restarted.size(), 1);
        // Restart follows the same pattern as end: one signal, then disabled until a failure gives
        // it back.
        QVERIFY(!page.restartButton()->isEnabled());
        page.onCloseFailed();
        QVERIFY(page.restartButton()->isEnabled());

        // Without the right to operate the card, both restart and close are hidden, even though
        // the card has ended.
        page.setOperable(false);
        QVERIFY(!page.restartButton()->isVisible());
        QVERIFY(page.titleBar()->buttons()->closeButton()->isHidden());
    }

    // A card that arrives with status 2 goes straight to the ended look: no timer is started, so
    // no time is ever shown.
    void statisticsEndedAtStart()
    {
        WYXHttp::RspCardInfo info = card({"ABCD"}, {"A"}, {});
        info.card_status = 2;
        AnswerStatisticsWidget page(info);
        page.setAttribute(Qt::WA_DeleteOnClose, false);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(!page.clockTimer()->isActive());
        QVERIFY(page.timingLabel()->isHidden());
        QVERIFY(page.restartButton()->isVisible());
        QVERIFY(!page.endButton()->isVisible());
    }

    // The detail table stays shown across topics, filled from the stored card info.
    void switchTopicsOnDetail()
    {
        PUserManager::getInstance()->on_remote_user_add(roomUser(300, 6, QStringLiteral("小明")));
        // At first the user has answered topic 1 only. The later card adds a D for topic 2, 4 s
        // after the first answer, and this is what the second table must show after the switch.
        WYXHttp::RspCardInfo info = card({"ABCD", "ABCD"}, {"A", "B"}, {cardUser(300, 1, {{1000, "A"}})});
        AnswerStatisticsWidget page(info);
        page.setAttribute(Qt::WA_DeleteOnClose, false);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        info.user_answer_list[0] = cardUser(300, 1, {{1000, "A"}, {4000, "D"}});
        page.updateStatus(info); // refreshes topic 1 only; topic 2 learns it on the switch

        AnswerStatisticsContentWidget *first = page.topicPage(0);
        first->summary()->detailButton()->click();
        // The index is already the detail table's while the slide is still running.
        QCOMPARE(first->currentIndex(), 1);
        page.navigation()->navButtons().at(1)->click();
        QCOMPARE(page.pages()->currentIndex(), 1);
        AnswerStatisticsContentWidget *second = page.topicPage(1);
        // Topic 2 was never switched to its table by hand; the navigation carries the choice over
        // from topic 1.
        QCOMPARE(second->currentIndex(), 1);
        const QAbstractItemModel *rows = second->detailTable()->model();
        // The time counts from the user's answer to topic 1: 5000 - 1000 = 4000 ms.
        QCOMPARE(cell(*rows, 0, 3), QStringLiteral("00:04"));
        QCOMPARE(cell(*rows, 0, 4), QStringLiteral("D"));
        // The summary behind the table is refreshed by the same switch, otherwise it would still
        // say 0/1.
        QCOMPARE(labelText(second->summary(), "AnswerStatisticsSummary_answerCount", 0), QStringLiteral("1/1"));

        second->backButton()->click();
        QCOMPARE(second->currentIndex(), 0);
        page.navigation()->navButtons().at(0)->click();
        // Going back to the summary carries over as well: topic 1 was left on its table and now
        // shows its summary.
        QCOMPARE(first->currentIndex(), 0);
    }
};

QTEST_MAIN(TestAnswerStatistics)
#include "tst_answerstatistics.moc"
