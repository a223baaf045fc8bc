// The schedule against the demo service: its days and the finished pages.
#include "paccountsessionprovider.h"
#include "courseinfoboxwidget.h"
#include "courselistfuturewidget.h"
#include "courselisthistorywidget.h"
#include "coursetreecontentitemwidget.h"
#include "coursetreetoplevelitemwidget.h"
#include "coursetreewidget.h"
#include "demoserviceprocess.h"
#include "globalnetworkmanager.h"
#include "pwebsocketmanager.h"
#include "reliable.h"
#include "klocale.h"
#include "pcoursemanager.h"
#include "pdownloadmanager.h"
#include "ploginmanager.h"
#include "ppathmanager.h"
#include "roundimglabel.h"
#include "servicetrust.h"
#include "temphome.h"
#include "wyxlog.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QtTest>

using namespace KX;

class TestScheduleDemo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void upcomingDays();
    void finishedPagesJoinTheBoundaryDay();
    void hostPicturesReachTheCards();
    void quickMeetingIsListedFirst();
    void courseOverPushLeavesTheList();

private:
    QStringList sections(CourseTreeWidget *tree) const
    {
        QStringList out;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *top = tree->topLevelItem(i);
            if (auto *header = qobject_cast<CourseTreeTopLevelItemWidget *>(tree->itemWidget(top, 0))) {
                auto *content = qobject_cast<CourseTreeContentItemWidget *>(tree->itemWidget(top->child(0), 0));
                out << header->headline()->text() + ':' + QString::number(content->cardCount());
            } else {
                out << QStringLiteral("loading");
            }
        }
        return out;
    }

    TempHome m_home;
    QString m_quickMeeting;
    DemoServiceProcess m_demo;
};

void TestScheduleDemo::initTestCase()
{
    QVERIFY2(m_demo.start(), qPrintable(m_demo.errorString()));
    qputenv("TAVRIN_SERVICE_FILE", m_demo.descriptionFile().toUtf8());
    QVERIFY(InstallServiceTrust());
    PAccountSessionProvider::install(); // as start-up does
    Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    WYX::setLogMinLevel(WYX::LOG_LEVEL_INFO);
    PDownloadManager::install();
    reliable_set_timing(60000, 3, 50, 2000);
    GlobalNetworkManager::instance()->startThread();
    PPathManager::getInstance()->setUserId(QStringLiteral("10001"));
    PLoginManager::LoginInfo info;
    info.uid = 10001;
    info.phone = m_demo.account().value(QStringLiteral("phone")).toString();
    info.token = m_demo.signIn();
    PLoginManager::getInstance()->setInfo(info);
}

void TestScheduleDemo::upcomingDays()
{
    CourseListFutureWidget list;
    QSignalSpy done(&list, &CourseListBaseWidget::sigTreeRefreshDone);
    list.refresh();
    QVERIFY(done.wait(15000));
    QCOMPARE(sections(list.tree()), (QStringList{"今天:2", "明天:2"}));
    QCOMPARE(list.tree()->findChildren<CourseInfoBoxWidget *>().size(), 4);
}

void TestScheduleDemo::finishedPagesJoinTheBoundaryDay()
{
    CourseListHistoryWidget list;
    QSignalSpy done(&list, &CourseListBaseWidget::sigTreeRefreshDone);
    list.refresh();
    QVERIFY(done.wait(15000));
    CourseTreeWidget *tree = list.tree();
    QCOMPARE(sections(tree), (QStringList{"12月19日:1", "12月18日:1", "loading"}));
    QSignalSpy finished(PCourseManager::getInstance(), &PWyxBaseRequest::sigRequestFinished);
    tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum());
    tree->onVerScrollBarMoved();
    QVERIFY(finished.wait(15000));
    QCOMPARE(sections(tree), (QStringList{"12月19日:1", "12月18日:2", "12月17日:1"}));
}

