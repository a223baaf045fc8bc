// Pictures of the main window after sign-in on each of its pages, its menu, about box, settings
// dialog, user card, organisation dialog and nick-name input box, on the shared display, in the
// folder named by TAVRIN_SCREENSHOT_DIR (the build folder's screenshots/mainwindow).
#include "appinit.h"
#include "aboutdlg.h"
#include "contentwidget.h"
#include "navmenuwidget.h"
#include "navwidget.h"
#include "nsstrust.h"
#include "paccountsessionprovider.h"
#include "pchangeorgdlg.h"
#include "pmyclasswebwidget.h"
#include "ppathmanager.h"
#include "psettingdlg.h"
#include "puicontexthbutton.h"
#include "roundimglabel.h"
#include "usersettingwidget.h"
#include "custominputdlg.h"
#include "demoserviceprocess.h"
#include "globalnetworkmanager.h"
#include "klocale.h"
#include "mainwindow.h"
#include "ploginmanager.h"
#include "puengine.h"
#include "reliable.h"
#include "servicetrust.h"
#include "temphome.h"
#include "webengineexit.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QStackedLayout>
#include <QtTest>

using namespace KX;

// Qt Test runs the private slots in the order they are declared, after initTestCase has started
// the demo service and the network thread. Each test builds its own window with openWindow, takes
// its pictures with save, then closes the window and waits until it is gone, so no two tests share
// a window. The login manager is a singleton, though, and keeps what the last openWindow wrote.
class TestMainWindowScreens : public QObject
{
    Q_OBJECT
public:
    explicit TestMainWindowScreens(TempHome *home) : m_home(home) {}

private:
    // Not owned: main's home outlives this object.
    TempHome *m_home;
    DemoServiceProcess m_demo;
    QString m_dir;

    // Writes the signed-in user to the login manager before the window is built, so that the
    // constructor already finds it. An empty orgName stands for a user without an organisation.
    MainWindow *openWindow(const QString &nick, const QString &orgName = QStringLiteral("示范学校"))
    {
        PLoginManager::LoginInfo info;
        info.uid = 10001;
        info.phone = m_demo.account().value(QStringLiteral("phone")).toString();
        info.token = m_demo.signIn();
        info.nick_name = nick;
        info.photo_url = m_demo.filesUrl() + QStringLiteral("photos/avatar_demo.png");
        // -1 is the id of no organisation; any name gets the id 101.
        info.org_id = orgName.isEmpty() ? -1 : 101;
        info.org_name = orgName;
        PLoginManager::getInstance()->setInfo(info);
        auto *window = new MainWindow(nullptr);
        // Closing is what deletes the window. Callers therefore hold it in a QPointer, call
        // close() and wait for the pointer to turn null; they must not delete it themselves.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        window->activateWindow();
        return window;
    }

    // A failed QVERIFY in here returns from save only. The test is marked as failed, but its
    // caller carries on with the next step.
    void save(QWidget *widget, const QString &name)
    {
        QTest::qWait(150); // the layout settles
        const QPixmap picture = widget->grab();
        QVERIFY(!picture.isNull());
        const QString path = m_dir + QLatin1Char('/') + name + QStringLiteral(".png");
        QVERIFY2(picture.save(path), qPrintable(path));
        // Not a blank picture.
        const QImage image = picture.toImage();
        QSet<QRgb> shades;
        // Every third pixel both ways is enough: a picture of 800 x 600 gives 267 x 200 = 53400
        // samples. A plain fill has one shade and fails, since more than 8 are needed.
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                shades.insert(image.pixel(x, y));
        QVERIFY2(shades.size() > 8, qPrintable(name));
    }

private slots:
    void initTestCase()
    {
        m_dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR", QDir::currentPath() + QStringLiteral("/screenshots/mainwindow"));
        QVERIFY(QDir().mkpath(m_dir));
        // The service has to run before the steps below, which take its authority and its
        // description file.
        QVERIFY2(m_demo.start(), qPrintable(m_demo.errorString()));
        QVERIFY2(trustInNssStore(m_home->path(), m_demo.authority()), "certutil could not make the NSS store");
        PPathManager::getInstance()->setUserId(QStringLiteral("10001"));
        // Set ahead of the trust set-up and the network thread, so that whatever looks the file up
        // from there on finds it.
        qputenv("TAVRIN_SERVICE_FILE", m_demo.descriptionFile().toUtf8());
        QVERIFY(InstallServiceTrust());
        PAccountSessionProvider::install(); // as start-up does
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        reliable_set_timing(60000, 3, 50, 2000);
        GlobalNetworkManager::instance()->startThread();
        PUEngine::initThemeColors();
        PUEngine::setTheme(1);
        qApp->setStyleSheet(KX::ApplicationStyleSheet());
    }
    // The counterpart of startThread in initTestCase.
    void cleanupTestCase() { GlobalNetworkManager::instance()->exitThread(); }

