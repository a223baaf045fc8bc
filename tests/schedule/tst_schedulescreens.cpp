// Pictures of the course list page against the demo service, on the shared display, in the folder
// named by TAVRIN_SCREENSHOT_DIR (the build folder's screenshots/schedule): both tabs with their
// cards (the running meetings urgent), the join dialog with the service's refusal, the empty and
// the network-error tips.
#include "appinit.h"
#include "courseinfoboxwidget.h"
#include "courselistbasewidget.h"
#include "demoserviceprocess.h"
#include "globalnetworkmanager.h"
#include "klocale.h"
#include "paccountsessionprovider.h"
#include "pcourselistoperationwidget.h"
#include "pcourselisttabwidget.h"
#include "pcourselistwidget.h"
#include "pcustominputdialog.h"
#include "pcustominputwidget.h"
#include "pdownloadmanager.h"
#include "ploginmanager.h"
#include "ppathmanager.h"
#include "psignalmiddleware.h"
#include "puicontexthbutton.h"
#include "puengine.h"
#include "roundimglabel.h"
#include "scheduleviewv2.h"
#include "servicetrust.h"
#include "temphome.h"
#include "tippanel.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

using namespace KX;

// Shows the course list page at a fixed size, fed by a demo service, brings it into one state
// after another and saves a picture of each. One page and one login serve all the tests, and the
// order counts: finishedTab() returns to the upcoming tab that the later tests work on, emptyTip()
// replaces the service's schedule, and networkErrorTip() leaves the list request failing. Some
// checks on what is drawn run before the picture is taken.
class TestScheduleScreens : public QObject
{
    Q_OBJECT
private:
    TempHome m_home;
    DemoServiceProcess m_demo;
    QString m_dir;
    // Held by pointer so that cleanupTestCase() can destroy it at a chosen moment, before the
    // network thread ends.
    std::unique_ptr<PCourseListWidget> m_page;

    void save(const QPixmap &picture, const QString &name)
    {
        QVERIFY(!picture.isNull());
        const QString path = m_dir + QLatin1Char('/') + name + QStringLiteral(".png");
        QVERIFY2(picture.save(path), qPrintable(path));
    }

    void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

    CourseListBaseWidget *list(ScheduleViewV2 *view) const { return view->listWidget(); }

    // Every card of the list on show has drawn its host picture.
    bool picturesDrawn(CourseListBaseWidget *list) const
    {
        const QList<CourseInfoBoxWidget *> cards = list->findChildren<CourseInfoBoxWidget *>();
        // No cards means that the list has not loaded yet; returning false keeps the polling
        // callers waiting instead of letting an empty list pass.
        if (cards.isEmpty())
            return false;
        for (CourseInfoBoxWidget *card : cards) {
            // Hidden cards do not hold up the answer.
            if (!card->isVisible())
                continue;
            for (RoundImgLabel *photo : card->findChildren<RoundImgLabel *>())
                if (photo->pixmap(Qt::ReturnByValue).isNull())
                    return false;
        }
        return true;
    }

