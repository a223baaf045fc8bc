#pragma once

#include "ploginpagetip.h"

#include <QWidget>

class PLoginEditWidget;
class PLoginTabWidget;
class QLabel;
class QPushButton;

// The password sign-in page: phone and password rows, an error line, the login button and the
// way to the reset page. It sends nothing; its owner signs in.
class PAccountLoginWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PAccountLoginWidget(QWidget *parent = nullptr);

    QString account() const;
    QString password() const;
    void setAccount(const QString &phone);
    void setLoggingIn();
    void setLoginIdle();
    void showErrorTip(const QString &text);

    PLoginEditWidget *accountRow() const { return m_widgetAcc; }
    PLoginEditWidget *passwordRow() const { return m_widgetPwd; }
    PLoginTabWidget *tabWidget() const { return m_widgetTab; }
    QPushButton *loginButton() const { return m_btnAccLogin; }
    QPushButton *resetButton() const { return m_btnResetPwd; }
    QLabel *errorLabel() const { return m_tip.detail(); }
    QLabel *errorIcon() const { return m_tip.icon(); }

signals:
    void sigChange2VerifyLogin();
    void sigLoginStart();
    void sigResetPwd(QString acc);

private slots:
    void slotTextChanged(QString txt);
    void slotStartLogin();
    void slotResetPassword();

private:
    PLoginTabWidget *m_widgetTab = nullptr;
    PLoginEditWidget *m_widgetAcc = nullptr;
    PLoginEditWidget *m_widgetPwd = nullptr;
    QPushButton *m_btnAccLogin = nullptr;
    QPushButton *m_btnResetPwd = nullptr;
    PLoginPageTip m_tip;
};
