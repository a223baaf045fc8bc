/*
 * Builds the in-room page: a header strip with the speaker's name, the count and the search box,
 * and the user list below. PUserManager is the source of the labels: the constructor asks it for
 * the present values and then follows its signals. The search box is wired straight to the list
 * view and does not pass through this class. Whether the local user is a teacher decides if the
 * toolbar row is visible and how tall the strip is.
 */
#include "proomuserlistwidget.h"

#include "customeditbox.h"
#include "klocale.h"
#include "protatestagetoolbar.h"
#include "pusermanager.h"
#include "userlistitemmodel.h"
#include "userlisttable.h"
#include "userlistview.h"
#include "wyxlog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
QString ids(const char *id) { return KX::Locale::GetInstance().GetStringFromID(QString::fromLatin1(id)); }
QSpacerItem *fixedSpace(int w, int h) { return new QSpacerItem(w, h, QSizePolicy::Fixed, QSizePolicy::Minimum); }
} // namespace

PRoomUserListWidget::PRoomUserListWidget(QWidget *parent) : QWidget(parent)
{
    // Has to come first, as it creates the layouts and labels used by the lines that follow.
    buildForm();
    m_userListView = new KX::UserListView(this);
    m_verticalLayout->addWidget(m_userListView);

    m_labelLecturerKey->setObjectName(QStringLiteral("UserListKey"));
    m_labelOnlineKey->setObjectName(QStringLiteral("UserListKey"));
    m_labelLecturerValue->setObjectName(QStringLiteral("UserListValue"));
    m_labelOnlineValue->setObjectName(QStringLiteral("UserListValue"));

    m_searchBox = new KX::CustomEditBox(m_widgetSearch);
    m_searchBox->setAttribute(Qt::WA_StyledBackground);
    m_searchBox->setPlaceholderText(ids("IDS_SEARCH_STUDENT_NICKNAME"));
    m_vLayoutSearch->addWidget(m_searchBox);
    m_widgetSearch->setFixedSize(180, 28);
    // The view does its own filtering, so the page keeps no search state.
    connect(m_searchBox, &KX::CustomEditBox::signal_textEdited, m_userListView, &KX::UserListView::OnSearchTextChanged);

    // Created for every role; applyToolbarRule() hides only the area around it, so the bar is
    // ready if the role is known later.
    m_rotateToolbar = new PRotateStageToolbar(m_widgetToolbar);
    m_vLayoutToolbar->addWidget(m_rotateToolbar);
    applyToolbarRule();

    m_labelOnlineKey->setText(ids("IDS_CURRENT_COUNT_TIP") + QStringLiteral(":"));
    m_labelLecturerKey->setText(ids("IDS_MAIN_SPEAKER") + QStringLiteral(":"));
    // The text for an absent speaker is set first, and onLocalUserAdded() below overwrites it if a
    // teacher is already there.
    m_labelLecturerValue->setText(ids("IDS_NOT_ENTERED"));

    PUserManager *users = PUserManager::getInstance();
    connect(users, &PUserManager::sigLocalUserAdded, this, &PRoomUserListWidget::onLocalUserAdded);
    connect(users, &PUserManager::sigUserAdd, this, &PRoomUserListWidget::onUserAdded);
    // Passes the teacher, who need not be the local user. The slot serves here to repeat the
    // toolbar rule and to fill in the name; a null teacher leaves the placeholder text.
    onLocalUserAdded(users->getTeacher());
    // Gives the label its first number, as the signal connected next reports later changes only.
    onStudentCountChanged(users->getRelativeStudentCount());
    connect(users, &PUserManager::sigStudentCountChanged, this, &PRoomUserListWidget::onStudentCountChanged);
}

