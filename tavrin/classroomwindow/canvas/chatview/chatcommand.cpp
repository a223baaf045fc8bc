#include "chatcommand.h"

#include "izoneframe.h"
#include "synctypeconvert.h"
#include "zoneframewrapper.h"

#include <cstring>

namespace KX {

uint GetLocalUserId()
{
    MultiSdk::IZoneFrame *frame = ZoneFrameWrapper::instance()->GetZoneFrame();
    if (!frame)
        return 0;
    MultiSdk::UserInfo local;
    if (frame->get_local_user(&local) != 0)
        return 0;
    return local.uid;
}

bool SendChatText(const QString &text, uint groupId)
{
    ChatEvent event;
    event.to_uid = 0;
    event.ver = 1;
    event.uid = qint32(GetLocalUserId());
    const QByteArray utf8 = text.toUtf8();
    const int length = qMin(utf8.size(), int(sizeof(event.msg)) - 1);
    std::memcpy(event.msg, utf8.constData(), size_t(length));
    event.msg[length] = '\0';
    return ZoneFrameWrapper::instance()->SendChatMsg(0, 0, &event, groupId) != -1;
}

} // namespace KX
