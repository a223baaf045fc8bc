/*
 * Sends one board's changes to the room through the zone frame, as graph records or as key-value
 * entries. The current board id is written into the caller's own record or state command on the
 * way out, so setBoardId has to come before the first send.
 */
#include "boardeventsender.h"

#include "izoneframe.h"
#include "synctypeconvert.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QtEndian>

namespace KX {

BoardEventSender::BoardEventSender(QObject *parent)
    : QObject(parent), m_zoneFrame(ZoneFrameWrapper::instance()->GetZoneFrame())
{
}

BoardEventSender::~BoardEventSender() = default;

void BoardEventSender::sendGraphEvent(unsigned char *record, int length, int flag)
{
    // Four bytes are the least that can hold the id at offset 2.
    if (!record || length < 4)
        return;
    qToLittleEndian<qint16>(m_boardId, record + 2);
    if (m_zoneFrame)
        m_zoneFrame->send_graph_event(static_cast<unsigned char>(flag), record, length);
}

void BoardEventSender::kvSet(qint16 objectId, BaseCmd *cmd)
{
    // Id 0 is no object's own: every object without an id would share its key.
    if (objectId == 0) {
        LOG_WARNING(QStringLiteral("object without an id not sent"));
        return;
    }
    // Only a CWStateSyncCmd is stamped; a null or different command is passed on unchanged.
    if (auto *state = dynamic_cast<CWStateSyncCmd *>(cmd))
        state->cw_id = m_boardId;
    ZoneFrameWrapper::instance()->KVSet(objectKey(objectId), cmd);
}

void BoardEventSender::kvDelete(qint16 objectId)
{
    if (objectId != 0)
        ZoneFrameWrapper::instance()->KVDelete(objectKey(objectId));
}

} // namespace KX
