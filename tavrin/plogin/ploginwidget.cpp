/*
 * Hosts the sign-in pages in a stack and leads from stored or typed credentials to sigLoginSucc.
 * tryAutoLogin either starts the automatic page or opens the account page; the two manual pages
 * signal a start, and the request's id is kept so that the manager's reply can be matched to it.
 * Success ends in loginDone, which runs the remaining set-up before announcing it, while a refusal
 * frees the pages and shows the message on the page that asked. The account travels along when the
 * user switches pages, and m_lastAccount holds the last one known from the configuration or a
 * logout.
 */
#include "ploginwidget.h"

#include "globalconfig.h"
#include "klocale.h"
#include "log.h"
#include "paccountloginwidget.h"
#include "plogindialog.h"
#include "pautologinwidget.h"
#include "ploginmanager.h"
#include "ppathmanager.h"
#include "ppinyinengine.h"
#include "presetpasswordwidget.h"
#include "pversion.h"
#include "pverifyloginwidget.h"
#include "toastwidget.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>

namespace {
QString tr_id(const char *id) { return KX::Locale::GetInstance().GetStringFromID(QString::fromLatin1(id)); }
} // namespace

PLoginWidget::PLoginWidget(PLoginDialog *dialog) : QWidget(dialog ? dialog->contentWidget() : nullptr)
{
    setObjectName(QStringLiteral("PLoginWidget"));
    resize(583, 382);

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed), 0, 0);

    auto *backLine = new QHBoxLayout;
    backLine->setObjectName(QStringLiteral("horizontalLayout"));
    backLine->setSpacing(6);
    backLine->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_btnBack2Login = new QPushButton(this);
    m_btnBack2Login->setObjectName(QStringLiteral("btnBack2Login"));
    m_btnBack2Login->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_btnBack2Login->setFixedSize(24, 24);
    backLine->addWidget(m_btnBack2Login);
    backLine->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(backLine, 1, 0);

    grid->addItem(new QSpacerItem(360, 26, QSizePolicy::Minimum, QSizePolicy::Minimum), 2, 0, 1, 2);

    auto *logoLine = new QHBoxLayout;
    logoLine->setObjectName(QStringLiteral("horizontalLayout_2"));
    logoLine->setSpacing(0);
    logoLine->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_labelLogo = new QLabel(this);
    m_labelLogo->setObjectName(QStringLiteral("labelLogo"));
    m_labelLogo->setFixedSize(164, 44);
    m_labelLogo->setAlignment(Qt::AlignCenter);
    logoLine->addWidget(m_labelLogo);
    logoLine->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(logoLine, 3, 0, 1, 2);

    m_stackedWidget = new QStackedWidget(this);
    m_stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    // Two blank pages take indexes 0 and 1, so the real pages start at 2. The slots below switch
    // by widget pointer and do not depend on the index.
    auto *formPage1 = new QWidget;
    formPage1->setObjectName(QStringLiteral("autoLogin"));
    auto *formPage2 = new QWidget;
    formPage2->setObjectName(QStringLiteral("page_2"));
    m_stackedWidget->addWidget(formPage1);
    m_stackedWidget->addWidget(formPage2);
    grid->addWidget(m_stackedWidget, 4, 0, 1, 2);

    grid->addItem(new QSpacerItem(20, 30, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 0);
    m_labelVersion = new QLabel(this);
    m_labelVersion->setObjectName(QStringLiteral("labelVersion"));
    m_labelVersion->setFixedHeight(20);
    m_labelVersion->setAlignment(Qt::AlignCenter);
    m_labelVersion->setText(PVersion::current().toString());
    grid->addWidget(m_labelVersion, 6, 0, 1, 2);
    grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed), 7, 1);

    m_btnBack2Login->hide();
    m_btnBack2Login->setCursor(Qt::PointingHandCursor);

    m_autoLoginPage = new PAutoLoginWidget(m_stackedWidget);
    m_stackedWidget->addWidget(m_autoLoginPage);
    m_verifyPage = new PVerifyLoginWidget(m_stackedWidget);
    m_stackedWidget->addWidget(m_verifyPage);
    m_accountPage = new PAccountLoginWidget(m_stackedWidget);
    m_stackedWidget->addWidget(m_accountPage);
    m_resetPage = new PResetPasswordWidget(m_stackedWidget);
    m_stackedWidget->addWidget(m_resetPage);

    connect(m_verifyPage, &PVerifyLoginWidget::sigChange2AccLogin, this, &PLoginWidget::slotVerify2AccLogin);
    connect(m_accountPage, &PAccountLoginWidget::sigChange2VerifyLogin, this, &PLoginWidget::slotAcc2VerifyLogin);
    connect(m_accountPage, &PAccountLoginWidget::sigResetPwd, this, &PLoginWidget::slotResetPwd);
    connect(m_btnBack2Login, &QPushButton::clicked, this, &PLoginWidget::slotBack2AccLogin);
    connect(m_resetPage, &PResetPasswordWidget::sigBack2Login, this, &PLoginWidget::slotReset2AccLogin);
    connect(m_autoLoginPage, &PAutoLoginWidget::sigAutoLoginOk, this, &PLoginWidget::slotLoginDone);
    connect(m_autoLoginPage, &PAutoLoginWidget::sigAutoLoginError, this, &PLoginWidget::slotAutoLoginFailed);
    connect(m_accountPage, &PAccountLoginWidget::sigLoginStart, this, &PLoginWidget::slotAccLogin);
    connect(m_verifyPage, &PVerifyLoginWidget::sigLoginStart, this, &PLoginWidget::slotVerifyLogin);
    // The manager's signals may answer requests made elsewhere; the slots keep only replies whose
    // id was stored here.
    PLoginManager *manager = PLoginManager::getInstance();
    connect(manager, &PLoginManager::sigLoginUserOk, this, &PLoginWidget::slotLoginUserOk);
    connect(manager, &PLoginManager::sigLoginUserError, this, &PLoginWidget::slotLoginUserError);

    m_stackedWidget->setCurrentWidget(m_accountPage);
}

