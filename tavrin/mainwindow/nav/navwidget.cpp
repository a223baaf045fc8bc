#include "navwidget.h"

#include "globalconfig.h"
#include "mainwindowscalingsupport.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace KX {

NavWidget::NavWidget(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("NavWidget"));
    setFixedWidth(MainWindowScalingSupport::navWidth());
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 24, 12, 24);
    column->setSpacing(8);
    m_nickLabel = new QLabel(this);
    m_nickLabel->setObjectName(QStringLiteral("NavNickNameLabel"));
    m_nickLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(m_nickLabel);
    column->addSpacing(16);
    const QStringList names{QStringLiteral("课程"), QStringLiteral("我的班级"), QStringLiteral("云盘"),
                            QStringLiteral("设备检测")};
    for (int id = 0; id < names.size(); ++id) {
        auto *button = new QPushButton(names.at(id), this);
        button->setObjectName(QStringLiteral("NavButton%1").arg(id));
        button->setCheckable(true);
        button->setAutoExclusive(true);
        connect(button, &QPushButton::clicked, this, [this, id] { emit btnClicked(id); });
        m_buttons.insert(id, button);
        column->addWidget(button);
    }
    m_buttons.value(0)->setChecked(true);
    column->addStretch();

    m_menu = new QMenu(this);
    connect(m_menu->addAction(QStringLiteral("关于")), &QAction::triggered, this, &NavWidget::menuAboutBtnClicked);
    connect(m_menu->addAction(QStringLiteral("系统设置")), &QAction::triggered, this,
            &NavWidget::menuSystemSettingBtnClicked);
    connect(m_menu->addAction(QStringLiteral("退出账号")), &QAction::triggered, this, &NavWidget::menuLogoutBtnClicked);
    auto *menuButton = new QPushButton(QStringLiteral("设置"), this);
    menuButton->setObjectName(QStringLiteral("NavButton4"));
    menuButton->setMenu(m_menu);
    m_buttons.insert(4, menuButton);
    column->addWidget(menuButton);
}

void NavWidget::setNickName(const QString &name) { m_nickLabel->setText(name); }

QString NavWidget::nickName() const { return m_nickLabel->text(); }

void NavWidget::onDeviceDetectedFlagChanged()
{
    // A dot until all three device checks are done.
    m_buttons.value(3)->setProperty("urgent", GlobalConfig::GetInstance().GetDeviceDetectedFlag() != 7);
}

} // namespace KX
