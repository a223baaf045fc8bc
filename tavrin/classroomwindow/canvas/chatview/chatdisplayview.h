#pragma once

#include "qmlwidget.h"

#include <QList>
#include <QMap>
#include <QVariant>

namespace KX {

// Calls a QML function on the root (empty name or "RootObject") or on the named object below
// it; false when the object or the function is missing.
bool InvokeChatQml(QQuickWidget *view, const QString &objectName, const char *method,
                   const QVariantList &args = QVariantList());

// The shown name of a chat sender: the room's nickname, "UID:<uid>" for one the room does not
// know, nothing for a system line (-1).
QString GetChatUserName(int uid);
// ChatDisplayView::ChatIdentityType of a sender.
int GetChatIdentity(int uid);

// Message list of the classroom chat. Also a QML type, so the chat's QML can use its names.
// In group courses it keeps the last messages of every group, to refill the list when another
// group is picked.
class ChatDisplayView : public QmlWidget
{
    Q_OBJECT
public:
    enum ChatMessageType { MyChatMessage = 1, PeerChatMessage = 2, SystemChatMessage = 3 };
    Q_ENUM(ChatMessageType)
    enum ChatIdentityType { StudentIdentity = 1, TeacherIdentity = 2, AssistantIdentity = 3 };
    Q_ENUM(ChatIdentityType)

    static constexpr int kMaxGroupMessages = 500;

    struct ChatMessageRecord
    {
        int uid = -1;
        int type = SystemChatMessage;
        QString text;
    };

    explicit ChatDisplayView(QWidget *parent = nullptr);
    ~ChatDisplayView() override;

    void insertMessage(int uid, int type, const QString &text, uint groupId, bool show);
    // Refills the list with the stored messages of the group.
    void showGroup(uint groupId);

    // The message as rich text: escaped, line breaks kept, emotion codes 1 to 48 as images and
    // no other markup.
    static QString toDisplayHtml(const QString &text);

    QList<ChatMessageRecord> groupMessages(uint groupId) const { return m_groupMessages.value(groupId); }

private:
    void showRecord(int uid, int type, const QString &text);

    QMap<uint, QList<ChatMessageRecord>> m_groupMessages;
};

} // namespace KX
