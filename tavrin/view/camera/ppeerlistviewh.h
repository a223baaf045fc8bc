#pragma once

#include "ppeerlistviewbase.h"

#include <QList>
#include <QSharedPointer>

class PPeerListViewHandler;
class PPeerVideoView;
class PUser;
class QHBoxLayout;

// The horizontal strip of the participants' video under the title bar, one tile per user the
// local user may see.
class PPeerListViewH : public PPeerListViewBase
{
    Q_OBJECT
public:
    explicit PPeerListViewH(QWidget *parent = nullptr);

    PPeerListViewHandler *handler() const { return m_handler; }
    QList<PPeerVideoView *> videoViews() const;
    PPeerVideoView *videoView(uint uid) const;

    void addUser(QSharedPointer<PUser> user);
    void removeUser(uint uid);

private:
    PPeerListViewHandler *m_handler = nullptr;
    QHBoxLayout *m_layout = nullptr;
    QList<PPeerVideoView *> m_views;
};
