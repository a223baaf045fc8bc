#pragma once

#include "ppeerlistviewhandler.h"

#include <QPointer>

#include <cstdint>
#include <QWidget>

class PPeerVideoView;
class PPeerView;

// A peer list widget: the handler's logic with a widget to lay the tiles out in.
class PPeerListViewBase : public QWidget, public PPeerListViewHandler
{
    Q_OBJECT
public:
    explicit PPeerListViewBase(QWidget *parent = nullptr);

    void doBigViewCreated(PPeerVideoView *view, bool isLocal) override;
    // The slot and the tile that show this user, if any.
    PPeerView *peerView(uint32_t uid) const;
    PPeerVideoView *videoView(uint32_t uid) const;

signals:
    void sigBigViewCreated(QPointer<PPeerVideoView> view, bool isLocal);
};
