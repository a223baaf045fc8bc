/*
 * Joins the list logic to a widget: lookups by uid go through the handler's private object, and a
 * newly created big view is passed on as a signal that carries a guarded pointer.
 */
#include "ppeerlistviewbase.h"

#include "ppeerlistviewhandlerprivate.h"
#include "ppeervideoview.h"
#include "ppeerview.h"

PPeerListViewBase::PPeerListViewBase(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget{background:#333333F3;}"));
}

PPeerView *PPeerListViewBase::peerView(uint32_t uid) const { return handlerPrivate()->viewOf(uid); }

PPeerVideoView *PPeerListViewBase::videoView(uint32_t uid) const
{
    PPeerView *view = peerView(uid);
    return view ? view->videoView() : nullptr;
}

void PPeerListViewBase::doBigViewCreated(PPeerVideoView *view, bool isLocal)
{
    emit sigBigViewCreated(QPointer<PPeerVideoView>(view), isLocal);
}
