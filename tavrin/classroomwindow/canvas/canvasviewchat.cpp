/*
 * Feeds one chat panel, created hidden on the top-level window, with the room's messages and
 * permissions. An incoming message is parsed from JSON, checked to be a chat event, counted as
 * unread while the panel is hidden, and appended in either case. Role, own permission and the
 * global ban go straight to the panel, and these calls do nothing while there is no panel.
 */
#include "canvasview.h"

#include "mainbottombarview.h"
#include "publicchatview.h"
#include "synctypeconvert.h"
#include "logbounds.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

namespace KX {

void CanvasView::CreateChatView()
{
    m_chatView = new PublicChatView(window());
    m_chatView->hide();
    m_chatView->installEventFilter(this);
    connect(m_chatView, &PublicChatView::prohibitButtonClicked, this, &CanvasView::onChatProhibitButtonClicked);
}

PublicChatView *CanvasView::ChatView() const { return m_chatView.data(); }

void CanvasView::ReceiveChatMessage(uint senderId, const QByteArray &txt, uint senderGid)
{
    const CmdPtr cmd = ConvertJsonToSyncCmd(txt);
    if (!cmd) {
        LOG_ERROR_LIMITED(QStringLiteral("parse chat json msg failed: ") + WYX::payloadText(txt));
        return;
    }
    const auto *event = cmd->type == SyncCmdType::ChatEvent ? dynamic_cast<const ChatEvent *>(cmd.get()) : nullptr;
    if (!event || !m_chatView)
        return;
    // A mismatch is only logged. The line is still shown, under senderId from the call and not
    // under the uid inside the JSON.
    if (uint(event->uid) != senderId)
        LOG_WARNING_LIMITED(QStringLiteral("chat line names another sender:sender=%1,uid=%2").arg(senderId).arg(event->uid));
    if (m_shareSelectWnd)
        m_shareSelectWnd->notifyChatMessage();
    if (m_chatView->isHidden()) {
        emit chatMessageUnread();
        if (m_bottombar)
            m_bottombar->increaseUnreadChatCount();
    }
    // The length is capped at the array's size, so a text that fills msg without a closing zero is
    // not read past its end.
    m_chatView->appendMessage(senderId, QString::fromUtf8(event->msg, int(qstrnlen(event->msg, sizeof(event->msg)))),
                              senderGid);
}

void CanvasView::SetChatRole(int identity, uint stateBits)
{
    if (!m_chatView)
        return;
    m_chatView->setPrivileged(identity == MultiSdk::identity_teacher || identity == MultiSdk::identity_assistant);
    m_chatView->setChatForbidden(!(stateBits & MultiSdk::chat));
}

void CanvasView::SetLocalChatAllowed(bool allowed)
{
    if (m_chatView)
        m_chatView->setChatForbidden(!allowed);
}

void CanvasView::SetChatGlobalProhibit(bool prohibit, bool initial)
{
    if (m_chatView)
        m_chatView->setGlobalProhibit(prohibit, initial);
}

void CanvasView::ToggleChatView()
{
    if (!m_chatView)
        return;
    if (m_chatView->isVisible()) {
        m_chatView->hide();
        return;
    }
    PositionChatView();
    m_chatView->showAndUpdate();
    m_chatView->setFocus();
}


} // namespace KX