    // The spy listens to the given view, but the refresh goes to the current one. The two must be
    // the same, or the wait runs out after 15 seconds.
    void reload(ScheduleViewV2 *view)
    {
        QSignalSpy done(list(view), &CourseListBaseWidget::sigTreeRefreshDone);
        m_page->refreshCurrentView();
        QVERIFY(done.wait(15000));
    }

private slots:
    void initTestCase()
    {
        m_dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR");
        // The folder has no default: without the variable the setup fails and no test runs.
        QVERIFY(!m_dir.isEmpty());
        // Creates missing parent folders too and succeeds if the folder is already there.
        QVERIFY(QDir().mkpath(m_dir));
        QVERIFY2(m_demo.start(), qPrintable(m_demo.errorString()));
        qputenv("TAVRIN_SERVICE_FILE", m_demo.descriptionFile().toUtf8());
        QVERIFY(InstallServiceTrust());
        PAccountSessionProvider::install(); // as start-up does
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        PUEngine::initThemeColors();
        qApp->setStyleSheet(KX::ApplicationStyleSheet());
        GlobalNetworkManager::instance()->startThread();
        PDownloadManager::install();
        PPathManager::getInstance()->setUserId(QStringLiteral("10001"));
        PLoginManager::LoginInfo info;
        info.uid = 10001;
        info.phone = m_demo.account().value(QStringLiteral("phone")).toString();
        info.token = m_demo.signIn();
        info.monitor = 1;
        info.trial_course_status = 1;
        PLoginManager::getInstance()->setInfo(info);

        // Made last, when the theme, the strings, the network thread and the login are in place.
        m_page = std::make_unique<PCourseListWidget>();
        m_page->setStyleSheet(QStringLiteral("PCourseListWidget { background: #FFFFFF; }"));
        // The fixed size keeps the layout of the pictures the same from run to run.
        m_page->setGeometry(40, 40, 1100, 720);
        m_page->show();
        // The tests click on the page and grab it, so it has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    }
    void cleanupTestCase()
    {
        m_page.reset();
        GlobalNetworkManager::instance()->exitThread();
    }

    void upcomingTab()
    {
        // The page opens on the upcoming tab, so no click is needed here.
        CourseListBaseWidget *upcoming = list(m_page->futureView());
        QTRY_VERIFY_WITH_TIMEOUT(picturesDrawn(upcoming), 15000);
        // The demo's seven-digit invitation codes are shown whole.
        int codes = 0;
        for (PUIconTextHButton *item : upcoming->findChildren<PUIconTextHButton *>()) {
            if (item->text() != QLatin1String("1234567"))
                continue;
            ++codes;
            // The item needs room for its icon, the gap and the full text in its own font; if it
            // were narrower, the code would be cut.
            QVERIFY(item->width() >= item->iconSize().width() + item->spacing()
                                         + QFontMetrics(item->textFont()).horizontalAdvance(item->text()));
        }
        // Makes sure that at least one code was found and measured.
        QVERIFY(codes > 0);
        save(m_page->grab(), QStringLiteral("upcoming"));
    }

    void finishedTab()
    {
        // Tab 2 is the finished list and tab 1 the upcoming one.
        click(m_page->tabBar()->tab(2));
        CourseListBaseWidget *finished = list(m_page->historyView());
        QTRY_VERIFY_WITH_TIMEOUT(picturesDrawn(finished), 15000);
        // The record and replay row belongs to the card: framed by the card's border like the
        // upper part, not loose on the page.
        const QList<QFrame *> bottoms = finished->findChildren<QFrame *>(QStringLiteral("CourseInfoHistoryBoxBottom"));
        QVERIFY(!bottoms.isEmpty());
        for (QFrame *bottom : bottoms) {
            const QImage part = bottom->grab().toImage();
            // The leftmost pixel at half height lies on the frame's left border.
            const QColor edge = part.pixelColor(0, part.height() / 2);
            // Each channel may differ by at most 11, so red may run from 224 to 246. Plain white
            // fails, because even its closest channel, blue, is 15 away (255 against 240).
            QVERIFY2(qAbs(edge.red() - 0xEB) < 12 && qAbs(edge.green() - 0xED) < 12 && qAbs(edge.blue() - 0xF0) < 12,
                     qPrintable(edge.name()));
        }
        save(m_page->grab(), QStringLiteral("finished"));
        // The later tests refresh the current view and read the upcoming list, so that tab has to
        // be on show again.
        click(m_page->tabBar()->tab(1));
    }

    void joinDialogWithTip()
    {
        click(m_page->operationBar()->button(0));
        PCustomInputDialog *dialog = m_page->invitationDialog();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QSignalSpy bus(PSignalMiddleware::getInstance(), &PSignalMiddleware::sigPublicSignal);
        // No meeting has this code: the service's refusal is the dialog's tip.
        emit dialog->sigOK(QStringLiteral("7777777"));
        // The tip is filled only when the service has answered, so it is polled.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->inputWidget()->tipLabel()->text().isEmpty(), 15000);
        QCOMPARE(dialog->inputWidget()->tipLabel()->text(), QStringLiteral("会议不存在"));
        save(dialog->grab(), QStringLiteral("join_dialog_tip"));
        dialog->close();
    }

    void emptyTip()
    {
        // The upcoming list is empty, and the finished one has a single page without entries.
        const QJsonObject empty{{QStringLiteral("upcoming"), QJsonArray()},
                                {QStringLiteral("finished_pages"), QJsonArray{QJsonArray()}}};
        m_demo.control(QStringLiteral("item"), {{QStringLiteral("name"), QStringLiteral("schedule")},
                                                {QStringLiteral("value"), empty}});
        // The page still shows the old cards; only a new load brings in the empty schedule.
        reload(m_page->futureView());
        // State 2 is the tip for an empty list, as opposed to 1 while loading and 5 after a
        // failure.
        QCOMPARE(list(m_page->futureView())->tipPanel()->state(), 2);
        QVERIFY(list(m_page->futureView())->tipPanel()->tryLink()->isVisible());
        save(m_page->grab(), QStringLiteral("empty"));
    }

    void networkErrorTip()
    {
        // The switch is not reset afterwards, so a test that loads a list has to be placed before
        // this one.
        m_demo.control(QStringLiteral("switch"), {{QStringLiteral("path"), QStringLiteral("/course/list")},
                                                  {QStringLiteral("http_status"), 502}});
        // reload() is not used here, because it waits for a finished tree refresh; the state of
        // the tip is polled instead.
        m_page->refreshCurrentView();
        QTRY_COMPARE_WITH_TIMEOUT(list(m_page->futureView())->tipPanel()->state(), 5, 15000);
        save(m_page->grab(), QStringLiteral("network_error"));
    }
};

QTEST_MAIN(TestScheduleScreens)
#include "tst_schedulescreens.moc"
