/*
 * Drives the login dialog and its pages against a local HTTPS service with scripted replies:
 * password, SMS code, password reset, auto-login from a stored record, and the return after a
 * logout. A case typically stores a record, sets replies, opens the dialog, works its widgets, and
 * compares the page, the requests received and the record left behind. Checks made straight after
 * a click see the state before any reply; QTRY_ checks wait for the reply. The record and several
 * singletons outlive a case, so init() resets them. settle() must come before a check that nothing
 * was sent.
 */
#include "globalconfig.h"
#include "klocale.h"
#include "lottieview.h"
#include "mainwindow.h"
#include "paccountloginwidget.h"
#include "pautologinwidget.h"
#include "ploginedit.h"
#include "plogindialog.h"
#include "plogineditwidget.h"
#include "ploginmanager.h"
#include "plogintabwidget.h"
#include "ploginverifyeditwidget.h"
#include "ploginwidget.h"
#include "ppathmanager.h"
#include "ppinyinengine.h"
#include "presetpasswordwidget.h"
#include "pverifyloginwidget.h"
#include "pversion.h"
#include "pwebsocketmanager.h"
#include "serverconfig.h"
#include "sessionflow.h"
#include "temphome.h"
#include "testservice.h"
#include "toastwidget.h"
#include "websocketlistener.h"
#include "zoneframewrapper.h"

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

using Reply = TestService::Reply;

namespace {
const QString kPhone = QStringLiteral("13800138000");
// What the phone edit displays, in groups of 3, 4 and 4. account() and the request bodies carry
// the plain digits of kPhone.
const QString kGrouped = QStringLiteral("138 0013 8000");
const QString kNetError = QStringLiteral("网络错误，请检查网络");
const QString kWrongPhone = QStringLiteral("请输入正确手机号");
const QString kRuleError = QStringLiteral("密码需8-32位字符，且同时包含字母与数字");

// Builds a reply body; with data left out, "data" is still there as an empty object.
QByteArray envelope(int code, const QString &msg, const QJsonObject &data = QJsonObject())
{
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("msg"), msg},
                                     {QStringLiteral("data"), data}})
        .toJson();
}

// One success body serves the password, SMS and token sign-ins. The cases pass different tokens,
// so the stored token tells which reply was used.
QByteArray signInData(const QString &token)
{
    return envelope(0, QString(),
                    QJsonObject{{QStringLiteral("uid"), 1001}, {QStringLiteral("phone"), kPhone},
                                {QStringLiteral("token"), token}, {QStringLiteral("nick_name"), QStringLiteral("小明")},
                                {QStringLiteral("org_id"), 7}, {QStringLiteral("org_name"), QStringLiteral("Seven")}});
}

// A cd_secs of 0 means the code was sent; a higher number makes the pages ask the user to wait
// that many seconds.
QByteArray codeReply(int waitSecs) { return envelope(0, QString(), QJsonObject{{QStringLiteral("cd_secs"), waitSecs}}); }

// The phones of the later requests that settle() sends start so; each call has its own.
const QByteArray kProbePhones = "1390000";

// Looks for the digits in the raw body, so no case may use a phone containing 1390000 for its own
// requests. kPhone does not contain it.
bool isProbe(const TestService::Request &request)
{
    return request.path == "/user/auth/msg/code" && request.body.contains(kProbePhones);
}

// The code requests of the case's own pages; a late resend of a probe may come in any case.
QList<TestService::Request> codeRequests(const TestService &service)
{
    QList<TestService::Request> own;
    for (const TestService::Request &request : service.requests("/user/auth/msg/code"))
        if (!isProbe(request))
            own << request;
    return own;
}

// The account paths a service saw, in order; the main window's keep-alive and the later
// requests of settle() left out.
QStringList accountPaths(const TestService &service, const QByteArray &prefix = "/user/auth/")
{
    QStringList paths;
    for (const TestService::Request &request : service.requests()) {
        // The keep-alive is dropped because the main window sends it at its own time, which would
        // make the exact comparison of path lists unstable.
        if (request.path.startsWith(prefix) && request.path != "/user/auth/keepalive" && !isProbe(request))
            paths << QString::fromLatin1(request.path);
    }
    return paths;
}
// The narrower prefix leaves out code and reset requests, so a list shows just the sign-in
// attempts and their order.
QStringList signInPaths(const TestService &service) { return accountPaths(service, "/user/auth/login/"); }

// A body that is not a JSON object gives an empty one. Its fields then read as empty strings and
// the comparison fails cleanly.
QJsonObject bodyOf(const TestService::Request &request) { return QJsonDocument::fromJson(request.body).object(); }

// Returns the first main window found, hidden or not, or null when there is none; a case that
// needs it on screen checks isVisible() as well.
KX::MainWindow *mainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<KX::MainWindow *>(widget))
            return window;
    }
    return nullptr;
}

