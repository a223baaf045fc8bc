#pragma once

#include <QObject>

class PPeerListViewH;

// What the classroom window drives on a video strip: the operator controls and the first fill.
class PPeerListViewHandler : public QObject
{
    Q_OBJECT
public:
    explicit PPeerListViewHandler(PPeerListViewH *view);

    void setOperatorEnable(bool enable) { m_operatorEnabled = enable; }
    bool isOperatorEnabled() const { return m_operatorEnabled; }
    // A tile for every user already in the room.
    void loadUsers();

private:
    PPeerListViewH *m_view = nullptr;
    bool m_operatorEnabled = false;
};