// Gives the readable password or the hash for a saved form. The scrambled form needs the account
// it was saved with, since the account's bytes go into the XOR; the protected form is read back
// with no decoding here, just as it is handed to SetLoginInfo as readable text. An unknown form
// gives an empty string.
QString PLoginWidget::storedPassword(const QString &account, const QByteArray &pwd, int flag)
{
    switch (flag) {
    case PlainForm:
    case HashedForm:
    case ProtectedForm:
        return QString::fromUtf8(pwd);
    case ScrambledForm:
        return QString::fromUtf8(PLoginManager::xorBytes(account.toUtf8(), pwd));
    default:
        return QString();
    }
}

void PLoginWidget::tryAutoLogin()
{
    KX::GlobalConfig &config = KX::GlobalConfig::GetInstance();
    QString account;
    QByteArray pwd;
    int flag = 0;
    config.GetLoginInfo(account, pwd, flag);
    QString token;
    config.GetToken(token);
    // Read before flag is corrected below: an unknown form then yields no password. The other
    // order would take its bytes for a plain password.
    QString password = storedPassword(account, pwd, flag);
    if (flag < PlainForm || flag > ProtectedForm)
        flag = PlainForm;

    // Earlier forms are written back at once in the protected forms: a readable password as
    // form 3, a hashed one (which the service accepts like the password) kept hashed.
    if (!account.isEmpty() && !password.isEmpty()) {
        if (flag == PlainForm || flag == ScrambledForm) {
            config.SetLoginInfo(account, password.toUtf8(), ProtectedForm);
            // flag must follow the rewrite, because start() is given it along with the password.
            flag = ProtectedForm;
        } else if (flag == HashedForm) {
            config.SetLoginInfo(account, password.toUtf8(), HashedForm);
        }
    }

    if (!account.isEmpty())
        m_lastAccount = account;
    // An automatic sign-in needs an account and at least a token or a password. After an SMS
    // sign-in only the token is stored, which is enough; after setLogoutInfo both are empty, so
    // the account page opens with the number filled in.
    if (account.isEmpty() || (token.isEmpty() && password.isEmpty())) {
        m_accountPage->setAccount(m_lastAccount);
        m_verifyPage->setAccount(m_lastAccount);
        m_stackedWidget->setCurrentWidget(m_accountPage);
        return;
    }
    m_stackedWidget->setCurrentWidget(m_autoLoginPage);
    // All three sign-in paths set the user id before the request; loginDone later asks the same
    // path manager for the data folder.
    PPathManager::getInstance()->setUserId(account);
    m_autoLoginPage->start(account, password, flag, token);
}