// Skips hidden dialogs, since a closed one may linger among the top-level widgets until its
// deferred deletion.
PLoginDialog *visibleLoginDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<PLoginDialog *>(widget);
        if (dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Takes direct children only, so a toast on the stack is not mixed up with one on a page inside
// it. That lets a case check where the toast appeared.
QStringList toastTexts(QWidget *parent)
{
    QStringList texts;
    for (KX::ToastWidget *toast : parent->findChildren<KX::ToastWidget *>(QString(), Qt::FindDirectChildrenOnly))
        texts << toast->text();
    return texts;
}

// The login record as the cases compare it. The flag names the form of pwd: 0 plain, 1 scrambled
// with the account, 2 hashed, 3 protected in the file. A record without a password has flag 0 as
// well.
struct Stored
{
    QString account;
    QByteArray pwd;
    int flag = 0;
    QString token;
};

// Reads through GlobalConfig, which hands back a password of form 3 in plain text. What really
// lies on disk has to be checked with iniText().
Stored stored()
{
    Stored s;
    KX::GlobalConfig::GetInstance().GetLoginInfo(s.account, s.pwd, s.flag);
    KX::GlobalConfig::GetInstance().GetToken(s.token);
    return s;
}

// Writes account, password, form and token together, so no field of an earlier record survives.
// Empty values clear the record.
void store(const QString &account, const QByteArray &pwd, int flag, const QString &token)
{
    KX::GlobalConfig::GetInstance().SetLoginInfo(account, pwd, flag);
    KX::GlobalConfig::GetInstance().SetToken(token);
}

// The raw file, for checks that no secret stands in it. A file that cannot be opened reads as
// empty, so the cases also read the record back through stored().
QByteArray iniText()
{
    QFile file(KX::GlobalConfig::GetInstance().FilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Qt Test runs the cases in the order of their declaration, with init() and cleanup() around each
// case and each data row.
class TestSignInRoads : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dialogForm();
    void dialogPlacement_data();
    void dialogPlacement();
    void passwordPageInputs();
    void passwordRoad();
    void passwordRoadErrors_data();
    void passwordRoadErrors();
    void smsRoad();
    void smsCodeReplies_data();
    void smsCodeReplies();
    void smsNumberChecks();
    void smsSignInError();
    void resetRules_data();
    void resetRules();
    void resetRoad();
    void resetCodeReplies_data();
    void resetCodeReplies();
    void autoLogin_data();
    void autoLogin();
    void autoLoginNetworkFailureAndRetry();
    void earlierRecordsMigrate_data();
    void earlierRecordsMigrate();
    void autoLoginAvatar_data();
    void autoLoginAvatar();
    void logoutBringsBackTheDialog();

private:
    PLoginDialog *openDialog();
    // Before a check that nothing was sent: a code request from another page, sent after
    // whatever the case did, reaches the service, so what the case sent has arrived too.
    // accountPaths() leaves it out.
    void settle();

    TestService m_service;
    // This home lasts for the whole run, while m_home is made in init() and dropped in cleanup().
    QScopedPointer<TempHome> m_suiteHome;
    QScopedPointer<TempHome> m_home;
    // Goes null when the dialog is deleted, which is how the cases see that it closed after a
    // sign-in.
    QPointer<PLoginDialog> m_dialog;
};

void TestSignInRoads::settle()
{
    // Static, so the numbers go on over the cases: the first call uses 13900001001, the next
    // 13900001002. A late resend of an earlier probe therefore cannot pass for this one.
    static int calls = 0;
    const QByteArray phone = kProbePhones + QByteArray::number(1000 + ++calls);
    const auto arrived = [this, phone] {
        for (const TestService::Request &request : m_service.requests("/user/auth/msg/code"))
            if (request.body.contains(phone))
                return true;
        return false;
    };
    // A page of its own, outside the dialog, so the pages under test are not touched by the
    // probing click.
    PVerifyLoginWidget probe;
    probe.setAccount(QString::fromLatin1(phone));
    QPushButton *fetch = probe.verifyRow()->fetchButton();
    QVERIFY(fetch->isEnabled());
    QTest::mouseClick(fetch, Qt::LeftButton);
    // What the reply says does not matter here, only that the request arrived. A failure returns
    // from settle() alone; the caller runs on, but the case counts as failed.
    QTRY_VERIFY(arrived());
}

void TestSignInRoads::initTestCase()
{
    m_suiteHome.reset(new TempHome);
    // Checked before any record is stored: the cases overwrite the login record, and it must be
    // the one in the temporary home and not the user's own.
    QVERIFY(KX::GlobalConfig::GetInstance().FilePath().startsWith(m_suiteHome->path()));
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    KX::ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
    // The cases compare the Chinese texts on the pages, so this table has to be loaded before the
    // first page is built.
    KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    // The main window opens the push channel: keep it on this machine.
    PWebSocketManager::getInstance()->listener()->setEndpoint(QStringLiteral("127.0.0.1:1"));
}

void TestSignInRoads::init()
{
    m_home.reset(new TempHome);
    m_service.clear();
    // These objects live as long as the program. Without the resets a case would begin with the
    // account, avatar key, nickname or user folder of the case before it.
    PLoginManager::getInstance()->setInfo(PLoginManager::LoginInfo());
    store(QString(), QByteArray(), 0, QString());
    KX::GlobalConfig::GetInstance().SetAvatar(QString());
    KX::GlobalConfig::GetInstance().SetNickName(QString());
    PPathManager::getInstance()->setUserId(QString());
}

void TestSignInRoads::cleanup()
{
    // Guarded: deleting one window also deletes the pop-ups it owns.
    QList<QPointer<QWidget>> windows;
    for (QWidget *widget : QApplication::topLevelWidgets())
        windows << widget;
    for (const QPointer<QWidget> &widget : windows)
        if (qobject_cast<PUDialog *>(widget.data()))
            delete widget.data();
    // Finishes pending deletions now, so that mainWindow() and visibleLoginDialog() cannot find a
    // window of this case in the next one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Dropped last, after the windows, so that nothing they do while being deleted finds the
    // folder gone.
    m_home.reset();
}

PLoginDialog *TestSignInRoads::openDialog()
{
    // Built by the session flow and not with new, because it is the flow that opens the main
    // window after a sign-in. The dialog deletes itself on closing, so later checks must go
    // through m_dialog and not the returned pointer.
    m_dialog = KX::SessionFlow::instance()->newLoginDialog();
    m_dialog->show();
    return m_dialog;
}

void TestSignInRoads::dialogForm()
{
    PLoginDialog *dialog = openDialog();
    QCOMPARE(dialog->objectName(), QStringLiteral("PLoginDialog"));
    // The shadow's width is added once to each side length: a shadow width of 5 gives 390 by 682.
    QCOMPARE(dialog->size(), QSize(385 + dialog->shadowWidth(), 677 + dialog->shadowWidth()));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Orvane会议"));
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    PLoginWidget *stack = dialog->loginWidget();
    QCOMPARE(stack->stack()->currentWidget(), stack->accountPage());
    QVERIFY(stack->backButton()->isHidden());
    QCOMPARE(stack->versionLabel()->text(), PVersion::current().toString());
    // Closing only schedules the deletion, hence the wait for the pointer to turn null.
    dialog->close();
    QTRY_VERIFY(m_dialog.isNull());
}

void TestSignInRoads::dialogPlacement_data()
{
    QTest::addColumn<QSize>("parentSize");
    QTest::addColumn<QPoint>("expected"); // within the parent; (-1, -1): the dialog stays put
    // A default QSize is invalid, and that is what tells dialogPlacement() to create no parent.
    QTest::newRow("no parent") << QSize() << QPoint(-1, -1);
    // For a dialog of 390 by 682: x is (1000 - 390) / 2 = 305, and y is (900 - 682) / 2 = 109,
    // less 40 = 69.
    QTest::newRow("centred, raised by 40") << QSize(1000, 900) << QPoint(305, 69);
    // x is (600 - 390) / 2 = 105. y would be (500 - 682) / 2 - 40 = -131, above the parent's top
    // edge, and becomes 0.
    QTest::newRow("small parent clamps y to 0") << QSize(600, 500) << QPoint(105, 0);
}

void TestSignInRoads::dialogPlacement()
{
    QFETCH(QSize, parentSize);
    QFETCH(QPoint, expected);
    QScopedPointer<QWidget> parent;
    if (parentSize.isValid()) {
        parent.reset(new QWidget);
        parent->resize(parentSize);
        parent->move(50, 60);
        parent->show();
    }
    auto *dialog = new PLoginDialog(parent.data());
    m_dialog = dialog;
    // Set before show(): without a parent the dialog must still be here afterwards, with one it
    // must have moved away to the centred place.
    dialog->move(37, 41);
    dialog->show();
    if (expected.x() < 0)
        QCOMPARE(dialog->pos(), QPoint(37, 41));
    else
        QCOMPARE(dialog->pos(), parent->mapToGlobal(expected));
    // Deleted before the scoped parent goes. On an early return from a failed check the parent
    // deletes it as its child.
    delete dialog;
}

void TestSignInRoads::passwordPageInputs()
{
    // The page stands alone, without a dialog around it, so its signals reach just the spies and
    // no sign-in is sent.
    PAccountLoginWidget page;
    QSignalSpy start(&page, &PAccountLoginWidget::sigLoginStart);
    QSignalSpy reset(&page, &PAccountLoginWidget::sigResetPwd);
    QSignalSpy toSms(&page, &PAccountLoginWidget::sigChange2VerifyLogin);
    QLineEdit *phone = page.accountRow()->lineEdit();
    QLineEdit *password = page.passwordRow()->lineEdit();
    QPushButton *login = page.loginButton();
    QCOMPARE(login->text(), QStringLiteral("登 录"));

    // An empty account still goes with the reset request.
    QTest::mouseClick(page.resetButton(), Qt::LeftButton);
    QCOMPARE(reset.last().first().toString(), QString());

    // The login button needs text in both fields; the password alone, typed next, is not enough.
    QVERIFY(!login->isEnabled());
    QTest::keyClicks(password, QStringLiteral("Secret123"));
    QVERIFY(!login->isEnabled());
    QTest::keyClicks(phone, kPhone);
    QVERIFY(login->isEnabled());
    QCOMPARE(page.account(), kPhone);
    QCOMPARE(page.password(), QStringLiteral("Secret123"));

    phone->clear();
    // Emptying the phone must switch the button off again, though the password is still there.
    QVERIFY(!login->isEnabled());
    // Return acts like the button, also while it is disabled, under the same check.
    QTest::keyClick(password, Qt::Key_Return);
    QCOMPARE(start.count(), 0);
    page.setAccount(kPhone);
    QCOMPARE(phone->text(), kGrouped);
    QVERIFY(login->isEnabled());
    // Both fields are filled, so only the button's own state differs. Enter must still start the
    // login, which shows that the key does not go through the button.
    login->setEnabled(false);
    QTest::keyClick(phone, Qt::Key_Enter);
    QCOMPARE(start.count(), 1);
    login->setEnabled(true);

    // Spaces alone keep the button enabled but start nothing.
    password->setText(QStringLiteral("   "));
    QVERIFY(login->isEnabled());
    QTest::mouseClick(login, Qt::LeftButton);
    QTest::keyClick(password, Qt::Key_Return);
    QCOMPARE(start.count(), 1);

    // With an account filled in, the reset request carries the plain digits and not the grouped
    // text on display.
    QTest::mouseClick(page.resetButton(), Qt::LeftButton);
    QCOMPARE(reset.last().first().toString(), kPhone);
    QTest::mouseClick(page.tabWidget()->switchButton(), Qt::LeftButton);
    QCOMPARE(toSms.count(), 1);

    // The page is never shown, so isVisible() would be false for every widget in it. isHidden()
    // tells whether the widget itself was hidden, and works without a window.
    QVERIFY(page.errorLabel()->isHidden());
    page.showErrorTip(QStringLiteral("x"));
    QVERIFY(!page.errorLabel()->isHidden());
    QVERIFY(!page.errorIcon()->isHidden());
    // Changes the button's text and disables the whole page, not just the button; setLoginIdle()
    // must undo both.
    page.setLoggingIn();
    QCOMPARE(login->text(), QStringLiteral("正在登录"));
    QVERIFY(!page.isEnabled());
    page.setLoginIdle();
    QCOMPARE(login->text(), QStringLiteral("登 录"));
    QVERIFY(page.isEnabled());
}

void TestSignInRoads::passwordRoad()
{
    m_service.setReply("/user/auth/login/pwd", Reply::json(signInData(QStringLiteral("tok-1"))));
    PLoginDialog *dialog = openDialog();
    PLoginWidget *stack = dialog->loginWidget();
    PAccountLoginWidget *page = stack->accountPage();
    QTest::keyClicks(page->accountRow()->lineEdit(), kPhone);
    QTest::keyClicks(page->passwordRow()->lineEdit(), QStringLiteral("Secret123"));
    QTest::mouseClick(page->loginButton(), Qt::LeftButton);
    // No event loop has run since the click, so the reply cannot have been handled yet. This is
    // the waiting state: both sign-in pages show it, the stack is locked and the user id is
    // already set.
    QCOMPARE(page->loginButton()->text(), QStringLiteral("正在登录"));
    QCOMPARE(stack->verifyPage()->loginButton()->text(), QStringLiteral("正在登录"));
    QVERIFY(!stack->isEnabled());
    QCOMPARE(PPathManager::getInstance()->userId(), kPhone);

    QTRY_VERIFY(mainWindow());
    // The main window comes first and the dialog goes after it, so the two waits are separate.
    QTRY_VERIFY(m_dialog.isNull());
    QVERIFY(mainWindow()->isVisible());
    QVERIFY(mainWindow()->testAttribute(Qt::WA_DeleteOnClose));

    const QList<TestService::Request> sent = m_service.requests("/user/auth/login/pwd");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(bodyOf(sent.first()).value(QStringLiteral("phone")).toString(), kPhone);
    // The service gets the hash; the typed password does not go over the line.
    QCOMPARE(bodyOf(sent.first()).value(QStringLiteral("pwd")).toString(),
             PLoginManager::hashPassword(QStringLiteral("Secret123")));

    // The record for the next start, protected at rest.
    const Stored s = stored();
    QCOMPARE(s.account, kPhone);
    // Reads back in plain although the flag is 3, while the file itself must contain neither the
    // password nor the token.
    QCOMPARE(s.pwd, QByteArray("Secret123"));
    QCOMPARE(s.flag, 3);
    QCOMPARE(s.token, QStringLiteral("tok-1"));
    QVERIFY(!iniText().contains("Secret123"));
    QVERIFY(!iniText().contains("tok-1"));

    // The session was prepared before the hand-over.
    QCOMPARE(KX::GlobalConfig::GetInstance().GetNickName(), QStringLiteral("小明"));
    // The per-user folder follows from the user id, so this would fail if the session were
    // prepared before the id was set.
    QCOMPARE(KX::ZoneFrameWrapper::instance()->dataFolder(), PPathManager::getInstance()->getAppDataLocation());
    QVERIFY(PPinYinEngine::getInstance()->getPinYin(QChar(0x4E2D)).startsWith(QStringLiteral("zhong")));
}

void TestSignInRoads::passwordRoadErrors_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("shown");
    // Whether the stored password and token are erased. The account itself stays in both rows.
    QTest::addColumn<bool>("forgotten");
    QTest::newRow("refused by the service") << envelope(1002, QStringLiteral("账号或密码错误"))
                                            << QStringLiteral("账号或密码错误") << true;
    // Not JSON, so it counts as a network failure. It says nothing about the password, and the old
    // record must survive.
    QTest::newRow("broken reply") << QByteArray("<html>gateway</html>") << kNetError << false;
}

void TestSignInRoads::passwordRoadErrors()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, shown);
    QFETCH(bool, forgotten);
    // An older record is laid down first. Without it, an erased password could not be told from
    // one that was never stored.
    store(kPhone, "Old-pass1", 3, QStringLiteral("tok-old"));
    m_service.setReply("/user/auth/login/pwd", Reply::json(reply));
    PLoginDialog *dialog = openDialog();
    PLoginWidget *stack = dialog->loginWidget();
    PAccountLoginWidget *page = stack->accountPage();
    QTest::keyClicks(page->accountRow()->lineEdit(), kPhone);
    QTest::keyClicks(page->passwordRow()->lineEdit(), QStringLiteral("Wrong-pass1"));
    QTest::keyClick(page->passwordRow()->lineEdit(), Qt::Key_Return);
    QVERIFY(!stack->isEnabled());

    // The stack unlocks when the reply has been dealt with, so the checks after this line see the
    // final state.
    QTRY_VERIFY(stack->isEnabled());
    QCOMPARE(page->errorLabel()->text(), shown);
    QVERIFY(!page->errorLabel()->isHidden());
    QCOMPARE(page->loginButton()->text(), QStringLiteral("登 录"));
    // Both pages were locked at the start, so both must come back, but the error belongs to the
    // password page alone.
    QVERIFY(page->isEnabled() && stack->verifyPage()->isEnabled());
    QVERIFY(stack->verifyPage()->errorLabel()->isHidden());
    QVERIFY(!mainWindow());

    const Stored s = stored();
    QCOMPARE(s.account, kPhone);
    QCOMPARE(s.pwd, forgotten ? QByteArray() : QByteArray("Old-pass1"));
    QCOMPARE(s.flag, forgotten ? 0 : 3);
    QCOMPARE(s.token, forgotten ? QString() : QStringLiteral("tok-old"));
}

