/*
 * Connects the tile widget with the private part that tracks the user, receives frames and paints.
 * Most calls pass straight through; changes to the show type or the focus teacher flag are stored
 * here first, because updateState reads both back from this object. Unchanged values return early,
 * so hooks run only on real changes.
 */
#include "ppeervideoviewhandler.h"

#include "ppeervideoviewhandlerprivate.h"
#include "wyxlog.h"

PPeerVideoViewHandler::PPeerVideoViewHandler(QObject *widget)
    : m_d(new PPeerVideoViewHandlerPrivate(this, widget))
{
    m_d->updateState();
}

PPeerVideoViewHandler::~PPeerVideoViewHandler()
{
    // The frame callback goes first: the media thread must be done with the private part.
    m_d->setUser(nullptr);
    delete m_d;
}

void PPeerVideoViewHandler::setShowType(ShowType type)
{
    if (type == m_showType)
        return;
    const ShowType old = m_showType;
    m_showType = type;
    // The new type is already stored, so showType() called inside the hook gives the new value.
    // updateState follows only a direct switch between ShowNormal and ShowBig; dragging, moving
    // and suspending skip it.
    doShowTypeChanged(type, old);
    if ((old == ShowBig && type == ShowNormal) || (old == ShowNormal && type == ShowBig))
        m_d->updateState();
}

uint32_t PPeerVideoViewHandler::getUid() const
{
    const QSharedPointer<PUser> user = m_d->user();
    return user ? user->getUid() : 0;
}

QSharedPointer<PUser> PPeerVideoViewHandler::getUser() const { return m_d->user(); }

void PPeerVideoViewHandler::setUser(QSharedPointer<PUser> user) { m_d->setUser(user); }

void PPeerVideoViewHandler::setFocusTeacher(bool on)
{
    if (on == m_isFocusTeacher)
        return;
    LOG_DEBUG(QStringLiteral("m_isFocusTeacher=%1,on=%2").arg(m_isFocusTeacher).arg(on));
    m_isFocusTeacher = on;
    m_d->updateState();
}

bool PPeerVideoViewHandler::isScreenShareActive() const { return m_d->isScreenShareActive(); }

QColor PPeerVideoViewHandler::backgroundColor() const { return m_d->backgroundColor(); }

void PPeerVideoViewHandler::setBackgroundColor(const QColor &color) { m_d->setBackgroundColor(color); }

void PPeerVideoViewHandler::paint() { m_d->paint(); }