// Every demo course has a host picture: each card draws it, and one file serves them all.
void TestScheduleDemo::hostPicturesReachTheCards()
{
    CourseListFutureWidget list;
    QSignalSpy done(&list, &CourseListBaseWidget::sigTreeRefreshDone);
    list.refresh();
    QVERIFY(done.wait(15000));
    const QList<CourseInfoBoxWidget *> cards = list.tree()->findChildren<CourseInfoBoxWidget *>();
    QVERIFY(!cards.isEmpty());
    for (CourseInfoBoxWidget *card : cards) {
        const QList<RoundImgLabel *> photos = card->findChildren<RoundImgLabel *>();
        QCOMPARE(photos.size(), 1);
        RoundImgLabel *photo = photos.first();
        QTRY_VERIFY_WITH_TIMEOUT(!photo->pixmap(Qt::ReturnByValue).isNull(), 15000);
        // The middle of the round picture is the picture's own colour, not the empty label.
        const QImage drawn = photo->pixmap(Qt::ReturnByValue).toImage();
        QCOMPARE(qAlpha(drawn.pixel(drawn.width() / 2, drawn.height() - 4)), 255);
    }
}

void TestScheduleDemo::quickMeetingIsListedFirst()
{
    QSignalSpy created(PCourseManager::getInstance(), &PCourseManager::sigCourseWithInfoOk);
    const QUuid request = PCourseManager::getInstance()->requestCreateTrialCourse();
    QVERIFY(created.wait(15000));
    QCOMPARE(created.first().at(0).toUuid(), request);
    const WYXHttp::CourseBaseInfo base = created.first().at(1).value<QSharedPointer<PCourse>>()->getBaseInfo();
    QCOMPARE(base.course_status, 1);
    QCOMPARE(base.host_uid, 10001);
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]{7}$")).match(base.course_invitation_code).hasMatch(),
             qPrintable(base.course_invitation_code));
    m_quickMeeting = base.course_id;

    CourseListFutureWidget list;
    QSignalSpy done(&list, &CourseListBaseWidget::sigTreeRefreshDone);
    list.refresh();
    QVERIFY(done.wait(15000));
    QCOMPARE(sections(list.tree()), (QStringList{"今天:3", "明天:2"}));
}

// The service reports the quick meeting over on the push channel: the upcoming list drops it
// without asking again, and the finished list has it on top.
void TestScheduleDemo::courseOverPushLeavesTheList()
{
    QVERIFY(!m_quickMeeting.isEmpty());
    CourseListFutureWidget list;
    QSignalSpy done(&list, &CourseListBaseWidget::sigTreeRefreshDone);
    list.refresh();
    QVERIFY(done.wait(15000));
    QCOMPARE(sections(list.tree()), (QStringList{"今天:3", "明天:2"}));

    PWebSocketManager::getInstance()->initConnection();
    QSignalSpy over(PCourseManager::getInstance(), &PCourseManager::sigCourseOver);
    QSignalSpy requests(PCourseManager::getInstance(), &PWyxBaseRequest::sigRequestFinished);
    QDeadlineTimer deadline(15000);
    bool delivered = false;
    while (!delivered && !deadline.hasExpired()) {
        const QJsonObject reply = m_demo.control(QStringLiteral("course/over"), {{QStringLiteral("course_id"), m_quickMeeting}});
        delivered = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("delivered")).toInt() > 0;
        if (!delivered)
            QTest::qWait(50);
    }
    QVERIFY(delivered);
    // The push may already have come while the control call waited for its answer.
    QTRY_COMPARE_WITH_TIMEOUT(over.count(), 1, 15000);
    QCOMPARE(over.first().at(0).toString(), m_quickMeeting);
    QTRY_COMPARE(sections(list.tree()), (QStringList{"今天:2", "明天:2"}));
    QCOMPARE(requests.count(), 0);
    PWebSocketManager::getInstance()->logout();

    CourseListHistoryWidget history;
    QSignalSpy historyDone(&history, &CourseListBaseWidget::sigTreeRefreshDone);
    history.refresh();
    QVERIFY(historyDone.wait(15000));
    QCOMPARE(sections(history.tree()).first(), QStringLiteral("12月19日:2"));
}

QTEST_MAIN(TestScheduleDemo)
#include "tst_scheduledemo.moc"
