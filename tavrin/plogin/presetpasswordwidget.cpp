/*
 * Builds the reset-password page and runs its two server requests, the SMS code and the reset
 * itself. Field changes switch the buttons, a click checks the input and hands it to
 * PLoginManager, and the returned id is kept. The manager's answers reach slotLoginUserOk or
 * slotLoginUserError, which compare the id with the two kept ones and ignore the rest. A
 * successful reset clears the stored sign-in record and emits sigBack2Login; other outcomes mostly
 * end in the tip line under the password fields.
 */
#include "presetpasswordwidget.h"

#include "globalconfig.h"
#include "klocale.h"
#include "ploginedit.h"
#include "plogineditwidget.h"
#include "ploginmanager.h"
#include "plogintabwidget.h"
#include "ploginverifyeditwidget.h"
#include "puengine.h"
#include "toastwidget.h"
#include "wyxlog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {
QString tr_id(const char *id) { return KX::Locale::GetInstance().GetStringFromID(QString::fromLatin1(id)); }
// Takes the text by value, so the caller's string stays as typed. It drops only the plain space
// character, not tabs or other blanks.
QString withoutSpaces(QString text) { return text.remove(QLatin1Char(' ')); }
} // namespace

PResetPasswordWidget::PResetPasswordWidget(QWidget *parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PResetPasswordWidget"));
    resize(375, 470);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMinimumSize(375, 434);
    setMaximumSize(375, 494);
    // These two calls override the widths set just above, so only the height limits of 434 to 494
    // remain and the page can follow the width of its container.
    setMinimumWidth(0);
    setMaximumWidth(65535);

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(30, 0, 30, 0);
    layout->addSpacerItem(new QSpacerItem(20, 32, QSizePolicy::Minimum, QSizePolicy::Fixed));

    m_widgetTab = new PLoginTabWidget(this);
    m_widgetTab->setObjectName(QStringLiteral("widgetTab"));
    m_widgetTab->setFixedHeight(28);
    m_widgetTab->setTabMode(PLoginTabWidget::ResetPasswordMode);
    layout->addWidget(m_widgetTab);
    layout->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));

    m_widgetPhone = new PLoginEditWidget(this);
    m_widgetPhone->setObjectName(QStringLiteral("widgetPhone"));
    m_widgetPhone->setEditType(PLoginEditWidget::Phone);
    m_widgetPhone->setFixedHeight(58);
    layout->addWidget(m_widgetPhone);

    m_widgetVerify = new PLoginVerifyEditWidget(this);
    m_widgetVerify->setObjectName(QStringLiteral("PLoginVerifyEditWidget"));
    m_widgetVerify->setFixedHeight(58);
    layout->addWidget(m_widgetVerify);
    layout->addSpacerItem(new QSpacerItem(20, 26, QSizePolicy::Minimum, QSizePolicy::Fixed));

    auto *newLine = new QHBoxLayout;
    newLine->setObjectName(QStringLiteral("horizontalLayout"));
    newLine->setSpacing(0);
    m_labelNewPwd = new QLabel(this);
    m_labelNewPwd->setObjectName(QStringLiteral("labelNewPwd"));
    m_labelNewPwd->setFixedWidth(48);
    m_labelNewPwd->setText(tr_id("IDS_NEW_PASSWORD"));
    m_pushButtonVisible = new QPushButton(this);
    m_pushButtonVisible->setObjectName(QStringLiteral("pushButtonVisible"));
    m_pushButtonVisible->setFixedSize(20, 20);
    m_pushButtonVisible->setCheckable(true);
    m_pushButtonVisible->setCursor(Qt::PointingHandCursor);
    newLine->addWidget(m_labelNewPwd);
    newLine->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    newLine->addWidget(m_pushButtonVisible);
    layout->addLayout(newLine);

    m_widgetPwdNew = new PLoginEditWidget(this);
    m_widgetPwdNew->setObjectName(QStringLiteral("widgetPwdNew"));
    m_widgetPwdNew->setEditType(PLoginEditWidget::NewPassword);
    m_widgetPwdNew->setFixedHeight(58);
    m_widgetPwdNew->lineEdit()->setPlaceholderText(tr_id("IDS_INPUT_NEW_PASSWORD"));
    // The limit counts typed characters, spaces included, while the rule check counts without
    // them: 32 typed characters with 2 spaces leave a password of 30.
    m_widgetPwdNew->lineEdit()->setMaxLength(kMaxPasswordLength);
    layout->addWidget(m_widgetPwdNew);

    m_widgetPwdNew2 = new PLoginEditWidget(this);
    m_widgetPwdNew2->setObjectName(QStringLiteral("widgetPwdNew2"));
    m_widgetPwdNew2->setEditType(PLoginEditWidget::NewPassword);
    m_widgetPwdNew2->setFixedHeight(58);
    m_widgetPwdNew2->lineEdit()->setPlaceholderText(tr_id("IDS_CONFIRM_NEW_PASSWORD"));
    m_widgetPwdNew2->lineEdit()->setMaxLength(kMaxPasswordLength);
    layout->addWidget(m_widgetPwdNew2);
    layout->addSpacerItem(new QSpacerItem(20, 6, QSizePolicy::Minimum, QSizePolicy::Fixed));

    auto *tipLine = new QHBoxLayout;
    tipLine->setObjectName(QStringLiteral("horizontalLayout_2"));
    tipLine->setSpacing(2);
    tipLine->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_labelErrIcon = new QLabel(this);
    m_labelErrIcon->setObjectName(QStringLiteral("labelErrIcon"));
    m_labelErrIcon->setFixedSize(12, 12);
    m_labelErrIcon->hide();
    m_labelPwdTip = new QLabel(this);
    m_labelPwdTip->setObjectName(QStringLiteral("labelPwdTip"));
    m_labelPwdTip->setText(ruleText("IDS_PASSWORD_TIP"));
    tipLine->addWidget(m_labelErrIcon);
    tipLine->addWidget(m_labelPwdTip);
    layout->addLayout(tipLine);
    layout->addSpacerItem(new QSpacerItem(20, 24, QSizePolicy::Minimum, QSizePolicy::Fixed));

    m_btnResetPwd = new QPushButton(this);
    m_btnResetPwd->setObjectName(QStringLiteral("PBtnResetPwd"));
    m_btnResetPwd->setFixedHeight(44);
    m_btnResetPwd->setText(tr_id("IDS_RESET"));
    // The fields start empty, so the button starts disabled; slotTextChanged enables it.
    m_btnResetPwd->setEnabled(false);
    layout->addWidget(m_btnResetPwd);
    // The one expanding spacer of the column takes up the spare height, which keeps the fixed rows
    // together at the top.
    layout->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    connect(m_btnResetPwd, &QPushButton::clicked, this, &PResetPasswordWidget::slotResetPwdBtnClicked);
    PLoginManager *manager = PLoginManager::getInstance();
    // The manager's signals are not addressed to one page: the sign-in page listens to the same
    // two. Both slots therefore have to sort the answers by request id.
    connect(manager, &PLoginManager::sigLoginUserOk, this, &PResetPasswordWidget::slotLoginUserOk);
    connect(manager, &PLoginManager::sigLoginUserError, this, &PResetPasswordWidget::slotLoginUserError);
    // The button is checkable, so clicked carries its new state. One button switches both password
    // fields, which keeps them either both readable or both masked.
    connect(m_pushButtonVisible, &QPushButton::clicked, this, [this](bool checked) {
        const QLineEdit::EchoMode mode = checked ? QLineEdit::Normal : QLineEdit::Password;
        m_widgetPwdNew->lineEdit()->setEchoMode(mode);
        m_widgetPwdNew2->lineEdit()->setEchoMode(mode);
    });
    connect(m_widgetVerify, &PLoginVerifyEditWidget::sigFetchMsgCode, this, &PResetPasswordWidget::slotFetchMsgCode);
    connect(m_widgetPhone, &PLoginEditWidget::sigTextChanged, this, &PResetPasswordWidget::slotAccountTextChanged);
    connect(m_widgetVerify, &PLoginVerifyEditWidget::sigTextChanged, this, &PResetPasswordWidget::slotTextChanged);
    connect(m_widgetPwdNew, &PLoginEditWidget::sigTextChanged, this, &PResetPasswordWidget::slotTextChanged);
    connect(m_widgetPwdNew2, &PLoginEditWidget::sigTextChanged, this, &PResetPasswordWidget::slotTextChanged);
}