void TestSignInRoads::smsRoad()
{
    // The old password belongs to the same account, so the case can show that a sign-in by SMS
    // removes it from the record.
    store(kPhone, "Old-pass1", 3, QString());
    m_service.setReply("/user/auth/msg/code", Reply::json(codeReply(0)));
    m_service.setReply("/user/auth/login/msg", Reply::json(signInData(QStringLiteral("tok-sms"))));
    PLoginDialog *dialog = openDialog();
    PLoginWidget *stack = dialog->loginWidget();
    QTest::keyClicks(stack->accountPage()->accountRow()->lineEdit(), kPhone);
    QTest::mouseClick(stack->accountPage()->tabWidget()->switchButton(), Qt::LeftButton);
    PVerifyLoginWidget *page = stack->verifyPage();
    QCOMPARE(stack->stack()->currentWidget(), page);
    // Switching pages carries the number over, so the user need not type it again.
    QCOMPARE(page->phoneRow()->lineEdit()->text(), kGrouped);
    QCOMPARE(page->tabWidget()->label()->objectName(), QStringLiteral("PLoginTabWidgetVerify"));

    QPushButton *fetch = page->verifyRow()->fetchButton();
    QVERIFY(fetch->isEnabled());
    QTest::mouseClick(fetch, Qt::LeftButton);
    // The countdown runs at once, before any answer.
    QCOMPARE(fetch->text(), QStringLiteral("重新获取(59)"));
    QVERIFY(!fetch->isEnabled());
    // The toast waits for the reply with cd_secs 0. The countdown goes on after it, as the check
    // of the fetch button shows.
    QTRY_COMPARE(toastTexts(page), QStringList{QStringLiteral("验证码已发送")});
    QVERIFY(page->errorLabel()->isHidden());
    QVERIFY(!fetch->isEnabled());
    const QList<TestService::Request> codes = codeRequests(m_service);
    QCOMPARE(codes.size(), 1);
    QCOMPARE(bodyOf(codes.first()).value(QStringLiteral("phone")).toString(), kPhone);
    // "0" asks for a sign-in code; the reset page sends "1" to the same address.
    QCOMPARE(bodyOf(codes.first()).value(QStringLiteral("biz_type")).toString(), QStringLiteral("0"));

    // The phone is filled in already, so it is the missing code that keeps the button off.
    QVERIFY(!page->loginButton()->isEnabled());
    QTest::keyClicks(page->verifyRow()->lineEdit(), QStringLiteral("1234"));
    QVERIFY(page->loginButton()->isEnabled());
    QTest::mouseClick(page->loginButton(), Qt::LeftButton);
    QTRY_VERIFY(mainWindow());
    QTRY_VERIFY(m_dialog.isNull());
    const QList<TestService::Request> logins = m_service.requests("/user/auth/login/msg");
    QCOMPARE(logins.size(), 1);
    QCOMPARE(bodyOf(logins.first()).value(QStringLiteral("code")).toString(), QStringLiteral("1234"));
    QCOMPARE(bodyOf(logins.first()).value(QStringLiteral("phone")).toString(), kPhone);
    const Stored s = stored();
    QCOMPARE(s.account, kPhone);
    // A sign-in by code leaves no password to store, so the record holds just the account and the
    // new token, with flag 0.
    QVERIFY(s.pwd.isEmpty());
    QCOMPARE(s.flag, 0);
    QCOMPARE(s.token, QStringLiteral("tok-sms"));
}

