/*
 * Builds the password sign-in form in code and turns its input into signals: start a login, change
 * to the other tab, or reset the password. Both edit rows feed one text slot that decides whether
 * the login button can be pressed, while the button and the Enter key of either row share one
 * start slot. sigLoginStart carries no data, so a receiver reads account() and password() itself.
 * Progress and errors come back in through setLoggingIn(), setLoginIdle() and showErrorTip().
 */
#include "paccountloginwidget.h"

#include "klocale.h"
#include "ploginedit.h"
#include "plogineditwidget.h"
#include "ploginpagetip.h"
#include "plogintabwidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString tr_id(const char *id) { return KX::Locale::GetInstance().GetStringFromID(QString::fromLatin1(id)); }
// Takes the text by value, so remove() edits a copy and the edit row keeps what was typed. Only
// the plain space character goes; a tab stays.
QString withoutSpaces(QString text) { return text.remove(QLatin1Char(' ')); }
} // namespace

PAccountLoginWidget::PAccountLoginWidget(QWidget *parent) : QWidget(parent), m_tip(this)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PAccountLoginWidget"));
    resize(375, 455);
    // Fixed in both directions, so a parent layout holds the page at the size hint of the column
    // built below, not at the size given to resize().
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(30, 0, 30, 0);
    layout->addSpacerItem(new QSpacerItem(20, 36, QSizePolicy::Minimum, QSizePolicy::Fixed));

    m_widgetTab = new PLoginTabWidget(this);
    m_widgetTab->setObjectName(QStringLiteral("widgetTab"));
    m_widgetTab->setFixedSize(315, 28);
    // Undoes the width half of setFixedSize() and leaves the height at 28. The column then sets
    // the width: 375 minus the two margins of 30 gives 315 again.
    m_widgetTab->setMinimumWidth(0);
    m_widgetTab->setMaximumWidth(65535);
    m_widgetTab->setTabMode(PLoginTabWidget::AccountMode);
    layout->addWidget(m_widgetTab);
    layout->addSpacerItem(new QSpacerItem(20, 48, QSizePolicy::Minimum, QSizePolicy::Fixed));

    m_widgetAcc = new PLoginEditWidget(this);
    m_widgetAcc->setObjectName(QStringLiteral("widgetAcc"));
    m_widgetAcc->setEditType(PLoginEditWidget::Phone);
    m_widgetAcc->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_widgetAcc->setFixedHeight(58);
    layout->addWidget(m_widgetAcc);

    m_widgetPwd = new PLoginEditWidget(this);
    m_widgetPwd->setObjectName(QStringLiteral("widgetPwd"));
    m_widgetPwd->setEditType(PLoginEditWidget::Password);
    m_widgetPwd->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_widgetPwd->setFixedHeight(58);
    layout->addWidget(m_widgetPwd);
    layout->addSpacerItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));

    layout->addLayout(m_tip.layout());
    layout->addSpacerItem(new QSpacerItem(20, 80, QSizePolicy::Minimum, QSizePolicy::Preferred));

    m_btnAccLogin = new QPushButton(this);
    m_btnAccLogin->setObjectName(QStringLiteral("PBtnAccLogin"));
    m_btnAccLogin->setFixedHeight(44);
    m_btnAccLogin->setFlat(true);
    m_btnAccLogin->setText(tr_id("IDS_LOGIN"));
    // Both rows start empty; slotTextChanged() enables the button later.
    m_btnAccLogin->setEnabled(false);
    layout->addWidget(m_btnAccLogin);
    layout->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));

    m_btnResetPwd = new QPushButton(this);
    m_btnResetPwd->setObjectName(QStringLiteral("PBtnToResetPwd"));
    m_btnResetPwd->setText(tr_id("IDS_RESET_PASSWORD"));
    m_btnResetPwd->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_btnResetPwd);
    layout->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    connect(m_widgetTab, &PLoginTabWidget::sigChangeLoginTab, this, &PAccountLoginWidget::sigChange2VerifyLogin);
    connect(m_widgetAcc->lineEdit(), &QLineEdit::textChanged, this, &PAccountLoginWidget::slotTextChanged);
    connect(m_widgetPwd->lineEdit(), &QLineEdit::textChanged, this, &PAccountLoginWidget::slotTextChanged);
    connect(m_btnAccLogin, &QPushButton::clicked, this, &PAccountLoginWidget::slotStartLogin);
    connect(m_widgetAcc->lineEdit(), &PLoginEdit::enterKeyPress, this, &PAccountLoginWidget::slotStartLogin);
    connect(m_widgetPwd->lineEdit(), &PLoginEdit::enterKeyPress, this, &PAccountLoginWidget::slotStartLogin);
    connect(m_btnResetPwd, &QPushButton::clicked, this, &PAccountLoginWidget::slotResetPassword);
}

QString PAccountLoginWidget::account() const { return m_widgetAcc->textWithoutBlanks(); }

// Returned exactly as typed, spaces included, unlike account(). Spaces are ignored only when
// testing whether the row is filled.
QString PAccountLoginWidget::password() const { return m_widgetPwd->lineEdit()->text(); }

void PAccountLoginWidget::setAccount(const QString &phone) { m_widgetAcc->setPhoneText(phone); }

void PAccountLoginWidget::setLoggingIn() { PLoginPageTip::setSigningIn(this, m_btnAccLogin, true); }

void PAccountLoginWidget::setLoginIdle() { PLoginPageTip::setSigningIn(this, m_btnAccLogin, false); }

void PAccountLoginWidget::showErrorTip(const QString &text) { m_tip.showError(text); }

// Serves both rows, so txt may be the phone or the password. An emptied row disables the button at
// once; otherwise both rows are read, because txt tells nothing about the other one. With a phone
// entered, typing the first password letter enables the button.
void PAccountLoginWidget::slotTextChanged(QString txt)
{
    if (txt.isEmpty()) {
        m_btnAccLogin->setEnabled(false);
        return;
    }
    if (!withoutSpaces(m_widgetAcc->lineEdit()->text()).isEmpty()
        && !withoutSpaces(m_widgetPwd->lineEdit()->text()).isEmpty())
        m_btnAccLogin->setEnabled(true);
}

// Enter arrives here even while the button is disabled, so the rows are tested again. A password
// of three spaces counts as empty and no signal is sent.
void PAccountLoginWidget::slotStartLogin()
{
    if (withoutSpaces(m_widgetAcc->lineEdit()->text()).isEmpty()
        || withoutSpaces(m_widgetPwd->lineEdit()->text()).isEmpty())
        return;
    emit sigLoginStart();
}

// Passes on the phone typed so far, which may be empty.
void PAccountLoginWidget::slotResetPassword() { emit sigResetPwd(account()); }
