/*
 * Builds the SMS-code sign-in page and fetches the code, but leaves the sign-in to its owner.
 * Edits of the phone and code fields switch the fetch and login buttons; a click or the Enter key
 * leads to sigLoginStart, after which the owner can read account() and verifyCode(). Only the
 * answer to the page's own code request is handled here, picked out by its id from the shared
 * manager's signals. The owner reports progress and failure back through the busy, idle and tip
 * methods.
 */
#include "pverifyloginwidget.h"

#include "klocale.h"
#include "ploginedit.h"
#include "plogineditwidget.h"
#include "ploginpagetip.h"
#include "ploginmanager.h"
#include "plogintabwidget.h"
#include "ploginverifyeditwidget.h"
#include "puengine.h"
#include "toastwidget.h"
#include "wyxlog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString tr_id(const char *id) { return KX::Locale::GetInstance().GetStringFromID(QString::fromLatin1(id)); }
} // namespace

PVerifyLoginWidget::PVerifyLoginWidget(QWidget *parent) : QWidget(parent), m_tip(this)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PVerifyLoginWidget"));
    resize(375, 454);
    setStyleSheet(QString());

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(30, 0, 30, 0);
    layout->addSpacerItem(new QSpacerItem(20, 36, QSizePolicy::Minimum, QSizePolicy::Fixed));

    m_widgetTab = new PLoginTabWidget(this);
    m_widgetTab->setObjectName(QStringLiteral("widgetTab"));
    m_widgetTab->setFixedHeight(28);
    m_widgetTab->setTabMode(PLoginTabWidget::VerifyMode);
    layout->addWidget(m_widgetTab);
    layout->addSpacerItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));

    m_labelSignInTip = new QLabel(this);
    m_labelSignInTip->setObjectName(QStringLiteral("labelSignInTip"));
    m_labelSignInTip->setFixedHeight(12);
    m_labelSignInTip->setText(tr_id("IDS_SIGN_IN_TIP"));
    layout->addWidget(m_labelSignInTip);
    layout->addSpacerItem(new QSpacerItem(20, 26, QSizePolicy::Minimum, QSizePolicy::Fixed));

    m_widgetPhone = new PLoginEditWidget(this);
    m_widgetPhone->setObjectName(QStringLiteral("widgetPhone"));
    m_widgetPhone->setEditType(PLoginEditWidget::Phone);
    m_widgetPhone->setFixedHeight(58);
    layout->addWidget(m_widgetPhone);

    m_widgetVerify = new PLoginVerifyEditWidget(this);
    // The focus slots select the row by this object name in their style sheets, so a changed name
    // would lose the coloured underline.
    m_widgetVerify->setObjectName(QStringLiteral("PLoginVerifyEditWidget"));
    m_widgetVerify->setFixedHeight(58);
    layout->addWidget(m_widgetVerify);
    layout->addSpacerItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));

    // The tip's rows come from the m_tip member, which the initializer list has built before this
    // body runs.
    layout->addLayout(m_tip.layout());
    layout->addSpacerItem(new QSpacerItem(20, 80, QSizePolicy::Minimum, QSizePolicy::Fixed));

    auto *buttonLine = new QHBoxLayout;
    buttonLine->setObjectName(QStringLiteral("horizontalLayout"));
    buttonLine->setSpacing(0);
    m_btnVerifyLogin = new QPushButton(this);
    m_btnVerifyLogin->setObjectName(QStringLiteral("PBtnVerifyLogin"));
    m_btnVerifyLogin->setFixedHeight(44);
    m_btnVerifyLogin->setMaximumWidth(65535);
    m_btnVerifyLogin->setText(tr_id("IDS_LOGIN"));
    m_btnVerifyLogin->setEnabled(false);
    buttonLine->addWidget(m_btnVerifyLogin);
    layout->addLayout(buttonLine);
    // Takes up the spare height below the button, so the rows above keep their distances.
    layout->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    connect(m_widgetPhone, &PLoginEditWidget::sigTextChanged, this, &PVerifyLoginWidget::slotAccountTextChanged);
    connect(m_widgetVerify, &PLoginVerifyEditWidget::sigFetchMsgCode, this, &PVerifyLoginWidget::slotFetchMsgCode);
    connect(m_widgetVerify, &PLoginVerifyEditWidget::sigFocusIn, this, &PVerifyLoginWidget::slotWidgetVerifyFocusIn);
    connect(m_widgetVerify, &PLoginVerifyEditWidget::sigFocusOut, this, &PVerifyLoginWidget::slotWidgetVerifyFocusOut);
    connect(m_widgetVerify, &PLoginVerifyEditWidget::sigTextChanged, this, &PVerifyLoginWidget::slotVerifyTextChanged);
    // Signal to signal: the page passes the tab change on and leaves the switching of pages to
    // whoever listens.
    connect(m_widgetTab, &PLoginTabWidget::sigChangeLoginTab, this, &PVerifyLoginWidget::sigChange2AccLogin);
    connect(m_btnVerifyLogin, &QPushButton::clicked, this, &PVerifyLoginWidget::slotStartLogin);
    // Enter in either field takes the same path as the button. It does not depend on the button
    // being enabled, which is why slotStartLogin tests the fields again.
    connect(m_widgetPhone->lineEdit(), &PLoginEdit::enterKeyPress, this, &PVerifyLoginWidget::slotStartLogin);
    connect(m_widgetVerify->lineEdit(), &PLoginEdit::enterKeyPress, this, &PVerifyLoginWidget::slotStartLogin);
    PLoginManager *manager = PLoginManager::getInstance();
    connect(manager, &PLoginManager::sigLoginUserError, this, &PVerifyLoginWidget::slotLoginUserError);
    connect(manager, &PLoginManager::sigLoginUserOk, this, &PVerifyLoginWidget::slotLoginUserOk);

    // No text change has been signalled yet at this point, so the first state of the fetch button
    // has to be set by hand.
    if (m_widgetPhone->textWithoutSpaces().isEmpty())
        m_widgetVerify->setFetchEnabled(false);
}

