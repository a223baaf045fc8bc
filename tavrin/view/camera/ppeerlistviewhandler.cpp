/*
 * Forwards the list's public operations to a private object, which it creates with itself as the
 * callback target and deletes again; doScollChanged does nothing here, so a list without paging
 * need not override it.
 */
#include "ppeerlistviewhandler.h"

#include "ppeerlistviewhandlerprivate.h"

PPeerListViewHandler::PPeerListViewHandler() : m_d(new PPeerListViewHandlerPrivate(this)) {}

PPeerListViewHandler::~PPeerListViewHandler() { delete m_d; }

void PPeerListViewHandler::doScollChanged(bool hasPre, bool hasNext)
{
    Q_UNUSED(hasPre)
    Q_UNUSED(hasNext)
}

void PPeerListViewHandler::loadUsers() { m_d->loadUsers(); }

void PPeerListViewHandler::setOperatorEnable(bool enable) { m_d->setOperatorEnable(enable); }

void PPeerListViewHandler::setBigEnabled(bool enable) { m_d->setBigEnabled(enable); }

void PPeerListViewHandler::scrollNext() { m_d->scrollNext(); }

void PPeerListViewHandler::scrollPre() { m_d->scrollPre(); }