// Lays out the strip and its two rows with empty slots for the search box and the toolbar. The
// "TextLabel" captions are replaced by the constructor, by the speaker's name or by the count.
void PRoomUserListWidget::buildForm()
{
    setObjectName(QStringLiteral("PRoomUserListWidget"));
    resize(869, 305);
    setWindowTitle(QStringLiteral("Form"));
    m_verticalLayout = new QVBoxLayout(this);
    m_verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_verticalLayout->setSpacing(0);
    m_verticalLayout->setContentsMargins(0, 0, 0, 0);
    m_widget2 = new QWidget(this);
    m_widget2->setObjectName(QStringLiteral("widget_2"));
    m_widget2->setFixedHeight(90);
    m_verticalLayout->addWidget(m_widget2);
    auto *area = new QVBoxLayout(m_widget2);
    area->setObjectName(QStringLiteral("verticalLayout_2"));
    area->setSpacing(0);
    area->setContentsMargins(20, 0, 20, 7);

    auto *row1 = new QHBoxLayout;
    row1->setObjectName(QStringLiteral("horizontalLayout"));
    row1->setSpacing(0);
    m_labelLecturerKey = new QLabel(QStringLiteral("TextLabel"), m_widget2);
    m_labelLecturerKey->setMinimumHeight(40);
    m_labelLecturerValue = new QLabel(QStringLiteral("TextLabel"), m_widget2);
    m_labelOnlineKey = new QLabel(QStringLiteral("TextLabel"), m_widget2);
    m_labelOnlineValue = new QLabel(QStringLiteral("TextLabel"), m_widget2);
    row1->addWidget(m_labelLecturerKey);
    row1->addSpacerItem(fixedSpace(5, 2));
    row1->addWidget(m_labelLecturerValue);
    row1->addSpacerItem(fixedSpace(24, 20));
    row1->addWidget(m_labelOnlineKey);
    row1->addSpacerItem(fixedSpace(5, 2));
    row1->addWidget(m_labelOnlineValue);
    row1->addSpacerItem(new QSpacerItem(13, 2, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_widgetSearch = new QWidget(m_widget2);
    m_widgetSearch->setObjectName(QStringLiteral("widget_search"));
    m_widgetSearch->setMinimumWidth(180);
    auto *searchOuter = new QVBoxLayout(m_widgetSearch);
    searchOuter->setObjectName(QStringLiteral("verticalLayout_4"));
    searchOuter->setSpacing(0);
    searchOuter->setContentsMargins(0, 0, 0, 0);
    m_vLayoutSearch = new QVBoxLayout;
    m_vLayoutSearch->setObjectName(QStringLiteral("vLayoutSearch"));
    searchOuter->addLayout(m_vLayoutSearch);
    row1->addWidget(m_widgetSearch);
    area->addLayout(row1);

    auto *row2 = new QHBoxLayout;
    row2->setObjectName(QStringLiteral("horizontalLayout_2"));
    row2->setSpacing(0);
    m_widgetToolbar = new QWidget(m_widget2);
    m_widgetToolbar->setObjectName(QStringLiteral("widget_toolbar"));
    m_widgetToolbar->setMinimumSize(60, 40);
    auto *toolbarOuter = new QVBoxLayout(m_widgetToolbar);
    toolbarOuter->setObjectName(QStringLiteral("verticalLayout_5"));
    toolbarOuter->setSpacing(0);
    toolbarOuter->setContentsMargins(0, 0, 0, 0);
    m_vLayoutToolbar = new QVBoxLayout;
    m_vLayoutToolbar->setObjectName(QStringLiteral("vLayoutToolbar"));
    toolbarOuter->addLayout(m_vLayoutToolbar);
    row2->addWidget(m_widgetToolbar);
    row2->addSpacerItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum));
    area->addLayout(row2);
    area->addSpacerItem(new QSpacerItem(20, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

// Asks the user manager for the role on each call, so it can be repeated whenever a local user is
// added.
void PRoomUserListWidget::applyToolbarRule()
{
    const bool teacher = PUserManager::getInstance()->isLocalTeacher();
    m_widgetToolbar->setVisible(teacher);
    // The first row needs 40 and the bottom margin 7, so 47 fit into 50. The toolbar row adds a
    // minimum of 40, which makes 87 and fits into 90; without it the strip gives that space to the
    // list.
    m_widget2->setFixedHeight(teacher ? 90 : 50);
}

// Empties the list's model only; the count label follows its own signal.
void PRoomUserListWidget::clearRoomUsers() { m_userListView->model()->clearUsers(); }

void PRoomUserListWidget::setOperable(bool operable) { m_userListView->table()->setOperable(operable); }

// The local role may be known only from this moment, so the toolbar rule is applied before the
// user is handled like one of the others.
void PRoomUserListWidget::onLocalUserAdded(QSharedPointer<PUser> pUser)
{
    applyToolbarRule();
    onUserAdded(pUser);
}

// Null users and non-teachers are ignored, so a joining student does not change the speaker label.
// fromStdString() reads the nick name as UTF-8.
void PRoomUserListWidget::onUserAdded(QSharedPointer<PUser> pUser)
{
    if (pUser && pUser->isTeacher())
        m_labelLecturerValue->setText(QString::fromStdString(pUser->getUserInfo().nick_name));
}

// Shows the number as it is given; the manager does the counting.
void PRoomUserListWidget::onStudentCountChanged(int count)
{
    LOG_DEBUG(QStringLiteral("count=%1").arg(count));
    m_labelOnlineValue->setText(QString::number(count));
}
