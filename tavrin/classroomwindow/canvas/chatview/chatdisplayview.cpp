#include "chatdisplayview.h"

#include "pcoursemanager.h"
#include "zoneframewrapper.h"

#include <QQuickItem>
#include <QRegularExpression>

namespace KX {

bool InvokeChatQml(QQuickWidget *view, const QString &objectName, const char *method, const QVariantList &args)
{
    QQuickItem *root = view ? view->rootObject() : nullptr;
    if (!root)
        return false;
    QObject *target = root;
    if (!objectName.isEmpty() && objectName != QLatin1String("RootObject"))
        target = root->findChild<QObject *>(objectName);
    if (!target)
        return false;
    QVariant a[5];
    for (int i = 0; i < args.size() && i < 5; ++i)
        a[i] = args.at(i);
    switch (args.size()) {
    case 0:
        return QMetaObject::invokeMethod(target, method);
    case 1:
        return QMetaObject::invokeMethod(target, method, Q_ARG(QVariant, a[0]));
    case 2:
        return QMetaObject::invokeMethod(target, method, Q_ARG(QVariant, a[0]), Q_ARG(QVariant, a[1]));
    case 3:
        return QMetaObject::invokeMethod(target, method, Q_ARG(QVariant, a[0]), Q_ARG(QVariant, a[1]),
                                         Q_ARG(QVariant, a[2]));
    case 4:
        return QMetaObject::invokeMethod(target, method, Q_ARG(QVariant, a[0]), Q_ARG(QVariant, a[1]),
                                         Q_ARG(QVariant, a[2]), Q_ARG(QVariant, a[3]));
    case 5:
        return QMetaObject::invokeMethod(target, method, Q_ARG(QVariant, a[0]), Q_ARG(QVariant, a[1]),
                                         Q_ARG(QVariant, a[2]), Q_ARG(QVariant, a[3]), Q_ARG(QVariant, a[4]));
    default:
        return false;
    }
}

QString GetChatUserName(int uid)
{
    if (uid == -1)
        return QString();
    MultiSdk::UserInfo info;
    if (ZoneFrameWrapper::instance()->GetUserInfo(uint(uid), &info))
        return QString::fromStdString(info.nick_name).simplified();
    return QStringLiteral("UID:%1").arg(uint(uid));
}

int GetChatIdentity(int uid)
{
    if (uid == -1)
        return ChatDisplayView::StudentIdentity;
    MultiSdk::UserInfo info;
    if (!ZoneFrameWrapper::instance()->GetUserInfo(uint(uid), &info))
        return ChatDisplayView::StudentIdentity;
    if (info.identity == MultiSdk::identity_teacher)
        return ChatDisplayView::TeacherIdentity;
    if (info.identity == MultiSdk::identity_assistant)
        return ChatDisplayView::AssistantIdentity;
    return ChatDisplayView::StudentIdentity;
}

ChatDisplayView::ChatDisplayView(QWidget *parent)
    : QmlWidget(QStringLiteral("ChatView/ChatDisplayView/ChatDisplayView.qml"), parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

ChatDisplayView::~ChatDisplayView() = default;

void ChatDisplayView::insertMessage(int uid, int type, const QString &text, uint groupId, bool show)
{
    if (PCourseManager::getInstance()->isCurrentGroupCourse()) {
        QList<ChatMessageRecord> &list = m_groupMessages[groupId];
        if (list.size() >= kMaxGroupMessages)
            list.removeFirst();
        list.append(ChatMessageRecord{uid, type, text});
    }
    if (show)
        showRecord(uid, type, text);
}

void ChatDisplayView::showGroup(uint groupId)
{
    InvokeChatQml(this, QStringLiteral("chatMessageView"), "clearMessage");
    // Names are looked up again: the room's record of a sender may have changed since.
    // One call for the whole group: the list lays itself out once, not once per line.
    const QList<ChatMessageRecord> list = m_groupMessages.value(groupId);
    if (list.isEmpty())
        return;
    QVariantList rows;
    rows.reserve(list.size());
    for (const ChatMessageRecord &record : list) {
        rows.append(QVariantMap{{QStringLiteral("id"), record.uid},
                                {QStringLiteral("type"), record.type},
                                {QStringLiteral("name"), GetChatUserName(record.uid)},
                                {QStringLiteral("message"), toDisplayHtml(record.text)},
                                {QStringLiteral("identity"), GetChatIdentity(record.uid)}});
    }
    InvokeChatQml(this, QStringLiteral("chatMessageView"), "insertMessages", {QVariant(rows)});
}

void ChatDisplayView::showRecord(int uid, int type, const QString &text)
{
    InvokeChatQml(this, QStringLiteral("chatMessageView"), "insertMessage",
                  {uid, type, GetChatUserName(uid), toDisplayHtml(text), GetChatIdentity(uid)});
}

QString ChatDisplayView::toDisplayHtml(const QString &text)
{
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    // Escaping leaves "[", ":" and digits alone, so the codes are found in the escaped text and
    // nothing a sender typed can become a tag or an attribute.
    static const QRegularExpression code(QStringLiteral("\\[:([0-9]{1,2}):\\]"));
    QString out;
    int last = 0;
    QRegularExpressionMatchIterator it = code.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const int number = m.captured(1).toInt();
        if (number < 1 || number > 48 || m.captured(1).startsWith(QLatin1Char('0')))
            continue;
        out += html.midRef(last, m.capturedStart() - last);
        out += QStringLiteral("<img src='../../../../../Emotion/%1.png'>").arg(number);
        last = m.capturedEnd();
    }
    out += html.midRef(last);
    return out;
}

} // namespace KX
