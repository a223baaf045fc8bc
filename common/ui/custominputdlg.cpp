/*
 * Builds a dialog with a title, one input line, an optional label and tip, and two buttons, and
 * reports the outcome by signals. Typing decides whether OK is enabled; OK sends the text and
 * leaves the dialog open, while cancel and doClose() send cancel() and then close it. The widgets
 * live in the frame supplied by the base class, and each show puts the focus back into the input
 * line.
 */
#include "custominputdlg.h"

#include "commontitlebar.h"
#include "customlineedit.h"
#include "klocale.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace KX {

CustomInputDlg::CustomInputDlg(QWidget *parent) : MaskLayerDlg(parent)
{
    setObjectName(QStringLiteral("CustomInputDlg"));
    setFixedSize(420, 200);
    setEnterKeyEnabled(true);
    setTitleButtons(CloseButton);

    auto *column = new QVBoxLayout(innerFrame());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_titleBar = new CommonTitleBar(innerFrame());
    m_lineEdit = new CustomLineEdit(innerFrame());
    m_lineEdit->setObjectName(QStringLiteral("CommonEdit"));
    m_lineEdit->setFixedSize(200, 26);
    m_lineEdit->setMaxLength(100);
    m_lineEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_contentLabel = new QLabel(innerFrame());
    m_contentLabel->setObjectName(QStringLiteral("CustomInputContentLabel"));
    m_tipLabel = new QLabel(innerFrame());
    m_tipLabel->setObjectName(QStringLiteral("CustomInputContentTip"));

    const Locale &locale = Locale::GetInstance();
    m_okButton = new QPushButton(locale.GetStringFromID(QStringLiteral("IDS_CONFIRM")), innerFrame());
    m_okButton->setObjectName(QStringLiteral("CommonBtn1"));
    m_okButton->setFixedSize(98, 28);
    m_okButton->setDefault(true);
    // The line starts empty, and from here on only textEdited changes this state. Text set by code
    // through lineEdit() does not emit that signal and leaves OK as it was.
    m_okButton->setEnabled(false);
    // On macOS a layout may otherwise use a style-dependent rectangle instead of the widget's own,
    // which would shift the 30 px gap between the buttons.
    m_okButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    m_cancelButton = new QPushButton(locale.GetStringFromID(QStringLiteral("IDS_CANCEL")), innerFrame());
    m_cancelButton->setObjectName(QStringLiteral("CommonBtn2"));
    m_cancelButton->setFixedSize(98, 28);
    m_cancelButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    // Only OK is ever pressed by Enter, also while the focus rests on cancel.
    m_cancelButton->setAutoDefault(false);

    auto *contentRow = new QHBoxLayout;
    contentRow->setContentsMargins(0, 0, 0, 0);
    contentRow->setSpacing(0);
    contentRow->addStretch();
    contentRow->addWidget(m_contentLabel);
    contentRow->addSpacing(10);
    contentRow->addWidget(m_lineEdit);
    contentRow->addSpacing(10);
    contentRow->addStretch();

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(0);
    buttonRow->addStretch();
    buttonRow->addWidget(m_okButton);
    buttonRow->addSpacing(30);
    buttonRow->addWidget(m_cancelButton);
    buttonRow->addStretch();

    column->addWidget(m_titleBar);
    // This stretch and the one below the tip share the spare height equally, so the input block
    // stays centred between title and buttons, with or without a tip.
    column->addStretch();
    column->addLayout(contentRow);
    column->addSpacing(9);
    column->addWidget(m_tipLabel, 0, Qt::AlignHCenter);
    column->addStretch();
    column->addLayout(buttonRow);
    column->addSpacing(20);

    m_lineEdit->setFocus();
    // Label and tip stay hidden until they are given a text; a hidden widget takes no room in the
    // layout.
    m_contentLabel->hide();
    m_tipLabel->hide();

    connect(m_okButton, &QPushButton::clicked, this, [this] { emit ok(m_lineEdit->text()); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        // The signal goes first, so directly connected receivers run while the dialog is still
        // open and its text can be read.
        emit cancel();
        close();
    });
    connect(m_lineEdit, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_okButton->setEnabled(!text.isEmpty()); });
}

void CustomInputDlg::setTitle(const QString &title) { m_titleBar->setTitle(title); }

void CustomInputDlg::setContentText(const QString &text)
{
    m_contentLabel->setText(text);
    m_contentLabel->setVisible(!text.isEmpty());
}

void CustomInputDlg::setTipText(const QString &text)
{
    m_tipLabel->setText(text);
    m_tipLabel->setVisible(!text.isEmpty());
}

void CustomInputDlg::setMaxLength(int length) { m_lineEdit->setMaxLength(length); }

void CustomInputDlg::setPlaceholderText(const QString &text) { m_lineEdit->setPlaceholderText(text); }

// The line edit does not own the validator, so the caller has to keep it alive as long as it is in
// use.
void CustomInputDlg::setValidator(const QValidator *validator) { m_lineEdit->setValidator(validator); }

void CustomInputDlg::doClose()
{
    emit cancel();
    close();
}

void CustomInputDlg::showEvent(QShowEvent *event)
{
    MaskLayerDlg::showEvent(event);
    // Keyboard focus works only in the active window, so the window is activated first. Doing both
    // here also covers a dialog that is hidden and shown again.
    activateWindow();
    m_lineEdit->setFocus();
}

} // namespace KX