// Fills the length limits into a translated text. Chained arg() calls replace the lowest-numbered
// marker first, so a text with "%1-%2" becomes "8-32"; the translation needs both markers in that
// order.
QString PResetPasswordWidget::ruleText(const char *id) const
{
    return tr_id(id).arg(kMinPasswordLength).arg(kMaxPasswordLength);
}

QString PResetPasswordWidget::account() const { return m_widgetPhone->textWithoutBlanks(); }

void PResetPasswordWidget::setAccount(const QString &phone) { m_widgetPhone->setPhoneText(phone); }

// Serves errors and plain hints alike: the flag decides both the icon and the colour, red for an
// error and grey otherwise. The colour goes through getThemeColor so that it follows the theme.
void PResetPasswordWidget::showTip(const QString &text, bool isError)
{
    m_labelErrIcon->setVisible(isError);
    const QString colour = PUEngine::getThemeColor(isError ? QStringLiteral("#F14242") : QStringLiteral("#999999"));
    m_labelPwdTip->setStyleSheet(QStringLiteral("color:%1").arg(colour));
    m_labelPwdTip->setText(text);
    update();
}

// Compares first and judges the rules second, so two different entries give the "not same" tip
// even when both are too short. Spaces do not count: "abc 12345" and "abc12345" are equal, have 8
// characters and pass. Two empty entries are equal too, but fail on length.
QString PResetPasswordWidget::checkNewPassword(const QString &first, const QString &second)
{
    const QString n1 = withoutSpaces(first);
    const QString n2 = withoutSpaces(second);
    if (n1 != n2)
        return tr_id("IDS_NEW_PASSWORD_NOT_SAME");
    const QString rule = tr_id("IDS_PASSWORD_ERR_TIP").arg(kMinPasswordLength).arg(kMaxPasswordLength);
    if (n1.size() < kMinPasswordLength || n1.size() > kMaxPasswordLength)
        return rule;
    // Only ASCII letters and digits count here. "12345678" is long enough but has no letter, so it
    // gets the rule tip; other characters are allowed but satisfy neither test. The expressions
    // are static, so they are built once.
    static const QRegularExpression letter(QStringLiteral("[A-Za-z]"));
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    if (!n1.contains(letter) || !n1.contains(digit))
        return rule;
    // An empty result means success, so callers must test for emptiness before showing it.
    return QString();
}