void TestSignInRoads::smsCodeReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("shown");
    // Whether the countdown started by the click still runs after the reply. If not, the user can
    // ask for a code again at once.
    QTest::addColumn<bool>("counting");
    QTest::newRow("wait 45 seconds") << codeReply(45) << QStringLiteral("请在45秒后重新获取") << false;
    // The page adds its own advice after the service's text, unlike the reset page, which shows
    // the text alone.
    QTest::newRow("service error") << envelope(1003, QStringLiteral("手机号不可用"))
                                   << QStringLiteral("手机号不可用,请检查手机号是否正确") << false;
    QTest::newRow("network failure") << QByteArray("not json") << kNetError << true;
}

void TestSignInRoads::smsCodeReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, shown);
    QFETCH(bool, counting);
    m_service.setReply("/user/auth/msg/code", Reply::json(reply));
    PVerifyLoginWidget page;
    // A reset page beside it sees the same replies and must ignore them.
    PResetPasswordWidget other;
    // Remembered before the click, so the case can prove that the tip on the other page did not
    // change.
    const QString otherTip = other.tipLabel()->text();
    page.setAccount(kPhone);
    QPushButton *fetch = page.verifyRow()->fetchButton();
    QTest::mouseClick(fetch, Qt::LeftButton);
    QTRY_COMPARE(page.errorLabel()->text(), shown);
    QVERIFY(!page.errorLabel()->isHidden());
    // The timer, the button and its text must agree: while it counts, the button is off and shows
    // the remaining seconds.
    QCOMPARE(page.verifyRow()->countdownTimer()->isActive(), counting);
    QCOMPARE(fetch->isEnabled(), !counting);
    QCOMPARE(fetch->text().startsWith(QStringLiteral("重新获取")), counting);
    QCOMPARE(other.tipLabel()->text(), otherTip);
    QVERIFY(other.errorIcon()->isHidden());
    QVERIFY(!other.verifyRow()->countdownTimer()->isActive());
}

void TestSignInRoads::smsNumberChecks()
{
    PLoginDialog *dialog = openDialog();
    PLoginWidget *stack = dialog->loginWidget();
    stack->slotAcc2VerifyLogin();
    PVerifyLoginWidget *page = stack->verifyPage();
    QPushButton *fetch = page->verifyRow()->fetchButton();
    QVERIFY(!fetch->isEnabled());

    // Ten digits, one too few. The button comes on for any text; the length is checked on the
    // click.
    QTest::keyClicks(page->phoneRow()->lineEdit(), QStringLiteral("1380013800"));
    QVERIFY(fetch->isEnabled());
    QTest::mouseClick(fetch, Qt::LeftButton);
    QCOMPARE(page->errorLabel()->text(), kWrongPhone);
    QVERIFY(!page->verifyRow()->countdownTimer()->isActive());

    QTest::keyClicks(page->verifyRow()->lineEdit(), QStringLiteral("1234"));
    QVERIFY(page->loginButton()->isEnabled());
    // Both clicks give the same message. Emptied here, the label can only hold it again if the
    // login click made its own check.
    page->errorLabel()->clear();
    QTest::mouseClick(page->loginButton(), Qt::LeftButton);
    QCOMPARE(page->errorLabel()->text(), kWrongPhone);
    QVERIFY(stack->isEnabled());
    QCOMPARE(page->loginButton()->text(), QStringLiteral("登 录"));
    // The message alone does not prove that the request was held back, so the service's list is
    // checked too.
    settle();
    QCOMPARE(accountPaths(m_service), QStringList());

    // Emptying the phone disables both buttons; refilling brings the fetch button back.
    QTest::mouseClick(page->phoneRow()->clearButton(), Qt::LeftButton);
    QVERIFY(!fetch->isEnabled());
    QVERIFY(!page->loginButton()->isEnabled());
    // One digit is enough to enable the button again, though it is far from a valid number.
    QTest::keyClicks(page->phoneRow()->lineEdit(), QStringLiteral("1"));
    QVERIFY(fetch->isEnabled());
    // ... but not during a countdown.
    page->verifyRow()->startCountdown();
    // Typing would normally switch the button on, but the running countdown takes precedence over
    // the text in the field.
    QTest::keyClicks(page->phoneRow()->lineEdit(), QStringLiteral("3"));
    QVERIFY(!fetch->isEnabled());
}