void PLoginWidget::showPage(QWidget *page, bool backVisible)
{
    m_stackedWidget->setCurrentWidget(page);
    m_btnBack2Login->setVisible(backVisible);
}

void PLoginWidget::slotAcc2VerifyLogin()
{
    m_verifyPage->setAccount(m_accountPage->account());
    showPage(m_verifyPage, false);
}

void PLoginWidget::slotVerify2AccLogin()
{
    m_accountPage->setAccount(m_verifyPage->account());
    showPage(m_accountPage, false);
}

// The signal's argument goes unused; the account page is asked directly. This is the one page
// shown with the back button.
void PLoginWidget::slotResetPwd(QString acc)
{
    Q_UNUSED(acc)
    m_resetPage->setAccount(m_accountPage->account());
    showPage(m_resetPage, true);
}

void PLoginWidget::slotBack2AccLogin()
{
    m_accountPage->setAccount(m_resetPage->account());
    showPage(m_accountPage, false);
}

void PLoginWidget::slotReset2AccLogin(QString account, bool succ)
{
    Q_UNUSED(account)
    m_accountPage->setAccount(m_resetPage->account());
    showPage(m_accountPage, false);
    if (succ)
        KX::ToastWidget::showToast(this, tr_id("IDS_RESET_PASSWORD_SUCC"), 3000);
}

// The verification page is not filled here; slotAcc2VerifyLogin copies the number when the user
// goes there.
void PLoginWidget::slotAutoLoginFailed(QString details)
{
    m_accountPage->setAccount(m_lastAccount);
    m_stackedWidget->setCurrentWidget(m_accountPage);
    if (!details.isEmpty())
        KX::ToastWidget::showToast(this, details, 3000);
}

// The pages are disabled one by one besides the whole widget, and Qt does not re-enable an
// explicitly disabled child when its parent is enabled. Each call must therefore be matched by
// setPagesIdle.
void PLoginWidget::setPagesBusy()
{
    setEnabled(false);
    m_verifyPage->setLoggingIn();
    m_accountPage->setLoggingIn();
    m_verifyPage->setEnabled(false);
    m_accountPage->setEnabled(false);
}

void PLoginWidget::setPagesIdle()
{
    setEnabled(true);
    m_verifyPage->setLoginIdle();
    m_accountPage->setLoginIdle();
    m_verifyPage->setEnabled(true);
    m_accountPage->setEnabled(true);
}

QString PLoginWidget::currentAccount() const
{
    if (m_stackedWidget->currentWidget() == m_accountPage)
        return m_accountPage->account();
    if (m_stackedWidget->currentWidget() == m_verifyPage)
        return m_verifyPage->account();
    return QString();
}

void PLoginWidget::slotAccLogin()
{
    PPathManager::getInstance()->setUserId(m_accountPage->account());
    setPagesBusy();
    // The id is stored only once the call returns, so a reply can be matched only if it arrives
    // after that.
    m_passwordLoginId = PLoginManager::getInstance()->loginByPassword(m_accountPage->account(),
                                                                      m_accountPage->password(), false);
}

void PLoginWidget::slotVerifyLogin()
{
    const QString account = m_verifyPage->account();
    // Checks the length alone: 10 characters are refused, 11 pass. Returning here, before
    // setPagesBusy, leaves the page open for a correction.
    if (account.size() <= 10) {
        m_verifyPage->showErrorTip(tr_id("IDS_PLEASE_ENTER_TRUE_PHONE_NUMER"));
        return;
    }
    PPathManager::getInstance()->setUserId(account);
    setPagesBusy();
    m_verifyLoginId = PLoginManager::getInstance()->loginByVerifyCode(account, m_verifyPage->verifyCode());
}

// Both stored ids are null while no request is pending, so a null id would match one of them and
// has to be dropped first. The matched id is cleared before going on, which makes a repeated reply
// do nothing.
void PLoginWidget::slotLoginUserOk(QUuid id, QVariant value)
{
    Q_UNUSED(value)
    if (id.isNull())
        return;
    if (id == m_passwordLoginId) {
        m_passwordLoginId = QUuid();
        slotLoginDone();
    } else if (id == m_verifyLoginId) {
        m_verifyLoginId = QUuid();
        const PLoginManager::LoginInfo info = PLoginManager::getInstance()->getInfo();
        KX::GlobalConfig &config = KX::GlobalConfig::GetInstance();
        // No password was typed, so the entry is overwritten with an empty one; the token saved
        // next is what tryAutoLogin has to go on at the next start.
        config.SetLoginInfo(info.phone, QByteArray(), PlainForm);
        config.SetToken(info.token);
        loginDone();
    }
}

