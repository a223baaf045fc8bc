// Pictures of the login dialog in each page, for people to look at. Written to the folder named
// by TAVRIN_SCREENSHOT_DIR (the build folder's screenshots/signin).
#include "globalconfig.h"
#include "klocale.h"
#include "paccountloginwidget.h"
#include "pautologinwidget.h"
#include "ploginedit.h"
#include "plogindialog.h"
#include "plogineditwidget.h"
#include "ploginmanager.h"
#include "ploginverifyeditwidget.h"
#include "ploginwidget.h"
#include "presetpasswordwidget.h"
#include "puengine.h"
#include "roundimglabel.h"
#include "pverifyloginwidget.h"
#include "serverconfig.h"
#include "temphome.h"
#include "testservice.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

// One dialog goes through its pages in pages(), and shoot() saves a numbered picture at each stop.
// A failed check inside shoot() returns from shoot() alone, so the case is marked failed but the
// walk goes on and the later pictures are still written.
class TestLoginScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Runs also when initTestCase() failed before a dialog existed; deleting the null pointer then
    // does nothing.
    void cleanupTestCase() { delete m_dialog; }
    void pages();

private:
    void shoot(const QString &name);

    TempHome m_home;
    TestService m_service;
    QString m_dir;
    // Turns null if the dialog deletes itself, so the delete in cleanupTestCase() cannot hit it a
    // second time.
    QPointer<PLoginDialog> m_dialog;
};

void TestLoginScreens::initTestCase()
{
    QVERIFY(m_home.isValid());
    // The fallback counts only while the variable is unset, and depends on the directory the
    // program was started from.
    m_dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR", QDir::currentPath() + QStringLiteral("/screenshots/signin"));
    QVERIFY(QDir().mkpath(m_dir));
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    KX::ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
    KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    PUEngine::initThemeColors();
    PUEngine::setTheme(1);
    // The application's sheets, as the program applies them.
    QByteArray sheets;
    // The order matters: between rules of equal weight the later sheet wins. A path that cannot be
    // opened is passed over.
    for (const QString &path : {QStringLiteral(":/skin.css"), QStringLiteral(":/style/skin.css"), QStringLiteral(":/all.css")}) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            sheets += file.readAll() + '\n';
    }
    // Each call replaces the sheet set before it, which is why the texts are joined first and set
    // once.
    qApp->setStyleSheet(QString::fromUtf8(sheets));
}

void TestLoginScreens::shoot(const QString &name)
{
    QTest::qWait(150); // a few frames of the spinner and the layout settle
    // grab() renders the widget itself, so other windows lying over the dialog do not get into the
    // picture.
    const QPixmap picture = m_dialog->grab();
    QVERIFY(!picture.isNull());
    const QString path = m_dir + QLatin1Char('/') + name + QStringLiteral(".png");
    QVERIFY2(picture.save(path), qPrintable(path));
    // Not a blank picture: the page drew text and images in many shades.
    const QImage image = picture.toImage();
    QSet<QRgb> shades;
    // Every second pixel in both directions is enough: 400 by 700 pixels give 200 x 350 = 70000
    // samples.
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2)
            shades.insert(image.pixel(x, y));
    }
    QVERIFY2(shades.size() > 50, qPrintable(name));
}

void TestLoginScreens::pages()
{
    // The token sign-in is held back so the auto-login page can be pictured while it waits.
    TestService::Reply slow = TestService::Reply::json(R"({"code":1,"msg":"no","data":{}})");
    // A minute outlasts the two auto-login pictures, so no reply changes the page while they are
    // taken.
    slow.delayMs = 60000;
    m_service.setReply("/user/auth/login/token", slow);
    // No password, only a token: the auto-login has just the held-back request to wait for.
    KX::GlobalConfig::GetInstance().SetLoginInfo(QStringLiteral("13800138000"), QByteArray(), 0);
    KX::GlobalConfig::GetInstance().SetToken(QStringLiteral("tok"));

    m_dialog = new PLoginDialog;
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    PLoginWidget *stack = m_dialog->loginWidget();

    shoot(QStringLiteral("01_password_empty"));

    PAccountLoginWidget *account = stack->accountPage();
    account->setAccount(QStringLiteral("13800138000"));
    account->passwordRow()->lineEdit()->setText(QStringLiteral("Secret123"));
    account->showErrorTip(QStringLiteral("账号或密码错误"));
    shoot(QStringLiteral("02_password_filled_error"));

    stack->slotAcc2VerifyLogin();
    PVerifyLoginWidget *verify = stack->verifyPage();
    // The countdown is started directly, so no code request goes out. Stopping its timer freezes
    // the number, which would otherwise vary with the speed of the run.
    verify->verifyRow()->startCountdown();
    verify->verifyRow()->countdownTimer()->stop();
    verify->verifyRow()->lineEdit()->setText(QStringLiteral("1234"));
    shoot(QStringLiteral("03_sms_countdown"));

    // The reset page is opened by a button of the account page, so the walk returns there first.
    stack->slotVerify2AccLogin();
    QTest::mouseClick(account->resetButton(), Qt::LeftButton);
    PResetPasswordWidget *reset = stack->resetPage();
    shoot(QStringLiteral("04_reset_empty"));
    reset->newPasswordRow()->lineEdit()->setText(QStringLiteral("abc"));
    reset->showTip(QStringLiteral("两次输入新密码不一致"), true);
    shoot(QStringLiteral("05_reset_error"));

    QTest::mouseClick(stack->backButton(), Qt::LeftButton);
    m_dialog->startAutoLogin();
    QCOMPARE(stack->stack()->currentWidget(), stack->autoLoginPage());
    // The avatar is scaled on the thread pool, then drawn.
    auto *avatar = stack->autoLoginPage()->findChild<KX::RoundImgLabel *>();
    QVERIFY(avatar);
    QTRY_VERIFY(!avatar->pixmap(Qt::ReturnByValue).isNull());
    shoot(QStringLiteral("06_auto_login"));
    // Set by hand, as the token reply that could lead here is still held back.
    stack->autoLoginPage()->setOnState(PAutoLoginWidget::NetworkFailed);
    shoot(QStringLiteral("07_auto_login_network_error"));
}

QTEST_MAIN(TestLoginScreens)
#include "tst_loginscreens.moc"
