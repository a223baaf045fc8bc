#pragma once

#include <QFrame>

class QListWidget;

// The room's participants as a plain list, one row per user by nick name. Until the full
// participants panel exists this is all the classroom shows.
class PUserListDialog : public QFrame
{
    Q_OBJECT
public:
    explicit PUserListDialog(QWidget *parent = nullptr);

    // Whether the local user may act on the listed users (teacher or assistant).
    void setOperable(bool operable);
    bool isOperable() const { return m_operable; }
    void clearRoomUsers();
    // Rebuilds the rows from the user manager.
    void refresh();
    QListWidget *list() const { return m_list; }

private:
    bool m_operable = false;
    QListWidget *m_list;
};
