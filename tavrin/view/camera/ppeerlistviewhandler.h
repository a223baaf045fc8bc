#pragma once

#include <QColor>

class PPeerListViewHandlerPrivate;
class PPeerVideoView;
class PPeerView;

// Which participants get a tile in a peer list, in which order, and which tiles are visible
// when the list pages. The list widgets supply the layout through the virtual operations.
class PPeerListViewHandler
{
public:
    PPeerListViewHandler();
    virtual ~PPeerListViewHandler();

    virtual void appendWidget(PPeerView *view, int index) = 0;
    virtual void doBigViewCreated(PPeerVideoView *view, bool isLocal) = 0;
    virtual void doScollChanged(bool hasPre, bool hasNext);
    virtual bool isScrollable() const { return false; }
    virtual int maxCount() const { return 0; }
    virtual QColor highlightColor() const = 0;
    virtual QColor backgroundColor() const = 0;

    void loadUsers();
    void setOperatorEnable(bool enable);
    void setBigEnabled(bool enable);
    void scrollNext();
    void scrollPre();

    PPeerListViewHandlerPrivate *handlerPrivate() const { return m_d; }

private:
    PPeerListViewHandlerPrivate *m_d = nullptr;
};
