#pragma once

#include "izoneframe.h"

#include <QWidget>

class PClassUserListWidget;
class PHTabBar;
class PRoomUserListWidget;
class QStackedWidget;
class QVBoxLayout;

// The participants dialog's tabs and pages: the in-room page for everyone, the course roster
// for a teacher or an assistant, created once when the room first reports such a local user.
class PUserListWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PUserListWidget(QWidget *parent = nullptr);

    PHTabBar *tabBar() const { return m_tabBar; }
    QStackedWidget *stackedWidget() const { return m_stackedWidget; }
    PRoomUserListWidget *roomUserListWidget() const { return m_roomUserListWidget; }
    PClassUserListWidget *classUserListWidget() const { return m_classUserListWidget; }

    void initClassUserList();

public slots:
    void onCurrentChanged(int id);
    void onLocalUserAdded(MultiSdk::UserInfo user_info);

private:
    QVBoxLayout *m_vLayout = nullptr;
    QStackedWidget *m_stackedWidget = nullptr;
    PHTabBar *m_tabBar = nullptr;
    PRoomUserListWidget *m_roomUserListWidget = nullptr;
    PClassUserListWidget *m_classUserListWidget = nullptr;
};