void TestSignInRoads::smsSignInError()
{
    store(kPhone, "Old-pass1", 3, QStringLiteral("tok-old"));
    m_service.setReply("/user/auth/login/msg", Reply::json(envelope(1004, QStringLiteral("验证码错误"))));
    PLoginDialog *dialog = openDialog();
    PLoginWidget *stack = dialog->loginWidget();
    stack->slotAcc2VerifyLogin();
    PVerifyLoginWidget *page = stack->verifyPage();
    page->setAccount(kPhone);
    QTest::keyClicks(page->verifyRow()->lineEdit(), QStringLiteral("9999"));
    // Return in the code field starts the sign-in just as the button does.
    QTest::keyClick(page->verifyRow()->lineEdit(), Qt::Key_Return);
    QVERIFY(!stack->isEnabled());
    QTRY_VERIFY(stack->isEnabled());
    QCOMPARE(page->errorLabel()->text(), QStringLiteral("验证码错误"));
    QVERIFY(stack->accountPage()->errorLabel()->isHidden());
    QVERIFY(!mainWindow());
    const Stored s = stored();
    QCOMPARE(s.account, kPhone);
    // The code was refused, not the password, yet a refusal here also drops the stored password
    // and token. The account stays.
    QVERIFY(s.pwd.isEmpty());
    QVERIFY(s.token.isEmpty());
}

void TestSignInRoads::resetRules_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("tip"); // empty: the reset is sent
    QTest::addColumn<QString>("sent");
    // Breaks two rules at once. The expected tip shows that the comparison comes before the length
    // check.
    QTest::newRow("different, the second also short") << "abc12345" << "abc1" << "两次输入新密码不一致" << "";
    QTest::newRow("seven characters") << "abc1234" << "abc1234" << kRuleError << "";
    // Spaces are removed before counting: both entries shrink to "abc1234", seven characters,
    // though typed with eight.
    QTest::newRow("seven once spaces are gone") << "abc 1234" << "abc1234 " << kRuleError << "";
    QTest::newRow("letters only") << "abcdefgh" << "abcdefgh" << kRuleError << "";
    QTest::newRow("digits only") << "12345678" << "12345678" << kRuleError << "";
    // Ten characters with digits, so only the missing ASCII letter can cause the refusal.
    QTest::newRow("non-ASCII letters do not count") << "密码密码密码1234" << "密码密码密码1234" << kRuleError << "";
    // The raw entries differ, but without spaces both are "abc12345". So they count as equal,
    // reach the minimum of eight, and the space-free form is sent.
    QTest::newRow("eight, sent without spaces") << "ab c1234 5" << "abc 12345" << "" << "abc12345";
    // 31 letters and one digit make 32 characters, the longest length allowed.
    QTest::newRow("thirty-two") << QString(31, QLatin1Char('a')) + "1" << QString(31, QLatin1Char('a')) + "1" << ""
                                << QString(31, QLatin1Char('a')) + "1";
}

void TestSignInRoads::resetRules()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, tip);
    QFETCH(QString, sent);
    m_service.setReply("/user/auth/reset/pwd", Reply::json(envelope(0, QString())));
    PResetPasswordWidget page;
    // The hint shown at first is worded differently from kRuleError, so the refusal below cannot
    // pass on text left from the start.
    QCOMPARE(page.tipLabel()->text(), QStringLiteral("8-32位字符，且同时包含字母与数字"));
    page.setAccount(kPhone);
    QTest::keyClicks(page.verifyRow()->lineEdit(), QStringLiteral("1234"));
    // setText: key clicks carry Latin-1 only.
    page.newPasswordRow()->lineEdit()->setText(first);
    // The button needs the confirmation too. Whether the two entries match is checked on the
    // click.
    QVERIFY(!page.resetButton()->isEnabled());
    page.confirmPasswordRow()->lineEdit()->setText(second);
    QVERIFY(page.resetButton()->isEnabled());
    QTest::mouseClick(page.resetButton(), Qt::LeftButton);
    if (!tip.isEmpty()) {
        QCOMPARE(page.tipLabel()->text(), tip);
        // Red marks an error; the same label serves as a grey hint in resetRoad().
        QVERIFY(page.tipLabel()->styleSheet().contains(QStringLiteral("#F14242"), Qt::CaseInsensitive));
        QVERIFY(!page.errorIcon()->isHidden());
        settle();
        QCOMPARE(accountPaths(m_service), QStringList());
        return;
    }
    QTRY_COMPARE(m_service.requests("/user/auth/reset/pwd").size(), 1);
    const QJsonObject body = bodyOf(m_service.requests("/user/auth/reset/pwd").first());
    QCOMPARE(body.value(QStringLiteral("phone")).toString(), kPhone);
    QCOMPARE(body.value(QStringLiteral("code")).toString(), QStringLiteral("1234"));
    // The hash is taken of the password without its spaces. Hashing the typed text would store a
    // password that the rules never checked.
    QCOMPARE(body.value(QStringLiteral("pwd")).toString(), PLoginManager::hashPassword(sent));
}

