#pragma once

#include "pucontentdialog.h"

class PUserListWidget;

// The classroom's participants dialog: the in-room page and, for a teacher or an assistant,
// the course roster, with the tabs in the title row. Centred over its parent on every show.
class PUserListDialog : public PUContentDialog
{
    Q_OBJECT
public:
    explicit PUserListDialog(QWidget *parent = nullptr);

    void clearRoomUsers();
    void setOperable(bool operable);
    void centerToParent() override;

    PUserListWidget *userListWidget() const { return m_widget; }

private:
    PUserListWidget *m_widget = nullptr;
};