    void mainWindow()
    {
        QPointer<MainWindow> window = openWindow(QStringLiteral("演示老师"));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // A turn of the event loop lets a box opened by a queued call appear, so that finding none
        // means something for this nick name.
        QCoreApplication::processEvents();
        QVERIFY(window->findChildren<CustomInputDlg *>().isEmpty());
        save(window, QStringLiteral("main"));
        window->close();
        QTRY_VERIFY(window.isNull());
    }

    void nickNameInputBox()
    {
        // This nick name brings up exactly one input box, while the one in mainWindow() brings up
        // none.
        QPointer<MainWindow> window = openWindow(QStringLiteral("Tom_1"));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_COMPARE(window->findChildren<CustomInputDlg *>().size(), 1);
        CustomInputDlg *box = window->findChildren<CustomInputDlg *>().first();
        QVERIFY(QTest::qWaitForWindowExposed(box));
        save(box, QStringLiteral("nickname"));
        // Deleting the box takes it out of the window's children before the window closes.
        delete box;
        window->close();
        QTRY_VERIFY(window.isNull());
    }

    void pages()
    {
        QPointer<MainWindow> window = openWindow(QStringLiteral("演示老师"));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        NavWidget *nav = window->navWidget();
        // The avatar arrives after the window is shown; without the wait the pictures could miss
        // it.
        QTRY_VERIFY_WITH_TIMEOUT(!nav->avatarPath().isEmpty(), 15000);
        ContentWidget *content = window->contentWidget();
        const QStringList names{QStringLiteral("page0_courses"), QStringLiteral("page1_myclass"),
                                QStringLiteral("page2_clouddisk"), QStringLiteral("page3_devicecheck")};
        // The ids are also the indexes into names. Page 0 comes last, so its check proves a switch
        // back from page 3.
        for (int id : {1, 2, 3, 0}) {
            QTest::mouseClick(nav->button(id), Qt::LeftButton);
            QCOMPARE(content->currentPage(), id);
            // The my-class page shows its web view, index 1 of its stack, only once the page has
            // loaded; an earlier picture would show the spinner.
            if (id == 1)
                QTRY_COMPARE_WITH_TIMEOUT(qobject_cast<PMyClassWebWidget *>(content->myClassPage())->stackedLayout()->currentIndex(), 1, 30000);
            save(window, names.at(id));
        }

        // Button 4 opens the menu instead of a page, so currentPage is not checked here.
        QTest::mouseClick(nav->button(4), Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(nav->menu()));
        save(nav->menu(), QStringLiteral("menu"));
        nav->menu()->close();

        // click() works on a hidden button too, so the menu can be closed before its entries are
        // used.
        nav->menu()->aboutButton()->click();
        // The pointer is tested first because the dialog need not exist yet when the wait begins.
        QTRY_VERIFY(window->aboutDialog() && window->aboutDialog()->isVisible());
        save(window->aboutDialog(), QStringLiteral("about"));
        window->aboutDialog()->close();

        nav->menu()->systemSettingButton()->click();
        QTRY_VERIFY(window->settingDialog() && window->settingDialog()->isVisible());
        save(window->settingDialog(), QStringLiteral("settings"));
        window->settingDialog()->close();

        QTest::mouseClick(nav->avatar(), Qt::LeftButton);
        UserSettingWidget *card = nav->userSetting();
        QVERIFY(QTest::qWaitForWindowExposed(card));
        save(card, QStringLiteral("usercard"));

        QTest::mouseClick(card->orgButton(), Qt::LeftButton);
        // The dialog is found among the window's children, and the wait allows for it to come some
        // time after the click.
        QTRY_COMPARE_WITH_TIMEOUT(window->findChildren<PChangeOrgDlg *>().size(), 1, 15000);
        PChangeOrgDlg *org = window->findChildren<PChangeOrgDlg *>().first();
        QVERIFY(QTest::qWaitForWindowExposed(org));
        save(org, QStringLiteral("organisation"));
        org->close();
        window->close();
        QTRY_VERIFY(window.isNull());
    }

    void cardWithoutOrganisation()
    {
        // The empty name gives org_id -1, so the card is pictured for a user with no organisation.
        QPointer<MainWindow> window = openWindow(QStringLiteral("演示老师"), QString());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::mouseClick(window->navWidget()->avatar(), Qt::LeftButton);
        UserSettingWidget *card = window->navWidget()->userSetting();
        QVERIFY(QTest::qWaitForWindowExposed(card));
        save(card, QStringLiteral("usercard_noorg"));
        window->close();
        QTRY_VERIFY(window.isNull());
    }
};

int main(int argc, char **argv)
{
    // One home for the run: the web engine reads its NSS store once, when it starts.
    TempHome home;
    // Qt wants this attribute set before the application object is built.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int result = 0;
    {
        // The inner block destroys the test, with its demo service, and then the application while
        // the home still exists.
        QApplication app(argc, argv);
        TestMainWindowScreens test(&home);
        result = QTest::qExec(&test, argc, argv);
        // Runs while the application is still alive, after the last test has closed its window.
        letClosedPagesGo();
    }
    return result;
}
#include "tst_mainwindowscreens.moc"