void TestSignInRoads::resetRoad()
{
    store(kPhone, "Old-pass1", 3, QStringLiteral("tok-old"));
    // Nobody is signed in while a password is reset: the stored account is the page's number.
    PLoginManager::getInstance()->setInfo(PLoginManager::LoginInfo());
    m_service.setReply("/user/auth/msg/code", Reply::json(codeReply(0)));
    // Answers are given in order: the first reset is refused and the second succeeds, so one page
    // goes through both outcomes.
    m_service.setReplies("/user/auth/reset/pwd", {Reply::json(envelope(1006, QStringLiteral("验证码已过期"))),
                                                  Reply::json(envelope(0, QString()))});
    PLoginDialog *dialog = openDialog();
    PLoginWidget *stack = dialog->loginWidget();
    QTest::keyClicks(stack->accountPage()->accountRow()->lineEdit(), kPhone);
    QTest::mouseClick(stack->accountPage()->resetButton(), Qt::LeftButton);
    // The page's number comes from the account page, through the reset signal that carries the
    // account.
    PResetPasswordWidget *page = stack->resetPage();
    QCOMPARE(stack->stack()->currentWidget(), page);
    QVERIFY(!stack->backButton()->isHidden());
    QCOMPARE(page->phoneRow()->lineEdit()->text(), kGrouped);

    // Back and in again keep the number.
    QTest::mouseClick(stack->backButton(), Qt::LeftButton);
    QCOMPARE(stack->stack()->currentWidget(), stack->accountPage());
    QVERIFY(stack->backButton()->isHidden());
    QCOMPARE(stack->accountPage()->account(), kPhone);
    QTest::mouseClick(stack->accountPage()->resetButton(), Qt::LeftButton);
    QCOMPARE(stack->stack()->currentWidget(), page);

    QTest::mouseClick(page->verifyRow()->fetchButton(), Qt::LeftButton);
    QTRY_COMPARE(toastTexts(page), QStringList{QStringLiteral("验证码已发送")});
    // After the code is sent the tip shows the password rule, but in grey and without the icon: a
    // hint and not an error.
    QCOMPARE(page->tipLabel()->text(), kRuleError);
    QVERIFY(page->tipLabel()->styleSheet().contains(QStringLiteral("#999999")));
    QVERIFY(page->errorIcon()->isHidden());
    QCOMPARE(bodyOf(codeRequests(m_service).first()).value(QStringLiteral("biz_type")).toString(),
             QStringLiteral("1"));
    // The SMS page does not take the reset page's reply as its own.
    QVERIFY(toastTexts(stack->verifyPage()).isEmpty());

    QTest::keyClicks(page->verifyRow()->lineEdit(), QStringLiteral("4321"));
    QTest::keyClicks(page->newPasswordRow()->lineEdit(), QStringLiteral("NewPass99"));
    QTest::keyClicks(page->confirmPasswordRow()->lineEdit(), QStringLiteral("NewPass99"));
    // One button switches both password fields, so that the two entries can be compared by eye.
    QTest::mouseClick(page->visibleButton(), Qt::LeftButton);
    QCOMPARE(page->newPasswordRow()->lineEdit()->echoMode(), QLineEdit::Normal);
    QCOMPARE(page->confirmPasswordRow()->lineEdit()->echoMode(), QLineEdit::Normal);

    QTest::mouseClick(page->resetButton(), Qt::LeftButton);
    QTRY_COMPARE(page->tipLabel()->text(), QStringLiteral("验证码已过期"));
    QVERIFY(!page->errorIcon()->isHidden());
    // A refused reset keeps the page, so the user can correct the code and try again, and leaves
    // the stored record alone.
    QCOMPARE(stack->stack()->currentWidget(), page);
    QCOMPARE(stored().token, QStringLiteral("tok-old"));

    QTest::mouseClick(page->resetButton(), Qt::LeftButton);
    QTRY_COMPARE(stack->stack()->currentWidget(), stack->accountPage());
    QVERIFY(stack->backButton()->isHidden());
    QCOMPARE(stack->accountPage()->account(), kPhone);
    // The toast hangs on the stack and not on the reset page, which is no longer the current page
    // when it appears.
    QCOMPARE(toastTexts(stack), QStringList{QStringLiteral("重置密码成功")});
    const Stored s = stored();
    QCOMPARE(s.account, kPhone);
    // The old password no longer works after the reset, so it goes together with the token, and
    // the next start cannot sign in by itself.
    QVERIFY(s.pwd.isEmpty());
    QCOMPARE(s.flag, 0);
    QVERIFY(s.token.isEmpty());
}

void TestSignInRoads::resetCodeReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<bool>("counting");
    // Here the countdown goes on while the wait is announced, unlike on the SMS page, where the
    // same kind of reply stops it.
    QTest::newRow("wait 30 seconds") << codeReply(30) << QStringLiteral("请在30秒后重新获取") << true;
    QTest::newRow("network failure") << QByteArray("{") << kNetError << true;
    QTest::newRow("service error") << envelope(1003, QStringLiteral("手机号不可用")) << QStringLiteral("手机号不可用")
                                   << false;
}

void TestSignInRoads::resetCodeReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, tip);
    QFETCH(bool, counting);
    m_service.setReply("/user/auth/msg/code", Reply::json(reply));
    PResetPasswordWidget page;
    PVerifyLoginWidget other;
    QPushButton *fetch = page.verifyRow()->fetchButton();
    // On this page the fetch button is on even without a number, so the click itself has to
    // refuse. The SMS page disables it instead.
    QVERIFY(fetch->isEnabled());
    QTest::mouseClick(fetch, Qt::LeftButton);
    QCOMPARE(page.tipLabel()->text(), kWrongPhone);
    QVERIFY(!page.errorIcon()->isHidden());
    settle();
    QCOMPARE(accountPaths(m_service), QStringList());

    page.setAccount(kPhone);
    QTest::mouseClick(fetch, Qt::LeftButton);
    // The countdown starts with the click. Only then does the reply decide, by its kind, whether
    // it goes on.
    QVERIFY(page.verifyRow()->countdownTimer()->isActive());
    QTRY_COMPARE(page.tipLabel()->text(), tip);
    QVERIFY(!page.errorIcon()->isHidden());
    QCOMPARE(page.verifyRow()->countdownTimer()->isActive(), counting);
    QCOMPARE(fetch->isEnabled(), !counting);
    QVERIFY(other.errorLabel()->isHidden());
}

void TestSignInRoads::autoLogin_data()
{
    QTest::addColumn<QByteArray>("pwd");
    QTest::addColumn<int>("flag");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QByteArray>("tokenReply");
    QTest::addColumn<QByteArray>("pwdReply");
    QTest::addColumn<QStringList>("paths");  // what reaches the service, in order
    QTest::addColumn<QString>("sentPwd");    // the "pwd" of the password sign-in
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<int>("storedFlag");     // right after the start
    QTest::addColumn<QByteArray>("storedPwd");

    const QByteArray ok = signInData(QStringLiteral("tok-new"));
    const QByteArray refused = envelope(1, QStringLiteral("token已失效"));
    const QString tokenPath = QStringLiteral("/user/auth/login/token");
    const QString pwdPath = QStringLiteral("/user/auth/login/pwd");
    // The service expects this hash whichever form the record has, so the rows with a readable
    // password compare against it.
    const QString hashed = PLoginManager::hashPassword(QStringLiteral("Secret123"));
    // The form of flag 1 is made with the account's bytes as key, so it can be read back only
    // together with the right account.
    const QByteArray scrambled = PLoginManager::xorBytes(kPhone.toUtf8(), "Secret123");

    QTest::newRow("good token") << QByteArray("Secret123") << 3 << "tok-good" << ok << QByteArray()
                                << QStringList{tokenPath} << QString() << true << QString() << 3
                                << QByteArray("Secret123");
    // A refused token is not the end while a password is stored: the password sign-in follows in
    // the same start, and the user sees no error.
    QTest::newRow("bad token, then the password") << QByteArray("Secret123") << 3 << "tok-bad" << refused << ok
                                                  << QStringList{tokenPath, pwdPath} << hashed << true << QString()
                                                  << 3 << QByteArray("Secret123");
    // "{" is not valid JSON and counts as a network failure. This too moves on to the password.
    QTest::newRow("unreachable for the token, then the password")
        << QByteArray("Secret123") << 3 << "tok-x" << QByteArray("{") << ok << QStringList{tokenPath, pwdPath}
        << hashed << true << QString() << 3 << QByteArray("Secret123");
    // With no password to fall back on, the start ends on the account page, without a toast.
    QTest::newRow("only a token, refused") << QByteArray() << 0 << "tok-bad" << refused << QByteArray()
                                           << QStringList{tokenPath} << QString() << false << QString() << 0
                                           << QByteArray();
    QTest::newRow("stored password refused") << QByteArray("Secret123") << 3 << "" << QByteArray()
                                             << envelope(1005, QStringLiteral("密码已修改")) << QStringList{pwdPath}
                                             << hashed << false << QStringLiteral("密码已修改") << 3
                                             << QByteArray("Secret123");
    // The flag is already 3 right after the start, so the record is rewritten before the service
    // has answered.
    QTest::newRow("plain form is stored protected") << QByteArray("Secret123") << 0 << "" << QByteArray() << ok
                                                    << QStringList{pwdPath} << hashed << true << QString() << 3
                                                    << QByteArray("Secret123");
    QTest::newRow("scrambled form is read with the account") << scrambled << 1 << "" << QByteArray() << ok
                                                             << QStringList{pwdPath} << hashed << true << QString()
                                                             << 3 << QByteArray("Secret123");
    // The password cannot be worked out from its hash, so this record keeps form 2 and the stored
    // hash is sent as it is.
    QTest::newRow("hashed form is sent unchanged, kept hashed") << hashed.toUtf8() << 2 << "" << QByteArray() << ok
                                                                << QStringList{pwdPath} << hashed << true
                                                                << QString() << 2 << hashed.toUtf8();
    // Flag 9 is none of the four known forms. Nothing is sent, and the record is left as it was
    // found.
    QTest::newRow("unknown form counts as no password") << QByteArray("Secret123") << 9 << "" << QByteArray()
                                                        << QByteArray() << QStringList() << QString() << false
                                                        << QString() << 9 << QByteArray("Secret123");
}

