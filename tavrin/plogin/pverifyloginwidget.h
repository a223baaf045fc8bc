/*
 * Declares the sign-in page for a phone number and an SMS code. Its owner listens for
 * sigLoginStart, reads the two inputs, and drives the page's look with setLoggingIn, setLoginIdle
 * and the error tip while the sign-in runs.
 */
#pragma once

#include <QUuid>
#include <QVariant>
#include "ploginpagetip.h"

#include <QWidget>

class PLoginEditWidget;
class PLoginTabWidget;
class PLoginVerifyEditWidget;
class QLabel;
class QPushButton;

// The SMS-code sign-in page. It asks for the code itself; its owner signs in with it.
class PVerifyLoginWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PVerifyLoginWidget(QWidget *parent = nullptr);

    // This and verifyCode() read the fields at each call, so a later edit changes what they
    // return.
    QString account() const;
    QString verifyCode() const;
    void setAccount(const QString &phone);
    void setLoggingIn();
    void setLoginIdle();
    void showErrorTip(const QString &text);
    void hideErrorTip();

    PLoginEditWidget *phoneRow() const { return m_widgetPhone; }
    PLoginVerifyEditWidget *verifyRow() const { return m_widgetVerify; }
    PLoginTabWidget *tabWidget() const { return m_widgetTab; }
    QPushButton *loginButton() const { return m_btnVerifyLogin; }
    QLabel *errorLabel() const { return m_tip.detail(); }
    QUuid codeRequestId() const { return m_codeRequestId; }

signals:
    void sigChange2AccLogin();
    // Emitted only when the phone and the code are both non-empty; neither is checked further
    // here.
    void sigLoginStart();

private slots:
    void slotAccountTextChanged(QString txt);
    // Also called for phone edits, through slotAccountTextChanged.
    void slotVerifyTextChanged(QString txt);
    void slotFetchMsgCode();
    void slotWidgetVerifyFocusIn();
    void slotWidgetVerifyFocusOut();
    void slotStartLogin();
    void slotLoginUserOk(QUuid id, QVariant value);
    void slotLoginUserError(QUuid id, int code, QString msg);

private:
    PLoginTabWidget *m_widgetTab = nullptr;
    QLabel *m_labelSignInTip = nullptr;
    PLoginEditWidget *m_widgetPhone = nullptr;
    PLoginVerifyEditWidget *m_widgetVerify = nullptr;
    QPushButton *m_btnVerifyLogin = nullptr;
    // Id of the latest code request, null before the first. The owner's sign-in ids are not kept
    // here.
    QUuid m_codeRequestId;
    // Held by value, so this header needs the full type and not just a forward declaration.
    PLoginPageTip m_tip;
};
