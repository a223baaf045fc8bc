#pragma once

#include <QColor>
#include <QSharedPointer>

#include <cstdint>

class PPeerVideoViewHandlerPrivate;
class PUser;
class QHoverEvent;
class QObject;

// The logic half of a participant's video tile: which user it shows, where it is, and what the
// tile widget has to do when the user's state changes. The widget derives from it.
class PPeerVideoViewHandler
{
public:
    enum ShowType {
        ShowNormal = 0,
        ShowBig = 1,
        ShowDragging = 2,
        ShowBigMoving = 3,
        ShowBigSuspended = 4,
    };

    explicit PPeerVideoViewHandler(QObject *widget);
    virtual ~PPeerVideoViewHandler();

    virtual void doLeave() = 0;
    virtual void doBigChanged(bool on) = 0;
    virtual void doShowTypeChanged(ShowType newType, ShowType oldType) = 0;
    virtual void playPraiseAnimation() {}
    virtual void doHandUp(int msec) { Q_UNUSED(msec) }
    virtual void doHoverMove(QHoverEvent *event) { Q_UNUSED(event) }
    virtual void doScreenStatusChanged(bool on) { Q_UNUSED(on) }

    ShowType showType() const { return m_showType; }
    void setShowType(ShowType type);
    bool isBig() const { return m_showType == ShowBig; }
    uint32_t getUid() const;
    QSharedPointer<PUser> getUser() const;
    void setUser(QSharedPointer<PUser> user);
    bool isFocusTeacher() const { return m_isFocusTeacher; }
    void setFocusTeacher(bool on);
    bool isScreenShareActive() const;
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor &color);
    void paint();

    // For tests and the benchmark: the private part that converts and paints frames.
    PPeerVideoViewHandlerPrivate *handlerPrivate() const { return m_d; }

private:
    ShowType m_showType = ShowNormal;
    bool m_isFocusTeacher = false;
    PPeerVideoViewHandlerPrivate *m_d = nullptr;
};
