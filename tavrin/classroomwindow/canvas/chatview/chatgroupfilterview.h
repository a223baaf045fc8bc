#pragma once

#include "chatgroupdisplayview.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

namespace KX {

// The group bar of a group course's chat: the selected group's name, arrows to step through
// the groups and, for teachers and assistants, a pop-up of all groups. Id 0 is all messages.
class ChatGroupFilterView : public QWidget
{
    Q_OBJECT
public:
    explicit ChatGroupFilterView(QWidget *parent = nullptr);

    void reloadGroups(bool privileged);
    uint32_t currentGroupId() const { return m_curGrpId; }

    QList<uint32_t> groupIds() const { return m_grpIdList; }
    int groupIndex() const { return m_groupIndex; }
    QString groupName() const;
    QPushButton *leftButton() const { return m_leftBtn; }
    QPushButton *rightButton() const { return m_rightBtn; }
    QPushButton *allButton() const { return m_allBtn; }
    ChatGroupDisplayView *groupPopup() const { return m_groupPopup; }
    bool isPopupShown() const { return m_popupShown; }
    // The delay before the pop-up button works again; tests fire it.
    QTimer *reenableTimer() const { return m_reenableTimer; }

signals:
    void sigGroupChanged(uint32_t grpId, QString grpName);

public slots:
    void slotClickGroup(int index, uint32_t grpId, QString grpName);
    void slotChatGroupDisplayHide();

private:
    void loadAllGroups();
    void updateButtons();
    void step(int delta);
    void showGroupPopup();
    void styleAllButton();

    ChatGroupMap m_groupMap;
    QList<uint32_t> m_grpIdList;
    int m_groupIndex = 0;
    uint32_t m_curGrpId = 0;
    ChatGroupDisplayView *m_groupPopup = nullptr;
    bool m_popupShown = false;
    QLabel *m_nameLabel = nullptr;
    QPushButton *m_leftBtn = nullptr;
    QPushButton *m_rightBtn = nullptr;
    QPushButton *m_allBtn = nullptr;
    QTimer *m_reenableTimer = nullptr;
};

} // namespace KX