void TestSignInRoads::autoLogin()
{
    QFETCH(QByteArray, pwd);
    QFETCH(int, flag);
    QFETCH(QString, token);
    QFETCH(QByteArray, tokenReply);
    QFETCH(QByteArray, pwdReply);
    QFETCH(QStringList, paths);
    QFETCH(QString, sentPwd);
    QFETCH(bool, signedIn);
    QFETCH(QString, toast);
    QFETCH(int, storedFlag);
    QFETCH(QByteArray, storedPwd);

    store(kPhone, pwd, flag, token);
    if (!tokenReply.isEmpty())
        m_service.setReply("/user/auth/login/token", Reply::json(tokenReply));
    if (!pwdReply.isEmpty())
        m_service.setReply("/user/auth/login/pwd", Reply::json(pwdReply));
    PLoginDialog *dialog = openDialog();
    PLoginWidget *stack = dialog->loginWidget();
    dialog->startAutoLogin();
    // Read before the event loop runs again, so any change to the record was made by the start
    // itself and not by a reply.
    const Stored early = stored();
    QCOMPARE(early.flag, storedFlag);
    QCOMPARE(early.pwd, storedPwd);
    QVERIFY(!iniText().contains("Secret123"));
    // The service accepts the hash in place of the password, as the row with flag 2 shows, so it
    // must not be readable in the file either.
    QVERIFY(!iniText().contains(PLoginManager::hashPassword(QStringLiteral("Secret123")).toLatin1()));
    // Without anything to sign in with, the auto-login page is not shown at all, and the account
    // page already has the stored number.
    if (paths.isEmpty()) {
        QCOMPARE(stack->stack()->currentWidget(), stack->accountPage());
        QCOMPARE(stack->accountPage()->account(), kPhone);
        settle();
        QVERIFY(signInPaths(m_service).isEmpty());
        return;
    }
    QCOMPARE(stack->stack()->currentWidget(), stack->autoLoginPage());
    QCOMPARE(stack->autoLoginPage()->stateLabel()->text(), QStringLiteral("登录中"));
    QCOMPARE(PPathManager::getInstance()->userId(), kPhone);

    if (signedIn) {
        QTRY_VERIFY(mainWindow());
        QTRY_VERIFY(m_dialog.isNull());
        QCOMPARE(stored().token, QStringLiteral("tok-new"));
    } else {
        QTRY_COMPARE(stack->stack()->currentWidget(), stack->accountPage());
        QCOMPARE(stack->accountPage()->account(), kPhone);
        QCOMPARE(toastTexts(stack), toast.isEmpty() ? QStringList() : QStringList{toast});
        settle();
    }
    // Compares the whole list, so an extra attempt fails the case just like a missing one or a
    // wrong order.
    QCOMPARE(signInPaths(m_service), paths);
    const QList<TestService::Request> tokenLogins = m_service.requests("/user/auth/login/token");
    if (!tokenLogins.isEmpty())
        QCOMPARE(bodyOf(tokenLogins.first()).value(QStringLiteral("token")).toString(), token);
    const QList<TestService::Request> pwdLogins = m_service.requests("/user/auth/login/pwd");
    if (!pwdLogins.isEmpty())
        QCOMPARE(bodyOf(pwdLogins.first()).value(QStringLiteral("pwd")).toString(), sentPwd);
}

void TestSignInRoads::autoLoginNetworkFailureAndRetry()
{
    store(kPhone, "Secret123", 3, QStringLiteral("tok-x"));
    // The first answer is unreadable and the second good: the first start fails, the retry gets
    // in.
    m_service.setReplies("/user/auth/login/token", {Reply::json("{"), Reply::json(signInData(QStringLiteral("tok-2")))});
    m_service.setReply("/user/auth/login/pwd", Reply::json("<html/>"));
    PLoginDialog *dialog = openDialog();
    PLoginWidget *stack = dialog->loginWidget();
    PAutoLoginWidget *page = stack->autoLoginPage();
    dialog->startAutoLogin();
    QVERIFY(page->retryButton()->isHidden());
    // Reached only after the password sign-in has failed in the same way; the record stays usable,
    // so the page offers a retry instead of going back to the account page.
    QTRY_COMPARE(page->state(), PAutoLoginWidget::NetworkFailed);
    QCOMPARE(stack->stack()->currentWidget(), page);
    QCOMPARE(page->stateLabel()->text(), kNetError);
    QVERIFY(!page->retryButton()->isHidden());
    QCOMPARE(page->retryButton()->text(), QStringLiteral("重试"));
    QVERIFY(page->spinner()->isHidden());

    // A retry begins again with the token, not with the password that was tried last. The three
    // paths below show that order.
    QTest::mouseClick(page->retryButton(), Qt::LeftButton);
    QCOMPARE(page->state(), PAutoLoginWidget::LoggingIn);
    QVERIFY(page->retryButton()->isHidden());
    QVERIFY(!page->spinner()->isHidden());
    QTRY_VERIFY(mainWindow());
    QCOMPARE(signInPaths(m_service), (QStringList{QStringLiteral("/user/auth/login/token"), QStringLiteral("/user/auth/login/pwd"),
                                          QStringLiteral("/user/auth/login/token")}));
    QCOMPARE(stored().token, QStringLiteral("tok-2"));
}

// A record as an earlier version left it, written into the file as it is.
QByteArray earlierIni(const QByteArray &pwd, int flag, const QString &token)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.ini"));
    {
        // The inner block ends before the file is read, because QSettings writes its pending
        // changes when it is destroyed.
        QSettings old(path, QSettings::IniFormat);
        old.beginGroup(QStringLiteral("user_info"));
        old.setValue(QStringLiteral("account"), kPhone);
        old.setValue(QStringLiteral("pwd"), pwd);
        old.setValue(QStringLiteral("flag"), flag);
        old.setValue(QStringLiteral("token"), token);
        old.endGroup();
    }
    QFile file(path);
    // Returned as bytes, since the temporary folder disappears with dir at the end of the
    // function.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestSignInRoads::earlierRecordsMigrate_data()
{
    QTest::addColumn<QByteArray>("pwd");
    QTest::addColumn<int>("flag");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("path");   // the sign-in the start sends
    QTest::addColumn<QString>("sent");   // its "pwd" or "token"
    QTest::addColumn<int>("storedFlag"); // the record right after the start
    QTest::addColumn<QByteArray>("storedPwd");
    const QString hashed = PLoginManager::hashPassword(QStringLiteral("Secret123"));
    QTest::newRow("form 0, plain") << QByteArray("Secret123") << 0 << QString() << "/user/auth/login/pwd" << hashed << 3
                                   << QByteArray("Secret123");
    QTest::newRow("form 1, scrambled") << PLoginManager::xorBytes(kPhone.toUtf8(), "Secret123") << 1 << QString()
                                       << "/user/auth/login/pwd" << hashed << 3 << QByteArray("Secret123");
    QTest::newRow("form 2, hashed") << hashed.toUtf8() << 2 << QString() << "/user/auth/login/pwd" << hashed << 2
                                    << hashed.toUtf8();
    // Nothing but a token in the record: the flag stays 0 and no password appears, while the token
    // has to be protected like the others.
    QTest::newRow("token in the clear") << QByteArray() << 0 << QStringLiteral("tok-clear") << "/user/auth/login/token"
                                        << "tok-clear" << 0 << QByteArray();
}

