/*
 * Shows a small dialog with a text field and passes a new nick name on to whoever opened it. The
 * caller fills in the current name, and the confirm button checks the text with NickNameValidator.
 * No validator sits on the field itself, so a bad name can be typed and is turned down only on
 * confirm, with a toast and the dialog left open. Nothing is saved here: the ok signal carries the
 * text out.
 */
#include "nicksettingdialog.h"

#include "klocale.h"
#include "nicknamevalidator.h"
#include "toastwidget.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace KX {

NickSettingDialog::NickSettingDialog(QWidget *parent) : MaskLayerDlg(parent)
{
    setObjectName(QStringLiteral("NickSettingDialog"));
    // Closing destroys the dialog, so callers must not keep the pointer past that.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(300, 196);
    const Locale &locale = Locale::GetInstance();

    m_title = new QLabel(locale.GetStringFromID(QStringLiteral("IDS_EDIT_NICKNAME")), this);
    m_title->setObjectName(QStringLiteral("NickSettingDialogTitle"));
    m_title->setGeometry(122, 26, 56, 20);

    m_lineEdit = new QLineEdit(this);
    m_lineEdit->setObjectName(QStringLiteral("NickSettingDialogLineEdit"));
    m_lineEdit->setPlaceholderText(locale.GetStringFromID(QStringLiteral("IDS_PLEASE_ENTER_NICK_NAME")));
    m_lineEdit->setGeometry(37, 55, 227, 30);

    m_hint = new QLabel(locale.GetStringFromID(QStringLiteral("IDS_NICK_NAME_SETTING_TEXT")) + QLatin1Char('\n')
                            + locale.GetStringFromID(QStringLiteral("IDS_NICK_NAME_SETTING_TEXT2")),
                        this);
    m_hint->setObjectName(QStringLiteral("NickSettingDialogText"));
    m_hint->setMinimumSize(226, 34);
    m_hint->move(38, 94);
    m_hint->adjustSize();

    m_cancelButton = new QPushButton(locale.GetStringFromID(QStringLiteral("IDS_CANCEL")), this);
    m_cancelButton->setObjectName(QStringLiteral("CommonBtn2"));
    m_cancelButton->setGeometry(37, 148, 108, 28);
    // Keeps the Enter key from choosing cancel as an automatic default button.
    m_cancelButton->setAutoDefault(false);
    connect(m_cancelButton, &QPushButton::clicked, this, &QWidget::close);

    m_okButton = new QPushButton(locale.GetStringFromID(QStringLiteral("IDS_CONFIRM")), this);
    m_okButton->setObjectName(QStringLiteral("CommonBtn1"));
    m_okButton->setGeometry(155, 148, 108, 28);
    connect(m_okButton, &QPushButton::clicked, this, &NickSettingDialog::onOkBtnClicked);
}

void NickSettingDialog::setNickName(const QString &name)
{
    m_lineEdit->setText(name);
    // With the old name selected, the first key typed replaces it.
    m_lineEdit->selectAll();
}

void NickSettingDialog::onOkBtnClicked()
{
    const QString text = m_lineEdit->text();
    // Passing false refuses an empty field, which validate alone would accept.
    if (NickNameValidator::isValidNickName(text, false)) {
        emit ok(text);
        close();
        return;
    }
    ToastWidget::showToast(window(), Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_INPUT_VALID_NICKNAME")), 3000);
}

} // namespace KX
