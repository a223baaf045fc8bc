/*
 * Combines a line edit with three small buttons that float over it and turns its raw signals into
 * search, edit and focus signals. Both constructors go through build(), which makes the children
 * and the connections. Text changes show or hide the clear button and place the buttons anew,
 * while user edits are also reported, at once or through a single-shot timer. Focus changes set a
 * style property on the line edit before they are passed on.
 */
#include "customeditbox.h"

#include "customlineedit.h"
#include "klocale.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegExpValidator>
#include <QStyle>
#include <QTimer>

namespace KX {

CustomEditBox::CustomEditBox(QWidget *parent) : QFrame(parent) { build(false); }

CustomEditBox::CustomEditBox(bool disableInputMethod, QWidget *parent) : QFrame(parent)
{
    build(disableInputMethod);
}

CustomEditBox::~CustomEditBox()
{
    if (m_editDelayTimer && m_editDelayTimer->isActive())
        m_editDelayTimer->stop();
}

void CustomEditBox::build(bool disableInputMethod)
{
    setObjectName(QStringLiteral("CustomEditBox"));

    m_lineEdit = new CustomLineEdit(disableInputMethod, this);
    m_lineEdit->setObjectName(QStringLiteral("CustomEditBoxLineEdit"));
    m_lineEdit->setPlaceholderText(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_SEARCH_NAME")));
    m_lineEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_lineEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Only the line edit is in the layout and fills the box. The buttons are plain children, so
    // placeButtons() has to position them by hand.
    layout->addWidget(m_lineEdit);

    m_searchBtn = new QPushButton(this);
    m_searchBtn->setObjectName(QStringLiteral("CustomEditBoxSearchBtn"));
    m_searchBtn->setFixedSize(12, 12);

    m_clearBtn = new QPushButton(this);
    m_clearBtn->setObjectName(QStringLiteral("CustomEditBoxClearBtn"));
    m_clearBtn->setFixedSize(16, 16);
    m_clearBtn->setCursor(Qt::PointingHandCursor);
    m_clearBtn->hide();

    m_goBtn = new QPushButton(this);
    m_goBtn->setObjectName(QStringLiteral("CustomEditBoxGoBtn"));
    m_goBtn->setFixedSize(20, 20);
    m_goBtn->setCursor(Qt::PointingHandCursor);
    m_goBtn->hide();

    connect(m_clearBtn, &QPushButton::clicked, this, &CustomEditBox::slotClearBtnClicked);
    // textChanged also fires for text set by code, textEdited only for edits by the user. That is
    // why setText() updates the clear button but is not reported through signal_textEdited.
    connect(m_lineEdit, &QLineEdit::textChanged, this, &CustomEditBox::slotTextChanged);
    connect(m_lineEdit, &QLineEdit::textEdited, this, &CustomEditBox::slotTextEdited);
    connect(m_lineEdit, &QLineEdit::returnPressed, this, &CustomEditBox::signal_search);
    connect(m_lineEdit, &CustomLineEdit::signal_focusInEvent, this, &CustomEditBox::lineEditFocusIn);
    connect(m_lineEdit, &CustomLineEdit::signal_focusOutEvent, this, &CustomEditBox::lineEditFocusOut);
    placeButtons();
}

QString CustomEditBox::text() const { return m_lineEdit->text(); }

void CustomEditBox::setText(const QString &text) { m_lineEdit->setText(text); }

void CustomEditBox::clear() { m_lineEdit->clear(); }

void CustomEditBox::selectAll() { m_lineEdit->selectAll(); }

void CustomEditBox::setPlaceholderText(const QString &text) { m_lineEdit->setPlaceholderText(text); }

void CustomEditBox::setFocus() { m_lineEdit->setFocus(); }

void CustomEditBox::setEditObjectName(const QString &name)
{
    m_lineEdit->setObjectName(name);
    // Style sheet rules that select by object name are matched when a widget is polished, so a new
    // name needs this pair to take effect.
    m_lineEdit->style()->unpolish(m_lineEdit);
    m_lineEdit->style()->polish(m_lineEdit);
}

void CustomEditBox::setRegExpValidator(const QString &pattern)
{
    // The line edit does not take ownership of a validator; the box as parent keeps it alive.
    auto *validator = new QRegExpValidator(QRegExp(pattern, Qt::CaseSensitive), this);
    m_lineEdit->setValidator(validator);
}

void CustomEditBox::setNoSearchIcon()
{
    m_searchBtn->hide();
    m_clearBtn->hide();
    setEditObjectName(QStringLiteral("CustomEditBoxLineEditNoPaddingLeft"));
    m_lineEdit->update();
}

void CustomEditBox::setTextEditedDelay(int msec)
{
    // The timer is made by the first call, and its existence is what switches slotTextEdited() to
    // delayed reports. Later calls change only the interval.
    if (!m_editDelayTimer) {
        m_editDelayTimer = new QTimer(this);
        m_editDelayTimer->setSingleShot(true);
        connect(m_editDelayTimer, &QTimer::timeout, this, &CustomEditBox::onEditDelayTimeout);
    }
    m_editDelayTimer->setInterval(msec);
}

void CustomEditBox::slotTextChanged(QString txt)
{
    m_clearBtn->setVisible(!txt.isEmpty());
    placeButtons();
}

// start() restarts a running timer, so edits at 0, 100 and 200 ms with a delay of 300 give one
// report at 500 ms.
void CustomEditBox::slotTextEdited(QString txt)
{
    m_clearBtn->setVisible(!txt.isEmpty());
    placeButtons();
    if (m_editDelayTimer)
        m_editDelayTimer->start();
    else
        emit signal_textEdited(txt);
}

void CustomEditBox::onEditDelayTimeout()
{
    m_editDelayTimer->stop();
    // The text is read now and not at the time of the edit, so the report matches what the box
    // currently shows.
    emit signal_textEdited(m_lineEdit->text());
}

void CustomEditBox::slotClearBtnClicked()
{
    // A pending delayed report would repeat an old text after the clear.
    if (m_editDelayTimer)
        m_editDelayTimer->stop();
    // clear() emits textChanged, which hides the button, but not textEdited. The report is
    // therefore emitted by hand, without the delay.
    m_lineEdit->clear();
    emit signal_textEdited(m_lineEdit->text());
}

void CustomEditBox::setEditState(const QString &state)
{
    // A style sheet can select on this dynamic property, but it is evaluated again only after
    // unpolish and polish.
    m_lineEdit->setProperty("state", state);
    m_lineEdit->style()->unpolish(m_lineEdit);
    m_lineEdit->style()->polish(m_lineEdit);
    m_lineEdit->update();
}

void CustomEditBox::lineEditFocusIn()
{
    setEditState(QStringLiteral("active"));
    emit focusIn();
}

void CustomEditBox::lineEditFocusOut()
{
    // The clear button takes the focus when clicked; the box stays active meanwhile.
    if (QApplication::focusWidget() == m_clearBtn)
        return;
    setEditState(QStringLiteral("normal"));
    emit focusOut();
}

void CustomEditBox::placeButtons()
{
    const int h = height();
    m_searchBtn->move(10, (h - m_searchBtn->height()) / 2);
    const int goX = width() - m_goBtn->width() - 10;
    m_goBtn->move(goX, (h - m_goBtn->height()) / 2);
    // isHidden() is used because isVisible() is also false while the box itself is not yet on
    // screen. In a box 200 px wide the clear button sits at 200 - 16 - 10 = 174; with the go
    // button at 170 it moves to 170 - 16 - 7 = 147.
    const int clearX = !m_goBtn->isHidden() ? goX - m_clearBtn->width() - 7
                                            : width() - m_clearBtn->width() - 10;
    m_clearBtn->move(clearX, (h - m_clearBtn->height()) / 2);
    m_searchBtn->raise();
    m_clearBtn->raise();
    m_goBtn->raise();
}

void CustomEditBox::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    placeButtons();
}

// Accepting the event while the signal is disabled keeps Enter from travelling on to the parent,
// where a dialog could press its default button. Otherwise the base class lets the key continue
// upwards after the signal.
void CustomEditBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!m_enterSignalEnabled) {
            event->accept();
            return;
        }
        emit enterKeyPressed();
    }
    QFrame::keyPressEvent(event);
}

} // namespace KX
