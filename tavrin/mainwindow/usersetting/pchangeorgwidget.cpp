/*
 * Builds the form for choosing an organisation and fills it from the login manager's current info.
 * The list is read once, in the constructor, so it has to be up to date beforehand;
 * UserSettingWidget therefore opens the dialog only after its list request has been answered. Each
 * entry carries its organisation id as item data, and OK sends the id of the selected entry. The
 * form makes no request itself and leaves closing to its host.
 */
#include "pchangeorgwidget.h"

#include "klocale.h"
#include "pcombobox.h"
#include "ploginmanager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

PChangeOrgWidget::PChangeOrgWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PChangeOrgWidget"));
    setWindowTitle(QStringLiteral("PChangeOrgWidget"));
    setFixedSize(300, 183);
    // A plain QWidget subclass does not paint its style sheet background and border without this
    // attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#PChangeOrgWidget\n{\nbackground: #FFFFFF;\nborder-radius: 8px;\nborder: 1px solid #CCCCCC;\n}"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto *column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    // Side margins of 35 leave 230 of the 300 pixels, the minimum width of the box; the two
    // buttons and their gap need 226.
    column->setContentsMargins(35, 22, 35, 20);

    auto *title = new QLabel(tr("切换机构"), this);
    title->setObjectName(QStringLiteral("labelChangeOrg"));
    title->setFixedHeight(20);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 14px;\nfont-weight: 400;\ncolor: #333333;\nline-height: 20px;"));
    column->addWidget(title);
    column->addSpacing(14);

    m_orgBox = new PComboBox(this);
    m_orgBox->setObjectName(QStringLiteral("comboBoxOrg"));
    m_orgBox->setMinimumSize(230, 34);
    m_orgBox->setView(new QListView(m_orgBox));
    m_orgBox->view()->setObjectName(QStringLiteral("comboBoxListView"));
    column->addWidget(m_orgBox);
    column->addSpacing(4);

    m_tip = new QLabel(this);
    m_tip->setObjectName(QStringLiteral("labelOrgChangeTip"));
    m_tip->setFixedHeight(17);
    m_tip->setStyleSheet(QStringLiteral("font-size: 12px;\nfont-weight: 400;\ncolor: #999999;\nline-height: 17px;"));
    column->addWidget(m_tip);
    column->addSpacing(20);

    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(10);
    m_cancelButton = new QPushButton(tr("取消"), this);
    m_cancelButton->setObjectName(QStringLiteral("pushButtonCancel"));
    m_cancelButton->setFixedSize(108, 28);
    m_okButton = new QPushButton(tr("确定"), this);
    m_okButton->setObjectName(QStringLiteral("pushButtonOK"));
    m_okButton->setFixedSize(108, 28);
    row->addWidget(m_cancelButton);
    row->addWidget(m_okButton);
    column->addLayout(row);

    m_orgBox->clear();
    const PLoginManager::LoginInfo info = PLoginManager::getInstance()->getInfo();
    for (const PLoginManager::OrgInfo &org : info.org_list) {
        m_orgBox->addItem(org.org_name);
        // The entry just added is the last one, at count() - 1. The id goes with it so that the
        // choice is read back by id and not by name.
        m_orgBox->setItemData(m_orgBox->count() - 1, org.org_id, kOrgIdRole);
    }
    // findText gives -1 if the name is not in the list, and the box then keeps the selection it
    // has.
    const int current = m_orgBox->findText(info.org_name);
    if (current >= 0)
        m_orgBox->setCurrentIndex(current);

    // These names replace the ones given above, so style rules and lookups must use them once the
    // form is built.
    m_orgBox->setObjectName(QStringLiteral("PComboBox"));
    m_cancelButton->setObjectName(QStringLiteral("CommonBtn2"));
    m_okButton->setObjectName(QStringLiteral("CommonBtn1"));
    m_tip->setText(KX::Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_CHANGE_TIP")));

    connect(m_okButton, &QPushButton::clicked, this,
            [this] { emit sigOK(m_orgBox->currentData(kOrgIdRole).toInt()); });
    connect(m_cancelButton, &QPushButton::clicked, this, &PChangeOrgWidget::sigNeedClose);
}