void PResetPasswordWidget::slotAccountTextChanged(QString txt)
{
    Q_UNUSED(txt)
    m_widgetVerify->setFetchEnabled(!m_widgetPhone->textWithoutBlanks().isEmpty());
}

// Looks only at whether the four inputs are filled in. The password rules wait until the click, so
// an enabled button does not mean an acceptable password.
void PResetPasswordWidget::slotTextChanged(QString txt)
{
    Q_UNUSED(txt)
    m_btnResetPwd->setEnabled(!m_widgetPhone->textWithoutBlanks().isEmpty()
                              && !m_widgetVerify->lineEdit()->text().isEmpty()
                              && !m_widgetPwdNew->textWithoutSpaces().isEmpty()
                              && !m_widgetPwdNew2->textWithoutSpaces().isEmpty());
}

void PResetPasswordWidget::slotFetchMsgCode()
{
    const QString phone = m_widgetPhone->textWithoutBlanks();
    // Only the length is tested, not that the characters are digits. Returning here leaves the
    // countdown unstarted, so the user can correct the number and ask again at once.
    if (phone.size() != 11) {
        showTip(tr_id("IDS_PLEASE_ENTER_TRUE_PHONE_NUMER"), true);
        return;
    }
    m_widgetVerify->startCountdown();
    m_widgetVerify->lineEdit()->setFocus();
    // The id replaces that of an earlier code request, whose late answer then no longer matches.
    // The second argument is 1 here, while the sign-in page passes 0.
    m_codeRequestId = PLoginManager::getInstance()->requestVerifyCode(phone, 1);
}

void PResetPasswordWidget::slotResetPwdBtnClicked()
{
    // The check runs before anything is sent, and a failed check leaves the kept request id as it
    // was.
    const QString tip = checkNewPassword(m_widgetPwdNew->lineEdit()->text(), m_widgetPwdNew2->lineEdit()->text());
    if (!tip.isEmpty()) {
        showTip(tip, true);
        return;
    }
    // Sending the first field is enough, because the check has just shown that both are equal
    // apart from spaces. The spaces are dropped here as well, so that the password sent is the one
    // that was checked.
    m_resetRequestId = PLoginManager::getInstance()->resetPassword(
        account(), m_widgetVerify->lineEdit()->text(), m_widgetPwdNew->textWithoutSpaces());
}

void PResetPasswordWidget::slotLoginUserOk(QUuid id, QVariant value)
{
    // Both kept ids are null until their first request, so a null id would otherwise match a
    // request that was never made.
    if (id.isNull())
        return;
    if (id == m_resetRequestId) {
        // The old password is gone: forget what the next start would try.
        KX::GlobalConfig &config = KX::GlobalConfig::GetInstance();
        // The account stays in the record with an empty password and form 0, and the token is
        // emptied too. Both happen before sigBack2Login, so its receivers already find the cleared
        // record.
        config.SetLoginInfo(account(), QByteArray(), 0);
        config.SetToken(QString());
        emit sigBack2Login(account(), true);
        return;
    }
    if (id != m_codeRequestId)
        return;
    // The answer to a code request carries a number of seconds to wait. Zero, or a value that does
    // not convert to a number, counts as sent; 30 puts 30 into the waiting tip.
    const int waitSecs = value.toInt();
    if (waitSecs < 1) {
        KX::ToastWidget::showToast(this, tr_id("IDS_FETCHING_MSG_CODE"), 3000);
        // Replaces an earlier error in the tip line with the password rules in grey and hides the
        // error icon.
        showTip(ruleText("IDS_PASSWORD_ERR_TIP"), false);
    } else {
        showTip(tr_id("IDS_FETCH_MSG_WAIT_AMONMENT").arg(waitSecs), true);
    }
}

void PResetPasswordWidget::slotLoginUserError(QUuid id, int code, QString msg)
{
    // Logged ahead of the id checks, so errors of requests made elsewhere show up here as well.
    LOG_INFO(QStringLiteral("code=%1").arg(code) + QLatin1Char(',') + QStringLiteral("msg=%1").arg(msg));
    if (id.isNull())
        return;
    if (id == m_resetRequestId) {
        showTip(msg, true);
    } else if (id == m_codeRequestId) {
        // Only a positive code ends the countdown and frees the button for another try; with zero
        // or a negative code it runs on. The message is shown in both cases.
        if (code > 0)
            m_widgetVerify->resetCountdown();
        showTip(msg, true);
    }
}
