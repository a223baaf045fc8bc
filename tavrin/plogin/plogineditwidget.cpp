/*
 * Builds an input row and keeps its clear button and underline in step with what happens in the
 * edit. The owner picks a kind with setEditType, which applies the settings that kind needs; until
 * then the row counts as a phone row but has no validator. User edits come in through textEdited,
 * where phone digits are regrouped and the cursor is put back, while text set by code fires
 * textChanged alone. Both routes end in sigTextChanged, so one keystroke can emit it several times
 * and listeners must bear repeats.
 */
#include "plogineditwidget.h"

#include "klocale.h"
#include "ploginedit.h"
#include "puengine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>

namespace {
QString tr_id(const char *id) { return KX::Locale::GetInstance().GetStringFromID(QString::fromLatin1(id)); }

bool isDigit(QChar ch) { return ch >= QLatin1Char('0') && ch <= QLatin1Char('9'); }

// Inserting past the end pads with spaces first.
void insertSpace(QString &text, int position)
{
    if (text.size() < position)
        text.append(QString(position - text.size(), QLatin1Char(' ')));
    text.insert(position, QLatin1Char(' '));
}
} // namespace

PLoginEditWidget::PLoginEditWidget(QWidget *parent) : QFrame(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PLoginEditWidget"));
    resize(336, 60);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The selector names the object, so the bottom border stays off the child widgets and is lost
    // if the row gets a name other than these two.
    setStyleSheet(QStringLiteral("QFrame#PLoginVerifyEditWidget, QFrame#PLoginEditWidget"
                                 "{border-bottom: 1px solid #CCCCCC;}"));

    m_verticalLayout = new QVBoxLayout(this);
    m_verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_verticalLayout->setSpacing(0);
    m_verticalLayout->setContentsMargins(0, 0, 0, 0);
    m_horizontalLayout = new QHBoxLayout;
    m_horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_horizontalLayout->setSpacing(10);

    m_lineEdit = new PLoginEdit(this);
    m_lineEdit->setObjectName(QStringLiteral("PLoginEdit"));
    m_lineEdit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_lineEdit->setMinimumSize(266, 56);
    m_lineEdit->setMaximumWidth(315);
    m_lineEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_lineEdit->setContextMenuPolicy(Qt::NoContextMenu);
    // textChanged has not fired yet, so the look of the empty edit is applied by hand.
    m_lineEdit->slotTextChanged(QString());

    m_pushButtonClear = new QPushButton(this);
    m_pushButtonClear->setObjectName(QStringLiteral("PLoginEditClearBtn"));
    m_pushButtonClear->setFixedSize(20, 20);
    m_pushButtonClear->setCursor(Qt::PointingHandCursor);
    // Otherwise a click on the button could take the focus from the edit, and the user would have
    // to click back to go on typing.
    m_pushButtonClear->setFocusPolicy(Qt::NoFocus);
    m_pushButtonClear->hide();

    m_pushButtonVisible = new QPushButton(this);
    m_pushButtonVisible->setObjectName(QStringLiteral("pushButtonVisible"));
    m_pushButtonVisible->setFixedSize(20, 20);
    m_pushButtonVisible->setCursor(Qt::PointingHandCursor);

    m_horizontalLayout->addWidget(m_lineEdit);
    m_horizontalLayout->addWidget(m_pushButtonClear);
    m_horizontalLayout->addWidget(m_pushButtonVisible);
    m_verticalLayout->addLayout(m_horizontalLayout);

    m_underline = new QLabel(this);
    m_underline->setObjectName(QStringLiteral("PLoginEditLabel"));
    m_underline->setFixedHeight(1);
    m_underline->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_verticalLayout->addWidget(m_underline);
    setUnderlineActive(false);

    connect(m_pushButtonClear, &QPushButton::clicked, this, &PLoginEditWidget::slotClearBtnClicked);
    connect(m_lineEdit, &QLineEdit::textChanged, this, &PLoginEditWidget::slotTextChanged);
    connect(m_lineEdit, &QLineEdit::textEdited, this, &PLoginEditWidget::slotTextEdited);
    connect(m_lineEdit, &KX::CustomLineEdit::signal_focusInEvent, this, &PLoginEditWidget::slotLineEditFocusIn);
    connect(m_lineEdit, &KX::CustomLineEdit::signal_focusOutEvent, this, &PLoginEditWidget::slotLineEditFocusOut);
    connect(m_pushButtonVisible, &QPushButton::clicked, this, [this](bool checked) {
        if (m_kind == Password)
            m_lineEdit->setEchoMode(checked ? QLineEdit::Normal : QLineEdit::Password);
    });
}

