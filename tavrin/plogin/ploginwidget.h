#pragma once

#include <QByteArray>
#include <QUuid>
#include <QVariant>
#include <QWidget>

class PAccountLoginWidget;
class PAutoLoginWidget;
class PLoginDialog;
class PResetPasswordWidget;
class PVerifyLoginWidget;
class QLabel;
class QPushButton;
class QStackedWidget;

// The page stack of the login dialog: auto-login, SMS-code, password and reset-password pages.
// It starts the sign-ins of the input pages, keeps the stored sign-in record and prepares the
// session after a successful sign-in.
class PLoginWidget : public QWidget
{
    Q_OBJECT
public:
    // Forms of the stored password ("user_info"/"flag").
    enum PasswordForm { PlainForm = 0, ScrambledForm = 1, HashedForm = 2, ProtectedForm = 3 };

    explicit PLoginWidget(PLoginDialog *dialog = nullptr);

    void tryAutoLogin();
    void setLogoutInfo(const QString &account, const QString &message);

    // The password text of a stored "pwd" of the given form; empty for an unknown form.
    static QString storedPassword(const QString &account, const QByteArray &pwd, int flag);

    QStackedWidget *stack() const { return m_stackedWidget; }
    PAutoLoginWidget *autoLoginPage() const { return m_autoLoginPage; }
    PVerifyLoginWidget *verifyPage() const { return m_verifyPage; }
    PAccountLoginWidget *accountPage() const { return m_accountPage; }
    PResetPasswordWidget *resetPage() const { return m_resetPage; }
    QPushButton *backButton() const { return m_btnBack2Login; }
    QLabel *versionLabel() const { return m_labelVersion; }
    QString lastAccount() const { return m_lastAccount; }

signals:
    void sigLoginSucc();

public slots:
    void slotVerify2AccLogin();
    void slotAcc2VerifyLogin();
    void slotBack2AccLogin();
    void slotReset2AccLogin(QString account, bool succ);
    void slotResetPwd(QString acc);
    void slotAccLogin();
    void slotVerifyLogin();
    void slotLoginUserOk(QUuid id, QVariant value);
    void slotLoginUserError(QUuid id, int code, QString msg);
    void slotLoginDone();
    void slotAutoLoginFailed(QString details);

private:
    void loginDone();
    void setPagesBusy();
    void setPagesIdle();
    QString currentAccount() const;
    void showPage(QWidget *page, bool backVisible);

    QPushButton *m_btnBack2Login = nullptr;
    QLabel *m_labelLogo = nullptr;
    QStackedWidget *m_stackedWidget = nullptr;
    QLabel *m_labelVersion = nullptr;
    QString m_lastAccount;
    PAutoLoginWidget *m_autoLoginPage = nullptr;
    PVerifyLoginWidget *m_verifyPage = nullptr;
    PAccountLoginWidget *m_accountPage = nullptr;
    PResetPasswordWidget *m_resetPage = nullptr;
    QUuid m_passwordLoginId;
    QUuid m_verifyLoginId;
};
