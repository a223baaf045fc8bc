#include "chatgroupfilterview.h"

#include "klocale.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "puutils.h"
#include "wyxlog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace KX {
namespace {

QString allMessages() { return Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_ALL_MESSAGES")); }

} // namespace

ChatGroupFilterView::ChatGroupFilterView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ChatGroupFilterView"));
    resize(299, 42);
    setMinimumSize(120, 30);
    setMaximumSize(QWIDGETSIZE_MAX, 42);
    auto *outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_3"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *middle = new QHBoxLayout;
    middle->setObjectName(QStringLiteral("horizontalLayout"));
    middle->setSpacing(0);
    outer->addLayout(middle);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("grpFilterWidget"));
    bar->setFixedSize(235, 30);
    middle->addWidget(bar);
    auto *inner = new QHBoxLayout(bar);
    inner->setObjectName(QStringLiteral("horizontalLayout_2"));
    inner->setSpacing(6);
    inner->setContentsMargins(0, 0, 0, 0);

    auto *icon = new QLabel(bar);
    icon->setObjectName(QStringLiteral("grpIconLabel"));
    icon->setFixedSize(16, 16);
    icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    icon->setPixmap(QPixmap(QStringLiteral(":/Image/ChatView/icon_group.png"))
                        .scaled(icon->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_nameLabel = new QLabel(bar);
    m_nameLabel->setObjectName(QStringLiteral("GroupNameLabel"));
    m_nameLabel->setTextFormat(Qt::PlainText);
    m_nameLabel->setMinimumSize(160, 20);
    m_nameLabel->setMaximumSize(QWIDGETSIZE_MAX, 20);
    m_leftBtn = new QPushButton(bar);
    m_leftBtn->setObjectName(QStringLiteral("grpLeftBtn"));
    m_rightBtn = new QPushButton(bar);
    m_rightBtn->setObjectName(QStringLiteral("grpRightBtn"));
    m_allBtn = new QPushButton(bar);
    m_allBtn->setObjectName(QStringLiteral("grpAllBtn"));
    for (QPushButton *b : {m_leftBtn, m_rightBtn, m_allBtn})
        b->setFixedSize(24, 24);
    inner->addWidget(icon);
    inner->addWidget(m_nameLabel);
    inner->addWidget(m_leftBtn);
    inner->addWidget(m_rightBtn);
    inner->addWidget(m_allBtn);

    m_nameLabel->setText(allMessages());
    setAutoFillBackground(true);
    styleAllButton();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);

    m_reenableTimer = new QTimer(this);
    m_reenableTimer->setSingleShot(true);
    m_reenableTimer->setInterval(100);
    connect(m_reenableTimer, &QTimer::timeout, this, [this] {
        m_allBtn->setEnabled(true);
        m_popupShown = false;
    });

    m_groupIndex = 0;
    updateButtons();
    connect(m_leftBtn, &QPushButton::clicked, this, [this] { step(-1); });
    connect(m_rightBtn, &QPushButton::clicked, this, [this] { step(1); });
    connect(m_allBtn, &QPushButton::pressed, this, &ChatGroupFilterView::showGroupPopup);
}

QString ChatGroupFilterView::groupName() const { return m_nameLabel->text(); }

void ChatGroupFilterView::styleAllButton()
{
    m_allBtn->setStyleSheet(QStringLiteral(
        "QPushButton#grpAllBtn{border-image: url(:/image_svg/btn_currency_chatroom_arrow_list_normal.svg);}"));
}

void ChatGroupFilterView::updateButtons()
{
    m_leftBtn->setEnabled(m_groupIndex > 0);
    m_rightBtn->setEnabled(m_groupIndex < m_grpIdList.size() - 1);
}

void ChatGroupFilterView::loadAllGroups()
{
    m_grpIdList.clear();
    m_groupMap = GetRoomGroups();
    m_groupMap[0] = allMessages().toStdString();
    for (const auto &entry : m_groupMap)
        m_grpIdList.append(entry.first);
    if (m_groupIndex >= m_grpIdList.size())
        m_groupIndex = m_grpIdList.size() - 1;
    updateButtons();
}

void ChatGroupFilterView::reloadGroups(bool privileged)
{
    if (privileged) {
        loadAllGroups();
        return;
    }
    m_allBtn->hide();
    m_groupMap.clear();
    m_grpIdList.clear();
    m_groupMap[0] = allMessages().toStdString();
    const WYXHttp::GroupInfo own = PCourseManager::getInstance()->getCurrentCourse()->getCourseUserInfo();
    m_groupMap[unsigned(own.group_id)] = own.group_name.toStdString();
    m_grpIdList = {0u, uint32_t(own.group_id)};
    updateButtons();
}

void ChatGroupFilterView::step(int delta)
{
    if (m_groupMap.empty())
        return;
    m_groupIndex = qBound(0, m_groupIndex + delta, int(m_groupMap.size()) - 1);
    m_groupIndex = qMin(m_groupIndex, m_grpIdList.size() - 1);
    updateButtons();
    m_curGrpId = m_grpIdList.at(m_groupIndex);
    const QString name = QString::fromStdString(m_groupMap[m_curGrpId]);
    m_nameLabel->setText(name);
    emit sigGroupChanged(m_curGrpId, name);
}

void ChatGroupFilterView::showGroupPopup()
{
    if (!m_groupPopup) {
        m_groupPopup = new ChatGroupDisplayView(this);
        connect(m_groupPopup, &ChatGroupDisplayView::sigClickGroup, this, &ChatGroupFilterView::slotClickGroup);
        connect(m_groupPopup, &ChatGroupDisplayView::sigHide, this, &ChatGroupFilterView::slotChatGroupDisplayHide);
    }
    m_groupPopup->move(PUUtils::mapToScreen(this, pos()));
    if (m_popupShown)
        return;
    loadAllGroups();
    m_groupPopup->setGroups(m_groupMap);
    m_groupPopup->show();
    styleAllButton();
    m_popupShown = true;
    m_allBtn->setEnabled(false);
}

void ChatGroupFilterView::slotChatGroupDisplayHide()
{
    styleAllButton();
    m_reenableTimer->start();
}

void ChatGroupFilterView::slotClickGroup(int index, uint32_t grpId, QString grpName)
{
    if (index < 0 || index >= m_grpIdList.size()) {
        LOG_ERROR(QStringLiteral("index=%1, m_groupIndex=%2, index is outbound").arg(index).arg(m_groupIndex));
        return;
    }
    if (index == m_groupIndex)
        return;
    if (m_grpIdList.at(index) != grpId) {
        LOG_ERROR(QStringLiteral("grpid=%1, m_groupIndex=%2, m_grpIdList.at(m_groupIndex)=%3,is not equal")
                      .arg(grpId)
                      .arg(m_groupIndex)
                      .arg(m_groupIndex >= 0 && m_groupIndex < m_grpIdList.size() ? m_grpIdList.at(m_groupIndex) : 0));
        return;
    }
    m_groupIndex = index;
    updateButtons();
    m_curGrpId = grpId;
    m_nameLabel->setText(grpName);
    emit sigGroupChanged(grpId, grpName);
}

} // namespace KX