QString PVerifyLoginWidget::account() const { return m_widgetPhone->textWithoutBlanks(); }

QString PVerifyLoginWidget::verifyCode() const { return m_widgetVerify->lineEdit()->text(); }

void PVerifyLoginWidget::setAccount(const QString &phone) { m_widgetPhone->setPhoneText(phone); }

// Shares one helper with setLoginIdle, which passes false to undo this. Each busy call needs a
// later idle call once the sign-in has ended.
void PVerifyLoginWidget::setLoggingIn() { PLoginPageTip::setSigningIn(this, m_btnVerifyLogin, true); }

void PVerifyLoginWidget::setLoginIdle() { PLoginPageTip::setSigningIn(this, m_btnVerifyLogin, false); }

void PVerifyLoginWidget::showErrorTip(const QString &text) { m_tip.showError(text); }

void PVerifyLoginWidget::hideErrorTip() { m_tip.hideError(); }

// A phone edit affects both buttons: fetching needs only the phone, while signing in needs the
// code as well, so the second half is left to slotVerifyTextChanged.
void PVerifyLoginWidget::slotAccountTextChanged(QString txt)
{
    m_widgetVerify->setFetchEnabled(!m_widgetPhone->textWithoutSpaces().isEmpty());
    slotVerifyTextChanged(txt);
}

// Serves both fields, so txt may be the phone or the code. Emptying either disables the login
// button at once; a non-empty text enables it only if the other field is filled too. With a phone
// typed and no code yet, the button stays as it was, that is disabled.
void PVerifyLoginWidget::slotVerifyTextChanged(QString txt)
{
    if (txt.isEmpty()) {
        m_btnVerifyLogin->setEnabled(false);
        return;
    }
    if (!m_widgetPhone->textWithoutSpaces().isEmpty() && !verifyCode().isEmpty())
        m_btnVerifyLogin->setEnabled(true);
}

void PVerifyLoginWidget::slotFetchMsgCode()
{
    const QString phone = m_widgetPhone->textWithoutSpaces();
    // A length test only. It comes before the countdown, so a wrong number costs the user no
    // waiting time.
    if (phone.size() != 11) {
        showErrorTip(tr_id("IDS_PLEASE_ENTER_TRUE_PHONE_NUMER"));
        return;
    }
    m_widgetVerify->startCountdown();
    // Only the latest id is kept: after a second request the answer to the first no longer matches
    // and is dropped.
    m_codeRequestId = PLoginManager::getInstance()->requestVerifyCode(phone, 0);
}

void PVerifyLoginWidget::slotWidgetVerifyFocusIn()
{
    // Marks the active row by its bottom line. The selector names the row itself, so the style
    // does not spread to the widgets inside it; slotWidgetVerifyFocusOut puts the grey line back.
    m_widgetVerify->setStyleSheet(QStringLiteral("QFrame#PLoginVerifyEditWidget{border-bottom : 1px solid %1;}")
                                      .arg(PUEngine::getThemeColor(QStringLiteral("#03B5AD"))));
}

void PVerifyLoginWidget::slotWidgetVerifyFocusOut()
{
    m_widgetVerify->setStyleSheet(QStringLiteral("QFrame#PLoginVerifyEditWidget{border-bottom : 1px solid %1;}")
                                      .arg(PUEngine::getThemeColor(QStringLiteral("#CCCCCC"))));
}

void PVerifyLoginWidget::slotStartLogin()
{
    if (m_widgetPhone->textWithoutSpaces().isEmpty() || verifyCode().isEmpty())
        return;
    // The signal carries no data; a receiver reads the phone and the code from the page.
    emit sigLoginStart();
}

void PVerifyLoginWidget::slotLoginUserOk(QUuid id, QVariant value)
{
    // The null test matters before the first request, when the kept id is itself null and would
    // equal a null id.
    if (id.isNull() || id != m_codeRequestId)
        return;
    const int waitSecs = value.toInt();
    // A positive value means waiting that many seconds, so 45 puts 45 into the tip. The countdown
    // begun at the click is reset, and the return skips the "sent" toast.
    if (waitSecs > 0) {
        m_widgetVerify->resetCountdown();
        showErrorTip(tr_id("IDS_FETCH_MSG_WAIT_AMONMENT").arg(waitSecs));
        return;
    }
    KX::ToastWidget::showToast(this, tr_id("IDS_FETCHING_MSG_CODE"), 3000);
    // Clears a tip left by an earlier failed attempt, which would contradict the toast.
    hideErrorTip();
}

void PVerifyLoginWidget::slotLoginUserError(QUuid id, int code, QString msg)
{
    if (id.isNull() || id != m_codeRequestId)
        return;
    LOG_INFO(QStringLiteral("code=%1").arg(code) + QLatin1Char(',') + QStringLiteral("msg=%1").arg(msg));
    // With a positive code the fetch is over: the countdown is reset for another try, and the
    // message gets a hint to check the phone number.
    if (code > 0) {
        m_widgetVerify->resetCountdown();
        showErrorTip(msg + QLatin1Char(',') + tr_id("IDS_PLEASE_CHECK_PHONE_NUMBER"));
        return;
    }
    // A network failure keeps the countdown: the code may still arrive.
    showErrorTip(msg);
}