// Serves both password and automatic sign-in. Only a password typed on the current account page is
// saved; after an automatic sign-in the stored entry stays as tryAutoLogin left it and just the
// token is renewed.
void PLoginWidget::slotLoginDone()
{
    const PLoginManager::LoginInfo info = PLoginManager::getInstance()->getInfo();
    KX::GlobalConfig &config = KX::GlobalConfig::GetInstance();
    const QString password = m_accountPage->password();
    if (m_stackedWidget->currentWidget() == m_accountPage && !password.isEmpty() && !info.phone.isEmpty())
        config.SetLoginInfo(info.phone, password.toUtf8(), ProtectedForm);
    config.SetToken(info.token);
    loginDone();
}

void PLoginWidget::slotLoginUserError(QUuid id, int code, QString msg)
{
    if (id.isNull() || (id != m_passwordLoginId && id != m_verifyLoginId))
        return;
    const bool byPassword = id == m_passwordLoginId;
    if (byPassword)
        m_passwordLoginId = QUuid();
    else
        m_verifyLoginId = QUuid();
    setPagesIdle();
    // The next start must not try what the service just refused; a network failure refused nothing.
    PLoginManager::handleManualSignInFailure(currentAccount(), code);
    if (byPassword)
        m_accountPage->showErrorTip(msg);
    else
        m_verifyPage->showErrorTip(msg);
}

void PLoginWidget::loginDone()
{
    QElapsedTimer timer;
    timer.start();
    PPinYinEngine::getInstance()->init(QStringLiteral(":/Locales/pinyin.txt"));
    // The timer is not restarted, so the second logged time includes this one.
    LOG_INFO(QStringLiteral("RUN TIME:PPinYinEngine Init") + QLatin1Char(':')
             + QStringLiteral("run_msec=%1").arg(timer.elapsed()));
    KX::ZoneFrameWrapper *wrapper = KX::ZoneFrameWrapper::instance();
    wrapper->Init(PPathManager::getInstance()->getAppDataLocation());
    LOG_INFO(QStringLiteral("RUN TIME:ZoneFrameWrapper Init") + QLatin1Char(':')
             + QStringLiteral("run_msec=%1").arg(timer.elapsed()));

    const PLoginManager::LoginInfo info = PLoginManager::getInstance()->getInfo();
    KX::GlobalConfig &config = KX::GlobalConfig::GetInstance();
    config.SetNickName(info.nick_name);
    // The face settings need a zone frame; without one they are skipped and the sign-in goes on.
    if (wrapper->GetZoneFrame()) {
        wrapper->SetFaceBeautyEnabled(config.IsFaceBeautyEnabled());
        wrapper->SetFaceMirrorEnabled(config.IsFaceMirrorEnabled());
    }
    KX::Log::GetInstance().SetUserInfo(static_cast<unsigned int>(info.uid), info.phone, info.nick_name);
    // Frees the pages before the signal, so that they can be used again when the login window
    // comes back after a logout.
    setPagesIdle();
    emit sigLoginSucc();
}

// An empty account leaves the pages as they are, but the stored entry is overwritten in either
// case.
void PLoginWidget::setLogoutInfo(const QString &account, const QString &message)
{
    if (!account.isEmpty()) {
        m_lastAccount = account;
        m_accountPage->setAccount(account);
        m_verifyPage->setAccount(account);
        m_stackedWidget->setCurrentWidget(m_accountPage);
        m_btnBack2Login->hide();
    }
    if (!message.isEmpty())
        KX::ToastWidget::showToastAt(m_accountPage, message, 140, 3000);
    KX::GlobalConfig &config = KX::GlobalConfig::GetInstance();
    // With password and token gone, tryAutoLogin will open the account page instead of signing in
    // again.
    config.SetLoginInfo(account, QByteArray(), PlainForm);
    config.SetToken(QString());
}
