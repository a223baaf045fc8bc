// The praise ranking: its rows from the service's answer over HTTPS, medals, order, live counts,
// the empty state and the group column.
#include "classroomfixture.h"
#include "klocale.h"
#include "pcoursemanager.h"
#include "praiserankingsortproxy.h"
#include "praiserankingtabledelegate.h"
#include "praiserankingtablemodel.h"
#include "praiserankingtableview.h"
#include "praiserankingwidget.h"
#include "pusermanager.h"
#include "serverconfig.h"
#include "temphome.h"
#include "testservice.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QPixmap>
#include <QtTest>

using namespace KX;
using namespace classroomfixture;

namespace {
// The nick name is derived from the uid, so entry(40, 5) is listed as "s40" with 5 praises and an
// empty group name.
QJsonObject entry(int uid, int count, const QString &group = QString())
{
    return QJsonObject{{"uid", uid}, {"nick_name", QStringLiteral("s%1").arg(uid)}, {"group_name", group},
                       {"praise_cnt", count}};
}

// total_cnt stays 50 whatever the list holds. empty() gets the same 50 and still expects no rows,
// so the row count has to come from praise_list.
TestService::Reply praiseList(const QJsonArray &list)
{
    return ok(QJsonObject{{"total_cnt", 50}, {"praise_list", list}});
}

// Makes the fixture's course with id "c-praise". With group set, course_type becomes 3, which
// groupColumn() checks is what isCurrentGroupCourse() reports as a group course.
QJsonObject courseOf(bool group)
{
    QJsonObject info = courseInfo(QStringLiteral("c-praise"), QStringLiteral("Praise"));
    QJsonObject base = info.value("course_base_info").toObject();
    if (group)
        base.insert("course_type", 3);
    // toObject() gave a copy, so the changed object has to be put back or the new course_type
    // would be lost.
    info.insert("course_base_info", base);
    return info;
}
} // namespace

// A PraiseRankingTableView asks for the ranking as it is built, so each test sets the service's
// reply first, then makes the view, then waits in loaded() before it reads rows. view.model() is
// the sorted proxy that is displayed; rankingModel() is the source model behind it.
class TestPraiseRanking : public QObject
{
    Q_OBJECT
private:
    // Loaded rows in the order the view shows them: (uid, count, medal).
    static QList<QList<int>> shown(const PraiseRankingTableView &view)
    {
        QList<QList<int>> rows;
        const QAbstractItemModel *proxy = view.model();
        for (int r = 0; r < proxy->rowCount(); ++r) {
            const QModelIndex i = proxy->index(r, 0);
            rows.append({i.data(PraiseRankingTableModel::UidRole).toInt(), i.data(PraiseRankingTableModel::CountRole).toInt(),
                         i.data(PraiseRankingTableModel::MedalRole).toInt()});
        }
        return rows;
    }

    // Spins the event loop until the model holds no pending request, for up to 10 seconds, and
    // returns false on a timeout. True means only that nothing is outstanding: the request may
    // have failed.
    bool loaded(PraiseRankingTableView &view)
    {
        return QTest::qWaitFor([&] { return view.rankingModel()->pendingRequest().isNull(); }, 10000);
    }

    // One server runs for the whole class; init() wipes its replies and its request log before
    // each test. The home folder is made anew for each test.
    TestService m_service;
    QScopedPointer<TempHome> m_home;

private slots:
    void initTestCase()
    {
        // The server has to be up before its HTTPS address is read for the override below.
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        QVERIFY(TestCertificates::trustInDefaultConfiguration());
        ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
        // The tests compare Chinese texts, so the zh-CN table is loaded before a view is built.
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    }

    void init()
    {
        m_home.reset(new TempHome);
        m_service.clear();
        // With the log emptied, a test that counts requests sees only its own.
        m_service.clearRequests();
        // A plain course is the default; groupColumn() makes another one current before it builds
        // its view.
        makeCurrent(courseOf(false));
    }

    void cleanup()
    {
        // The user manager is a singleton, so without this the users and praise counts that
        // liveCounts() adds would leak into later tests.
        PUserManager::getInstance()->uninitialize();
        m_home.reset();
    }

