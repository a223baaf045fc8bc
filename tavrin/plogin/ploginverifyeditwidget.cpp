/*
 * Runs the SMS-code input row: it passes on text changes and clicks on the fetch button as signals
 * and shows the wait between two requests on that button. A click only emits sigFetchMsgCode; the
 * countdown starts when startCountdown is called, and a one-second timer then drives slotTimeout
 * and showCountdownStep until the count runs out. m_remaining carries the count from step to step
 * and must be back at kCountdownSeconds before the next start, which slotTimeout and
 * resetCountdown see to. While the timer runs, setFetchEnabled cannot enable the button.
 */
#include "ploginverifyeditwidget.h"

#include "klocale.h"
#include "ploginedit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpacerItem>
#include <QStyle>
#include <QTimer>

namespace {
QString tr_id(const char *id) { return KX::Locale::GetInstance().GetStringFromID(QString::fromLatin1(id)); }
} // namespace

PLoginVerifyEditWidget::PLoginVerifyEditWidget(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("PLoginVerifyEditWidget"));
    resize(375, 58);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(58);
    setStyleSheet(QStringLiteral("QFrame#PLoginVerifyEditWidget{border:none;border-bottom: 1px solid #CCCCCC;}"));

    m_horizontalLayout = new QHBoxLayout(this);
    m_horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_horizontalLayout->setSpacing(0);
    m_horizontalLayout->setContentsMargins(0, 0, 0, 0);

    m_lineEdit = new PLoginEdit(this);
    m_lineEdit->setObjectName(QStringLiteral("lineEditVerifyCode"));
    // The empty look from the start, so the placeholder shows grey like the phone row's.
    m_lineEdit->slotTextChanged(QString());
    m_lineEdit->setPlaceholderText(tr_id("IDS_PLEASE_INPUT_MESSAGING"));
    m_lineEdit->setContextMenuPolicy(Qt::NoContextMenu);

    m_pushButtonClear = new QPushButton(this);
    m_pushButtonClear->setObjectName(QStringLiteral("PLoginEditClearBtn"));
    m_pushButtonClear->setFixedSize(20, 20);
    m_pushButtonClear->setCursor(Qt::PointingHandCursor);
    m_pushButtonClear->setFocusPolicy(Qt::NoFocus);
    m_pushButtonClear->hide();

    m_labelSpliter = new QLabel(this);
    m_labelSpliter->setObjectName(QStringLiteral("PLabelSpliter"));
    m_labelSpliter->setFixedWidth(1);
    m_labelSpliter->setFixedHeight(16);

    m_pushButtonVerify = new QPushButton(this);
    m_pushButtonVerify->setObjectName(QStringLiteral("PBtnGetCode"));
    m_pushButtonVerify->setMinimumWidth(110);
    m_pushButtonVerify->setFlat(true);
    m_pushButtonVerify->setCursor(Qt::PointingHandCursor);
    m_pushButtonVerify->setText(tr_id("IDS_FETCH_MSG_CODE"));

    m_horizontalLayout->addWidget(m_lineEdit);
    m_horizontalLayout->addWidget(m_pushButtonClear);
    m_horizontalLayout->addSpacing(10);
    m_horizontalLayout->addWidget(m_labelSpliter);
    m_horizontalLayout->addItem(new QSpacerItem(2, 2, QSizePolicy::Fixed, QSizePolicy::Fixed));
    m_horizontalLayout->addWidget(m_pushButtonVerify);

    // Four digits and nothing else.
    m_lineEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]{4}$")), this));

    connect(m_lineEdit, &QLineEdit::textChanged, this, &PLoginVerifyEditWidget::slotTextChanged);
    connect(m_lineEdit, &QLineEdit::textEdited, this, &PLoginVerifyEditWidget::slotTextEdited);
    connect(m_pushButtonVerify, &QPushButton::clicked, this, &PLoginVerifyEditWidget::slotFetchMsgCode);
    connect(m_pushButtonClear, &QPushButton::clicked, this, &PLoginVerifyEditWidget::slotClearBtnClicked);
    connect(m_lineEdit, &KX::CustomLineEdit::signal_focusInEvent, this, &PLoginVerifyEditWidget::slotLineEditFocusIn);
    connect(m_lineEdit, &KX::CustomLineEdit::signal_focusOutEvent, this, &PLoginVerifyEditWidget::slotLineEditFocusOut);
}

