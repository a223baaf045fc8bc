/*
 * Declares the page that sets a new password after an SMS check. The owner fills in the phone with
 * setAccount and waits for sigBack2Login; the page makes its own requests and judges their answers
 * in its private slots.
 */
#pragma once

#include <QUuid>
#include <QVariant>
#include <QWidget>

class PLoginEditWidget;
class PLoginTabWidget;
class PLoginVerifyEditWidget;
class QLabel;
class QPushButton;

// The reset-password page: phone, SMS code and the new password twice, checked against the
// password rules before the reset is sent.
class PResetPasswordWidget : public QWidget
{
    Q_OBJECT
public:
    // Both limits feed the check, the tip texts and the input length of the two password fields,
    // so a change here reaches all of them.
    static constexpr int kMinPasswordLength = 8;
    static constexpr int kMaxPasswordLength = 32;

    explicit PResetPasswordWidget(QWidget *parent = nullptr);

    // Read from the phone field at each call, so it follows later edits; the page keeps no copy.
    QString account() const;
    void setAccount(const QString &phone);
    void showTip(const QString &text, bool isError);

    // Empty when the new password (spaces removed) keeps the rules, else the tip to show.
    static QString checkNewPassword(const QString &first, const QString &second);

    PLoginEditWidget *phoneRow() const { return m_widgetPhone; }
    PLoginVerifyEditWidget *verifyRow() const { return m_widgetVerify; }
    PLoginEditWidget *newPasswordRow() const { return m_widgetPwdNew; }
    PLoginEditWidget *confirmPasswordRow() const { return m_widgetPwdNew2; }
    QPushButton *visibleButton() const { return m_pushButtonVisible; }
    QPushButton *resetButton() const { return m_btnResetPwd; }
    QLabel *tipLabel() const { return m_labelPwdTip; }
    QLabel *errorIcon() const { return m_labelErrIcon; }
    QUuid resetRequestId() const { return m_resetRequestId; }
    QUuid codeRequestId() const { return m_codeRequestId; }

signals:
    // The page itself emits this only after a successful reset, with succ true. A failed reset
    // stays on the page and shows a tip.
    void sigBack2Login(QString account, bool succ);

private slots:
    void slotResetPwdBtnClicked();
    void slotLoginUserOk(QUuid id, QVariant value);
    void slotLoginUserError(QUuid id, int code, QString msg);
    void slotFetchMsgCode();
    void slotAccountTextChanged(QString txt);
    void slotTextChanged(QString txt);

private:
    QString ruleText(const char *id) const;

    // The widgets are created in the constructor as children of the page, which deletes them; the
    // accessors hand out pointers that are valid only as long as the page.
    PLoginTabWidget *m_widgetTab = nullptr;
    PLoginEditWidget *m_widgetPhone = nullptr;
    PLoginVerifyEditWidget *m_widgetVerify = nullptr;
    QLabel *m_labelNewPwd = nullptr;
    QPushButton *m_pushButtonVisible = nullptr;
    PLoginEditWidget *m_widgetPwdNew = nullptr;
    PLoginEditWidget *m_widgetPwdNew2 = nullptr;
    QLabel *m_labelErrIcon = nullptr;
    QLabel *m_labelPwdTip = nullptr;
    QPushButton *m_btnResetPwd = nullptr;
    // Null until the first reset is sent, then the id of the latest one. It is not cleared by an
    // answer.
    QUuid m_resetRequestId;
    // Kept apart from the reset id because both kinds of answer arrive through the same two slots.
    QUuid m_codeRequestId;
};
