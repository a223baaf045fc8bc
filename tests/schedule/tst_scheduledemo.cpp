// The schedule against the demo service: its days and the finished pages.
#include "paccountsessionprovider.h"
#include "courseinfoboxwidget.h"
#include "courselistfuturewidget.h"
#include "courselisthistorywidget.h"
#include "coursetreecontentitemwidget.h"
#include "coursetreetoplevelitemwidget.h"
#include "coursetreewidget.h"
#include "demoserviceprocess.h"
#include "klocale.h"
#include "pcoursemanager.h"
#include "pdownloadmanager.h"
#include "ploginmanager.h"
#include "ppathmanager.h"
#include "servicetrust.h"
#include "temphome.h"
#include "wyxlog.h"

#include <QLabel>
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

QTEST_MAIN(TestScheduleDemo)
#include "tst_scheduledemo.moc"
