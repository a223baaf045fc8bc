/*
 * Puts a tab bar above a stack of pages and keeps the two in step by using the tab id as the page
 * index. The in-room page exists from the start. The roster page is tried for in the constructor
 * and again whenever the room reports the local user, since the role may not be known earlier.
 */
#include "puserlistwidget.h"

#include "klocale.h"
#include "pclassuserlistwidget.h"
#include "phtabbar.h"
#include "phtabbaritemwidget.h"
#include "proomuserlistwidget.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
QString ids(const char *id) { return KX::Locale::GetInstance().GetStringFromID(QString::fromLatin1(id)); }
} // namespace

PUserListWidget::PUserListWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PUserListWidget"));
    resize(553, 325);
    setWindowTitle(QStringLiteral("Form"));
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    m_vLayout = new QVBoxLayout;
    m_vLayout->setObjectName(QStringLiteral("vLayout"));
    m_vLayout->setSpacing(0);
    m_stackedWidget = new QStackedWidget(this);
    m_stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    m_vLayout->addWidget(m_stackedWidget);
    outer->addLayout(m_vLayout);

    connect(KX::ZoneFrameWrapper::instance(), &KX::ZoneFrameWrapper::signal_on_local_user_add, this,
            &PUserListWidget::onLocalUserAdded);
    const QList<PHTabBarItem> tabs{PHTabBarItem{0, ids("IDS_USER_LIST")}};
    m_roomUserListWidget = new PRoomUserListWidget;
    m_stackedWidget->addWidget(m_roomUserListWidget);
    m_tabBar = new PHTabBar(tabs);
    // Index 0 places the bar above the stack, which is already in the layout.
    m_vLayout->insertWidget(0, m_tabBar);
    m_stackedWidget->setCurrentIndex(0);
    m_tabBar->setCurrentId(0);
    // Connected after the first setCurrentId, so the initial selection does not reach
    // onCurrentChanged; the page was set directly instead.
    connect(m_tabBar, &PHTabBar::sigCurrentChanged, this, &PUserListWidget::onCurrentChanged);
    initClassUserList();
}

void PUserListWidget::initClassUserList()
{
    LOG_INFO(QStringLiteral("m_classUserListWidget=%1").arg(quintptr(m_classUserListWidget), 0, 16));
    // The local user can be reported more than once; this keeps a second roster tab and page from
    // being added.
    if (m_classUserListWidget)
        return;
    KX::ZoneFrameWrapper *room = KX::ZoneFrameWrapper::instance();
    const bool studentListVisible = room->IsLocalAssistant() || room->IsLocalTeacher();
    LOG_INFO(QStringLiteral("studendListVisible=%1").arg(studentListVisible ? QStringLiteral("true") : QStringLiteral("false")));
    if (!studentListVisible)
        return;
    // Id 1 has to equal the roster's stack index: the room page took 0, so the page added below
    // gets 1.
    m_tabBar->addItem(PHTabBarItem{1, ids("IDS_STUDENT_LIST")});
    m_classUserListWidget = new PClassUserListWidget;
    m_stackedWidget->addWidget(m_classUserListWidget);
    // The page and its pointer must be in place before this, because a switch to tab 1 reported by
    // the bar refreshes the roster in onCurrentChanged. The second call leaves the in-room tab
    // selected.
    m_tabBar->setCurrentId(1);
    m_tabBar->setCurrentId(0);
}

void PUserListWidget::onCurrentChanged(int id)
{
    LOG_INFO(QStringLiteral("id=%1").arg(id));
    // Without a roster the stack holds one page, so id 1 is ignored.
    if (id < 0 || id >= m_stackedWidget->count())
        return;
    m_stackedWidget->setCurrentIndex(id);
    if (id == 1 && m_classUserListWidget)
        m_classUserListWidget->onResfreshBtnClicked();
}

void PUserListWidget::onLocalUserAdded(MultiSdk::UserInfo)
{
    WYX_AUTO_TIMER();
    initClassUserList();
}