// Made on first use and kept, so timeout is connected once and each tick counts one step.
QTimer *PLoginVerifyEditWidget::countdownTimer()
{
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(1000);
        connect(m_timer, &QTimer::timeout, this, &PLoginVerifyEditWidget::slotTimeout);
    }
    return m_timer;
}

// The first step is taken at once rather than a second later: the count goes from 60 to 59 and the
// button reads 59 as it is disabled. A second call during a countdown would take an extra step and
// restart the running second.
void PLoginVerifyEditWidget::startCountdown()
{
    showCountdownStep(false);
    countdownTimer()->start();
    m_lineEdit->setFocus();
}

// Can be called with no countdown running; stopping an idle timer does nothing.
void PLoginVerifyEditWidget::resetCountdown()
{
    m_remaining = kCountdownSeconds;
    m_pushButtonVerify->setEnabled(true);
    m_pushButtonVerify->setText(tr_id("IDS_FETCH_MSG_CODE"));
    countdownTimer()->stop();
}

void PLoginVerifyEditWidget::setFetchEnabled(bool enabled)
{
    // Reads m_timer directly, since countdownTimer() would create a timer just to ask. A request
    // made during the countdown is not remembered; the end of the countdown enables the button by
    // itself.
    if (m_timer && m_timer->isActive()) {
        m_pushButtonVerify->setEnabled(false);
        return;
    }
    m_pushButtonVerify->setEnabled(enabled);
}

// With idle false each call uses up one second, so it must run once per tick.
void PLoginVerifyEditWidget::showCountdownStep(bool idle)
{
    m_pushButtonVerify->setEnabled(idle);
    if (idle) {
        m_pushButtonVerify->setText(tr_id("IDS_FETCH_MSG_CODE"));
        return;
    }
    --m_remaining;
    m_pushButtonVerify->setText(tr_id("IDS_REFETCH") + QLatin1Char('(') + QString::number(m_remaining)
                                + QLatin1Char(')'));
}

void PLoginVerifyEditWidget::slotTimeout()
{
    // The label reaches 0 on the 59th tick and this branch runs on the 60th, so the button is
    // blocked for 60 seconds. The count is restored here because startCountdown does not set it.
    if (m_remaining <= 0) {
        m_remaining = kCountdownSeconds;
        countdownTimer()->stop();
        showCountdownStep(true);
        return;
    }
    showCountdownStep(false);
}

void PLoginVerifyEditWidget::slotTextChanged(QString txt)
{
    m_pushButtonClear->setVisible(!txt.isEmpty());
    emit sigTextChanged(m_lineEdit->text());
}

void PLoginVerifyEditWidget::slotTextEdited(QString txt) { slotTextChanged(txt); }

// clear() already brings the signal through slotTextChanged when there was text, so listeners then
// get it twice.
void PLoginVerifyEditWidget::slotClearBtnClicked()
{
    m_lineEdit->clear();
    emit sigTextChanged(m_lineEdit->text());
}

void PLoginVerifyEditWidget::slotFetchMsgCode() { emit sigFetchMsgCode(); }

void PLoginVerifyEditWidget::setState(const QString &state)
{
    m_lineEdit->setProperty("state", state);
    setProperty("state", state);
    // A changed property is not matched against style sheet selectors until the widget is polished
    // again.
    m_lineEdit->style()->unpolish(m_lineEdit);
    m_lineEdit->style()->polish(m_lineEdit);
}

void PLoginVerifyEditWidget::slotLineEditFocusIn()
{
    setState(QStringLiteral("active"));
    emit sigFocusIn();
}

void PLoginVerifyEditWidget::slotLineEditFocusOut()
{
    if (m_pushButtonClear->hasFocus())
        return;
    setState(QStringLiteral("normal"));
    emit sigFocusOut();
}