void TestSignInRoads::earlierRecordsMigrate()
{
    QFETCH(QByteArray, pwd);
    QFETCH(int, flag);
    QFETCH(QString, token);
    QFETCH(QString, path);
    QFETCH(QString, sent);
    QFETCH(int, storedFlag);
    QFETCH(QByteArray, storedPwd);
    const QByteArray old = earlierIni(pwd, flag, token);
    QVERIFY(!old.isEmpty());
    {
        // Written past GlobalConfig, so that the old form reaches the disk unchanged. The block
        // closes the file before Sync() reads it.
        QFile file(KX::GlobalConfig::GetInstance().FilePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(old);
        // Earlier versions left it readable by everyone.
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                    | QFileDevice::ReadOther));
    }
    KX::GlobalConfig::GetInstance().Sync(); // the settings object sees the file as now on disk
    m_service.setReply(path.toLatin1(), Reply::json(signInData(QStringLiteral("tok-new"))));

    PLoginDialog *dialog = openDialog();
    dialog->startAutoLogin();
    // Written back protected at once, before any reply.
    const QByteArray now = iniText();
    for (const QByteArray &secret : {QByteArray("Secret123"), PLoginManager::hashPassword(QStringLiteral("Secret123")).toLatin1(),
                                     QByteArray("tok-clear")})
        QVERIFY2(!now.contains(secret), now.constData());
    // The values must still be readable through GlobalConfig; a file merely emptied of its secrets
    // would pass the check above.
    const Stored early = stored();
    QCOMPARE(early.account, kPhone);
    QCOMPARE(early.flag, storedFlag);
    QCOMPARE(early.pwd, storedPwd);
    QCOMPARE(early.token, token);

    QTRY_VERIFY(mainWindow());
    QCOMPARE(signInPaths(m_service), QStringList{path});
    const QJsonObject body = bodyOf(m_service.requests(path.toLatin1()).first());
    // The path decides which field carried the secret: one ending in "token" sends "token", the
    // other sends "pwd".
    QCOMPARE(body.value(path.endsWith("token") ? QStringLiteral("token") : QStringLiteral("pwd")).toString(), sent);
    // The mask drops Qt's separate owner digit: 0x6600 & 0x0fff = 0x0600, read and write for the
    // user. Left as written above, the file would give 0x0644.
    QCOMPARE(QFile::permissions(KX::GlobalConfig::GetInstance().FilePath()) & 0x0fff, QFileDevice::Permissions(0x0600));
}

void TestSignInRoads::autoLoginAvatar_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // file name in the cache, or empty for the default picture
    // Two files contain the key, and "A_" sorts before "b_" when case is ignored.
    QTest::newRow("first match by name, case ignored") << "face01" << "A_face01.jpg";
    // Ignoring case applies to the sorting only; the key itself has to match exactly, so the
    // default picture is used.
    QTest::newRow("key matched case-sensitively") << "FACE01" << "";
    QTest::newRow("no such file") << "face99" << "";
    QTest::newRow("no key") << "" << "";
}

void TestSignInRoads::autoLoginAvatar()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);
    store(kPhone, QByteArray(), 0, QStringLiteral("tok"));
    m_service.setReply("/user/auth/login/token", Reply::json(envelope(1, QStringLiteral("no"))));
    KX::GlobalConfig::GetInstance().SetAvatar(key);
    // Set before the cache path is asked for, so that the files land in the folder the start will
    // search for this account.
    PPathManager::getInstance()->setUserId(kPhone);
    const QDir cache(PPathManager::getInstance()->getCachePath());
    // The files stay empty: the choice goes by name, and the case does not look at the picture
    // itself.
    for (const QString &name : {QStringLiteral("b_face01.png"), QStringLiteral("A_face01.jpg"), QStringLiteral("c.png")}) {
        QFile file(cache.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // A folder that contains the key and sorts before both files. It must not be chosen.
    QVERIFY(cache.mkdir(QStringLiteral("0_face01_dir")));
    PLoginDialog *dialog = openDialog();
    dialog->startAutoLogin();
    const QString chosen = dialog->loginWidget()->autoLoginPage()->avatarFile();
    if (expected.isEmpty())
        QCOMPARE(chosen, QStringLiteral(":/Image/Login/icon_login_avatar.png"));
    else
        QCOMPARE(QFileInfo(chosen).fileName(), expected);
    // Waits for the refused token to bring back the account page, so that no reply is still on its
    // way when cleanup() deletes the dialog.
    QTRY_COMPARE(dialog->loginWidget()->stack()->currentWidget(), dialog->loginWidget()->accountPage());
}

void TestSignInRoads::logoutBringsBackTheDialog()
{
    store(kPhone, "Secret123", 3, QStringLiteral("tok-1"));
    // The window is opened without a sign-in, so the signed-in phone is put into the login manager
    // by hand.
    PLoginManager::LoginInfo info;
    info.phone = kPhone;
    PLoginManager::getInstance()->setInfo(info);
    KX::MainWindow *window = KX::SessionFlow::instance()->newMainWindow();
    QPointer<KX::MainWindow> guard = window;
    window->doLogout(QStringLiteral("账号已在其他设备登录"));
    QTRY_VERIFY(guard.isNull());

    PLoginDialog *dialog = visibleLoginDialog();
    QVERIFY(dialog);
    PLoginWidget *stack = dialog->loginWidget();
    QCOMPARE(stack->stack()->currentWidget(), stack->accountPage());
    // The stored account fills both sign-in pages: grouped on display here, and as plain digits
    // from account() on the SMS page.
    QCOMPARE(stack->accountPage()->accountRow()->lineEdit()->text(), kGrouped);
    QCOMPARE(stack->verifyPage()->account(), kPhone);
    QVERIFY(stack->backButton()->isHidden());
    // This search covers all levels of the page, so a second toast anywhere in it would be
    // noticed.
    const QList<KX::ToastWidget *> toasts = stack->accountPage()->findChildren<KX::ToastWidget *>();
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.first()->text(), QStringLiteral("账号已在其他设备登录"));
    QCOMPARE(toasts.first()->y(), 140);
    const Stored s = stored();
    QCOMPARE(s.account, kPhone);
    // A logout drops the password and the token but keeps the account, so the next start shows the
    // number and signs nobody in.
    QVERIFY(s.pwd.isEmpty());
    QVERIFY(s.token.isEmpty());
    settle();
    // The prefix covers the password, SMS and token sign-ins alike. None may follow a logout, even
    // though the record held a password and a token before it.
    for (const TestService::Request &request : m_service.requests())
        QVERIFY2(!request.path.startsWith("/user/auth/login"), request.path.constData());
}

QTEST_MAIN(TestSignInRoads)
#include "tst_signinroads.moc"
