// Pictures of the main window after sign-in and of its nick-name input box, on the shared display,
// in the folder named by TAVRIN_SCREENSHOT_DIR (the build folder's screenshots/mainwindow).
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

#include <QApplication>
#include <QDir>
#include <QtTest>

using namespace KX;

class TestMainWindowScreens : public QObject
{
    Q_OBJECT
private:
    TempHome m_home;
    DemoServiceProcess m_demo;
    QString m_dir;

    MainWindow *openWindow(const QString &nick)
    {
        PLoginManager::LoginInfo info;
        info.uid = 10001;
        info.phone = m_demo.account().value(QStringLiteral("phone")).toString();
        info.token = m_demo.signIn();
        info.nick_name = nick;
        PLoginManager::getInstance()->setInfo(info);
        auto *window = new MainWindow(nullptr);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        window->activateWindow();
        return window;
    }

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
        QVERIFY2(m_demo.start(), qPrintable(m_demo.errorString()));
        qputenv("TAVRIN_SERVICE_FILE", m_demo.descriptionFile().toUtf8());
        QVERIFY(InstallServiceTrust());
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        reliable_set_timing(60000, 3, 50, 2000);
        GlobalNetworkManager::instance()->startThread();
        PUEngine::initThemeColors();
        PUEngine::setTheme(1);
        QByteArray sheets;
        for (const QString &path : {QStringLiteral(":/skin.css"), QStringLiteral(":/style/skin.css"), QStringLiteral(":/all.css")}) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                sheets += file.readAll() + '\n';
        }
        qApp->setStyleSheet(QString::fromUtf8(sheets));
    }
    void cleanupTestCase() { GlobalNetworkManager::instance()->exitThread(); }

    void mainWindow()
    {
        QPointer<MainWindow> window = openWindow(QStringLiteral("演示老师"));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCoreApplication::processEvents();
        QVERIFY(window->findChildren<CustomInputDlg *>().isEmpty());
        save(window, QStringLiteral("main"));
        window->close();
        QTRY_VERIFY(window.isNull());
    }

    void nickNameInputBox()
    {
        QPointer<MainWindow> window = openWindow(QStringLiteral("Tom_1"));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_COMPARE(window->findChildren<CustomInputDlg *>().size(), 1);
        CustomInputDlg *box = window->findChildren<CustomInputDlg *>().first();
        QVERIFY(QTest::qWaitForWindowExposed(box));
        save(box, QStringLiteral("nickname"));
        delete box;
        window->close();
        QTRY_VERIFY(window.isNull());
    }
};

QTEST_MAIN(TestMainWindowScreens)
#include "tst_mainwindowscreens.moc"