// Each case sets only what its kind needs and takes back nothing an earlier call set for another
// kind. An unknown kind is stored but leaves the edit unchanged.
void PLoginEditWidget::setEditType(int kind)
{
    m_kind = kind;
    switch (kind) {
    case Phone:
        m_lineEdit->setPlaceholderText(tr_id("IDS_PLEASE_INPUT_PHONE_NUM"));
        // Room for 11 digits and the two grouping spaces: 3 + 1 + 4 + 1 + 4 = 13.
        m_lineEdit->setMaxLength(13);
        m_pushButtonVisible->hide();
        m_lineEdit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("^[0-9]+$")), this));
        break;
    case Password:
        m_lineEdit->setPlaceholderText(tr_id("IDS_PLEASE_INPUT_PASSWORD"));
        m_lineEdit->setEchoMode(QLineEdit::Password);
        m_lineEdit->setMaxLength(32);
        m_lineEdit->setContextMenuPolicy(Qt::NoContextMenu);
        m_pushButtonVisible->setToolTip(tr_id("IDS_DISPLAY_PASSWORD"));
        // Only a checkable button sends its state with clicked, and the handler connected in the
        // constructor needs it to choose between shown and hidden text.
        m_pushButtonVisible->setCheckable(true);
        m_pushButtonVisible->show();
        break;
    case NewPassword:
        m_lineEdit->setMaxLength(32);
        m_pushButtonVisible->hide();
        m_lineEdit->setEchoMode(QLineEdit::Password);
        break;
    default:
        break;
    }
}

QString PLoginEditWidget::textWithoutBlanks() const
{
    QString text = m_lineEdit->text();
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\t'));
    return text;
}

QString PLoginEditWidget::textWithoutSpaces() const
{
    QString text = m_lineEdit->text();
    text.remove(QLatin1Char(' '));
    return text;
}

// The second position, 8, already counts the space put in at 3. "13800138000" first becomes "138
// 00138000" and then "138 0013 8000"; "138" becomes "138 " with a blank at its end.
QString PLoginEditWidget::groupTypedDigits(const QString &digits)
{
    QString grouped = digits;
    if (grouped.size() >= 3)
        insertSpace(grouped, 3);
    // The size now includes the first space, so six digits are enough: "138 001" has 7 characters,
    // and insertSpace pads it to 8 before inserting, which leaves two blanks at the end.
    if (grouped.size() >= 7)
        insertSpace(grouped, 8);
    return grouped;
}

QString PLoginEditWidget::groupSetDigits(const QString &text)
{
    QString digits = text;
    digits.remove(QLatin1Char(' '));
    QString grouped = digits;
    // The later position goes first, so that inserting at 3 cannot shift it: "13800138000" turns
    // into "1380013 8000", then "138 0013 8000".
    if (digits.size() > 7)
        grouped.insert(7, QLatin1Char(' '));
    if (digits.size() > 3)
        grouped.insert(3, QLatin1Char(' '));
    return grouped;
}

// setText emits textChanged but not textEdited, so this text does not pass through
// groupTypedDigits as well. Rows of another kind ignore the call.
void PLoginEditWidget::setPhoneText(const QString &text)
{
    if (m_kind != Phone)
        return;
    m_lineEdit->setText(groupSetDigits(text));
}

void PLoginEditWidget::setUnderlineActive(bool active)
{
    const QString colour = PUEngine::getThemeColor(active ? QStringLiteral("#03B5AD") : QStringLiteral("#CCCCCC"));
    m_underline->setStyleSheet(QStringLiteral("border: 1px solid %1;").arg(colour));
    m_underline->style()->unpolish(m_underline);
    m_underline->style()->polish(m_underline);
}

void PLoginEditWidget::updateClearButton()
{
    m_pushButtonClear->setVisible(!m_lineEdit->text().isEmpty());
}

void PLoginEditWidget::slotTextChanged(QString txt)
{
    Q_UNUSED(txt)
    updateClearButton();
    emit sigTextChanged(m_lineEdit->text());
}

void PLoginEditWidget::slotTextEdited(QString txt)
{
    if (m_kind == Phone) {
        // slotTextChanged still runs for the emptied edit, hiding the clear button and emitting
        // the signal.
        if (txt.isEmpty())
            return;
        QString work = txt;
        int cursor = m_lineEdit->cursorPosition();
        // Once a space is in, the validator no longer refuses keystrokes: take a stray one out.
        if (cursor > 0 && cursor <= work.size()) {
            const QChar typed = work.at(cursor - 1);
            if (!isDigit(typed) && typed != QLatin1Char(' ')) {
                work.remove(typed);
                --cursor;
            }
        }
        // The cursor moves by the difference between the spaces before it in the new and the old
        // text. Typing 0 after "138" gives "1380 " with the cursor at 4; "138 0" has one space in
        // its first 4 characters, against none before, so the cursor goes to 5.
        const int spacesBefore = work.left(cursor).count(QLatin1Char(' '));
        QString digits = work;
        digits.remove(QLatin1Char(' '));
        const QString grouped = groupTypedDigits(digits);
        const int spacesAfter = grouped.left(qMin(cursor, grouped.size())).count(QLatin1Char(' '));
        if (!grouped.trimmed().isEmpty()) {
            // setText does not run the validator, which the grouped text would fail.
            m_lineEdit->setText(grouped);
            m_lineEdit->setCursorPosition(qMin(cursor + spacesAfter - spacesBefore, grouped.size()));
        }
    }
    emit sigTextChanged(m_lineEdit->text());
    updateClearButton();
}

void PLoginEditWidget::slotClearBtnClicked()
{
    m_lineEdit->clear();
    emit sigTextChanged(m_lineEdit->text());
}

void PLoginEditWidget::slotLineEditFocusIn() { setUnderlineActive(true); }

void PLoginEditWidget::slotLineEditFocusOut()
{
    if (m_pushButtonClear->hasFocus())
        return;
    setUnderlineActive(false);
}
