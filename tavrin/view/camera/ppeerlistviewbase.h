#pragma once

#include <QFrame>
#include <QPointer>

class PPeerVideoView;

// Base of the participants' video strips: it tells the canvas when a tile is to be enlarged.
class PPeerListViewBase : public QFrame
{
    Q_OBJECT
public:
    explicit PPeerListViewBase(QWidget *parent = nullptr);

signals:
    void sigBigViewCreated(QPointer<PPeerVideoView> view, bool isLocal);
};
