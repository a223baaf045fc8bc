/*
 * Turns requests and queries held as plain data into calls on a room's core, so that the
 * in-process link and the room server share one path. applyRequest may change the room and leaves
 * the events it caused in out; answerQuery only reads. Both are run through RoomHub::call and
 * RoomHub::query, which hold the hub's lock around them.
 */
#include "roomrequest.h"

namespace zedur {

int applyRequest(RoomCore &core, quint32 uid, const RoomRequest &r, RoomDeliveries &out)
{
    switch (r.kind) {
    case RoomRequest::Ctrl:
        return core.sendCtrl(uid, r.a, quint16(r.b), r.data, out);
    case RoomRequest::Chat:
        return core.sendChat(uid, r.a, quint16(r.b), r.data, r.c, out);
    case RoomRequest::State:
        return core.setStateValue(uid, int(r.a), r.b, r.c, out);
    case RoomRequest::Graph:
        return core.sendGraph(uid, quint8(r.a), r.data, out);
    case RoomRequest::KvSet:
        return core.kvSet(uid, r.a, r.data, out);
    case RoomRequest::KvDelete:
        return core.kvDelete(uid, r.a, out);
    case RoomRequest::AtomicIds:
        return core.requestAtomicIds(uid, int(r.a), r.b, out);
    case RoomRequest::MicLevel:
        core.setMicLevel(uid, quint16(r.a));
        return 0;
    case RoomRequest::ScreenRequest:
        return core.requestScreenShare(uid, r.a, out);
    case RoomRequest::ScreenCapture:
        // Signed values travel as unsigned ones and are cast back here: an x of -10 arrives as
        // 4294967286 and becomes -10 again.
        return core.startScreenCapture(uid, qint32(r.a), qint32(r.b), qint32(r.c), qint32(r.d), out);
    case RoomRequest::ScreenStop:
        return core.stopScreenShare(uid, out);
    case RoomRequest::ScreenTeardown:
        return core.teardownScreenShare(uid, out);
    case RoomRequest::CameraStart:
        return core.startCameraVideo(uid, out);
    case RoomRequest::CameraStop:
        return core.stopCameraVideo(uid, out);
    case RoomRequest::KindCount:
        break;
    }
    // Reached for KindCount and for a number outside the enum; the room is untouched.
    return -1;
}

RoomAnswer answerQuery(const RoomCore &core, quint32 uid, const RoomQuery &q)
{
    RoomAnswer answer;
    answer.self = uid;
    switch (q.kind) {
    case RoomQuery::Users:
        answer.users = core.store().users();
        answer.result = 0;
        break;
    case RoomQuery::User: {
        MultiSdk::UserInfo info;
        // A uid that is not in the room leaves result at its initial -1 and users empty.
        if (core.store().user(q.a, &info)) {
            answer.users.push_back(info);
            answer.result = 0;
        }
        break;
    }
    case RoomQuery::RoomId:
        answer.value = core.roomId();
        answer.result = 0;
        break;
    case RoomQuery::MicLevel:
        answer.value = core.store().micLevel(q.a);
        answer.result = 0;
        break;
    case RoomQuery::KindCount:
        break;
    }
    return answer;
}

} // namespace zedur