    // Counts 9, 9, 7, 5, 5, 3 (and a 0 that gets no row): the three highest distinct counts
    // take the medals; ties are ordered by the smaller uid.
    void medalsAndOrder()
    {
        // The entries are deliberately out of order, so the expected order can only come from the
        // sorting on this side.
        m_service.setReply("/course/praise/info",
                           praiseList({entry(40, 5), entry(12, 9), entry(30, 7), entry(11, 9), entry(20, 3),
                                       entry(13, 5), entry(99, 0)}));
        PraiseRankingTableView view;
        // The tester checks the source model at its changes and reports a breach as a test
        // failure. It is attached before the answer is awaited, so it also watches the first rows
        // go in.
        QAbstractItemModelTester tester(view.rankingModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(loaded(view));
        // Medals count distinct values, not rows: uid 30 is third in the list but has the second
        // highest count, so it gets 1, and 3, the fourth distinct count, gets -1 for none.
        const QList<QList<int>> expected{{11, 9, 0}, {12, 9, 0}, {30, 7, 1}, {13, 5, 2}, {40, 5, 2}, {20, 3, -1}};
        QCOMPARE(shown(view), expected);
        const auto requests = m_service.requests("/course/praise/info");
        QVERIFY(!requests.isEmpty());
        QVERIFY(requests.last().body.contains("c-praise"));
        // Display of the count column; the medal column shows no text.
        const QModelIndex top = view.model()->index(0, 3);
        QCOMPARE(top.data().toInt(), 9);
        QVERIFY(!view.model()->index(0, 0).data().isValid());
        QCOMPARE(view.model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("点赞数"));
        QCOMPARE(view.model()->index(0, 1).data(Qt::TextAlignmentRole).toInt(), 132);
    }

    // Each medal stands at the index of its count. For 1, 4, 2, 3 the top three are 4, 3 and 2,
    // which get 0, 1 and 2, so the result in input order is -1, 0, 2, 1.
    void medalRule_data()
    {
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<QList<int>>("medals");
        QTest::newRow("four distinct") << QList<int>{1, 4, 2, 3} << QList<int>{-1, 0, 2, 1};
        QTest::newRow("all equal") << QList<int>{6, 6, 6} << QList<int>{0, 0, 0};
        // Two medals are still free here, yet a count of zero gets none.
        QTest::newRow("zero never") << QList<int>{0, 2} << QList<int>{-1, 0};
        // The highest count comes last and pushes the others down: 8 takes 0, 3 takes 1, 2 takes 2
        // and 1 drops out. A medal cannot be settled before the whole list has been seen.
        QTest::newRow("rising late") << QList<int>{3, 2, 1, 8, 8} << QList<int>{1, 2, -1, 0, 0};
    }

    void medalRule()
    {
        QFETCH(QList<int>, counts);
        QFETCH(QList<int>, medals);
        QVector<PraiseRankingTableModel::Row> rows;
        // The medal starts as 7, which is no valid result, so a row that assignMedals() fails to
        // write shows up in the comparison.
        for (int i = 0; i < counts.size(); ++i)
            rows.append(PraiseRankingTableModel::Row{uint32_t(i + 1), {}, {}, uint32_t(counts[i]), 7});
        PraiseRankingTableModel::assignMedals(rows);
        QList<int> got;
        for (const auto &row : rows)
            got.append(row.medal);
        QCOMPARE(got, medals);
    }

    void empty_data()
    {
        QTest::addColumn<QJsonArray>("list");
        QTest::newRow("no entries") << QJsonArray();
        // Entries with a zero count get no row, so this list must end in the same empty state as
        // no entries at all.
        QTest::newRow("only zeros") << QJsonArray{entry(1, 0), entry(2, 0)};
    }

    // Nobody praised: the picture and the text, centred.
    void empty()
    {
        QFETCH(QJsonArray, list);
        m_service.setReply("/course/praise/info", praiseList(list));
        PraiseRankingTableView view;
        view.resize(506, 515);
        QVERIFY(loaded(view));
        QCOMPARE(view.model()->rowCount(), 0);
        QVERIFY(view.emptyImageLabel() && view.emptyTextLabel());
        QCOMPARE(view.emptyTextLabel()->text(), QStringLiteral("还没有人被点过赞"));
        QCOMPARE(view.emptyImageLabel()->size(), QSize(140, 140));
        // The x is (506 - 140) / 2 = 183, which depends on the width set above.
        QCOMPARE(view.emptyImageLabel()->pos(), QPoint((506 - 140) / 2, 138));
        QCOMPARE(view.emptyTextLabel()->y(), 300);
        // The view is not shown in this test, so isVisible() would be false in any case;
        // isHidden() tells whether the label itself was hidden.
        QVERIFY(!view.emptyImageLabel()->isHidden());
    }

    // A live praise: a uid not listed gets a row (the room's name or the unknown user's), a
    // listed one moves up and the medals follow; a reply that failed changes nothing.
    void liveCounts()
    {
        m_service.setReply("/course/praise/info", praiseList({entry(1, 3), entry(2, 2), entry(3, 1)}));
        PraiseRankingTableView view;
        QAbstractItemModelTester tester(view.rankingModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(loaded(view));
        PUserManager *users = PUserManager::getInstance();
        // The user has an empty name, which is what makes the row fall back to the unknown user's
        // text.
        users->on_remote_user_add(user(7, 6, QString()));
        users->on_user_praised(7); // 0 -> 1: a new row
        QCOMPARE(view.model()->rowCount(), 4);
        // uid 7 now has 1 praise, the same as uid 3; the tie goes to the smaller uid, so the new
        // row is the last one, index 3.
        const QModelIndex added = view.model()->index(3, 2);
        QCOMPARE(added.data(PraiseRankingTableModel::UidRole).toInt(), 7);
        QCOMPARE(added.data().toString(), QStringLiteral("未知用户"));
        users->on_user_praised(7);
        users->on_user_praised(7);
        users->on_user_praised(7); // 4: above everyone
        // Four praises put uid 7 on top with medal 0. The others move down one medal each, and uid
        // 3, which held medal 2 while the counts were 3, 2 and 1, is left with none.
        const QList<QList<int>> expected{{7, 4, 0}, {1, 3, 1}, {2, 2, 2}, {3, 1, -1}};
        QCOMPARE(shown(view), expected);
        // A praise of someone the user manager does not hold is ignored.
        users->on_user_praised(55);
        QCOMPARE(view.model()->rowCount(), 4);
        // Another show asks again; a failed answer keeps the rows.
        m_service.setReply("/course/praise/info", refused(500, QStringLiteral("busy")));
        // The model took the answer before this later listener hears it.
        int answers = 0;
        QObject listener;
        // The listener is the connection's context. It is declared after the counter and so
        // destroyed first, which ends the connection before the captured reference dangles; the
        // course manager outlives this test.
        connect(PCourseManager::getInstance(), &PCourseManager::sigRequestFinished, &listener, [&answers] { ++answers; });
        view.rankingModel()->request(view.rankingModel()->courseId());
        QVERIFY(QTest::qWaitFor([&] { return answers > 0; }, 10000));
        // One request came from building the view and one from the call above.
        QVERIFY(m_service.requests("/course/praise/info").size() >= 2);
        QCOMPARE(shown(view), expected);
    }

    void groupColumn_data()
    {
        QTest::addColumn<bool>("group");
        QTest::newRow("group course") << true;
        QTest::newRow("plain course") << false;
    }

    void groupColumn()
    {
        QFETCH(bool, group);
        makeCurrent(courseOf(group));
        // Confirms that the fixture really switched the course kind before the column is judged by
        // it.
        QCOMPARE(PCourseManager::getInstance()->isCurrentGroupCourse(), group);
        m_service.setReply("/course/praise/info", praiseList({entry(1, 3, QStringLiteral("G1"))}));
        PraiseRankingTableView view;
        // Checked without waiting for the reply: the column follows the current course, not the
        // group names in the list.
        QCOMPARE(view.isColumnHidden(1), !group);
    }

    // The medal pictures and the dialog's frame.
    void pictures()
    {
        for (int medal = 0; medal < 3; ++medal) {
            const QPixmap picture(PraiseRankingTableDelegate::medalImage(medal));
            // A picture missing from the resources loads as a null pixmap of size 0 x 0, so this
            // check catches that too.
            QCOMPARE(picture.size(), QSize(80, 80));
        }
        QVERIFY(PraiseRankingTableDelegate::medalImage(-1).isEmpty());
        // The file is twice the 140 x 140 of the label that shows it.
        QCOMPARE(QPixmap(QStringLiteral(":/Image/PraiseRanking/icon_empty.png")).size(), QSize(280, 280));
        m_service.setReply("/course/praise/info", praiseList({}));
        PraiseRankingWidget dialog;
        QVERIFY(dialog.findChild<QFrame *>(QStringLiteral("PraiseRankingWidget_container")));
        QCOMPARE(dialog.findChild<QFrame *>(QStringLiteral("PraiseRankingWidget_container"))->size(), QSize(506, 515));
        QCOMPARE(dialog.tableView()->objectName(), QStringLiteral("PraiseRankingTableView"));
    }

    // The dialog with medals, and empty, for the pictures folder.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("no screenshot folder");
        QDir().mkpath(dir);
        const QList<QPair<QString, QJsonArray>> shots{
            {QStringLiteral("ranking-medals.png"),
             QJsonArray{entry(11, 9), entry(12, 9), entry(30, 7), entry(13, 5), entry(20, 3)}},
            {QStringLiteral("ranking-empty.png"), QJsonArray()}};
        for (const auto &shot : shots) {
            m_service.setReply("/course/praise/info", praiseList(shot.second));
            // A new dialog for each shot makes a new request, which picks up the reply just set.
            PraiseRankingWidget dialog;
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QVERIFY(loaded(*dialog.tableView()));
            // The lists hold no zero counts, so each entry must have its row before the picture is
            // taken.
            QCOMPARE(dialog.tableView()->model()->rowCount(), shot.second.size());
            QCoreApplication::processEvents();
            QVERIFY(dialog.grab().save(dir + QLatin1Char('/') + shot.first));
        }
    }
};

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPraiseRanking)
#include "tst_praiseranking.moc"
