/*
 * Keeps the in-room user list under a header strip whose height depends on the local user's role.
 * The public slots receive users and counts from PUserManager, and the constructor calls them
 * directly for the first values. The owner can empty the list or switch its operability without
 * reaching into the view.
 */
#pragma once

#include "puser.h"

#include <QSharedPointer>
#include <QWidget>

class PRotateStageToolbar;
class QLabel;
class QVBoxLayout;

namespace KX {
class CustomEditBox;
class UserListView;
} // namespace KX

// The in-room page of the participants dialog: the host, the member count, the nick-name
// search, the teacher's rotation bar and the in-room user table.
class PRoomUserListWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PRoomUserListWidget(QWidget *parent = nullptr);

    void clearRoomUsers();
    void setOperable(bool operable);

    KX::UserListView *userListView() const { return m_userListView; }
    KX::CustomEditBox *searchBox() const { return m_searchBox; }
    PRotateStageToolbar *rotateToolbar() const { return m_rotateToolbar; }
    QWidget *headerArea() const { return m_widget2; }
    QWidget *toolbarArea() const { return m_widgetToolbar; }
    QLabel *lecturerValue() const { return m_labelLecturerValue; }
    QLabel *onlineValue() const { return m_labelOnlineValue; }

public slots:
    void onLocalUserAdded(QSharedPointer<PUser> pUser);
    void onUserAdded(QSharedPointer<PUser> pUser);
    void onStudentCountChanged(int count);

private:
    void buildForm();
    // Safe to repeat: it sets visibility and height from the present role and keeps nothing.
    void applyToolbarRule();

    KX::CustomEditBox *m_searchBox = nullptr;
    KX::UserListView *m_userListView = nullptr;
    PRotateStageToolbar *m_rotateToolbar = nullptr;
    QVBoxLayout *m_verticalLayout = nullptr;
    // The header strip; applyToolbarRule() changes its fixed height.
    QWidget *m_widget2 = nullptr;
    QWidget *m_widgetSearch = nullptr;
    // Hidden as a whole when the local user is not a teacher, which takes the toolbar inside it
    // along.
    QWidget *m_widgetToolbar = nullptr;
    // This and m_vLayoutToolbar are slots that buildForm() leaves empty for the constructor to
    // fill.
    QVBoxLayout *m_vLayoutSearch = nullptr;
    QVBoxLayout *m_vLayoutToolbar = nullptr;
    QLabel *m_labelLecturerKey = nullptr;
    QLabel *m_labelLecturerValue = nullptr;
    QLabel *m_labelOnlineKey = nullptr;
    QLabel *m_labelOnlineValue = nullptr;
};
