#pragma once

#include "roomhub.h"
#include "roomrequest.h"

#include <optional>

namespace zedur {

// How a room object reaches its room: the hub of this process or a room server.
class RoomLink
{
public:
    virtual ~RoomLink() = default;
    // 0: the request was taken; its outcome arrives as a connect event.
    virtual int join(RoomEndpoint *endpoint, quint32 roomId, const JoinRequest &request) = 0;
    virtual bool leave(RoomEndpoint *endpoint) = 0;
    // -1 when not joined or the room cannot be reached. Events it caused for the endpoint are
    // posted before it returns.
    virtual int request(RoomEndpoint *endpoint, const RoomRequest &request) = 0;
    // Empty when not joined or the room cannot be reached.
    virtual std::optional<RoomAnswer> query(RoomEndpoint *endpoint, const RoomQuery &query) = 0;
    virtual bool relayFrame(RoomEndpoint *endpoint, quint8 picId, const std::shared_ptr<const FrameCopy> &frame) = 0;
};

// The in-process hub as a link.
class HubLink : public RoomLink
{
public:
    explicit HubLink(RoomHub &hub) : m_hub(hub) {}
    int join(RoomEndpoint *endpoint, quint32 roomId, const JoinRequest &request) override
    {
        return m_hub.join(endpoint, roomId, request);
    }
    bool leave(RoomEndpoint *endpoint) override { return m_hub.leave(endpoint); }
    int request(RoomEndpoint *endpoint, const RoomRequest &r) override
    {
        return m_hub.call(endpoint,
                          [&r](RoomCore &core, quint32 uid, RoomDeliveries &out) { return applyRequest(core, uid, r, out); });
    }
    std::optional<RoomAnswer> query(RoomEndpoint *endpoint, const RoomQuery &q) override
    {
        std::optional<RoomAnswer> answer;
        m_hub.query(endpoint, [&](const RoomCore &core, quint32 uid) { answer = answerQuery(core, uid, q); });
        return answer;
    }
    bool relayFrame(RoomEndpoint *endpoint, quint8 picId, const std::shared_ptr<const FrameCopy> &frame) override
    {
        return m_hub.relayFrame(endpoint, picId, frame);
    }

private:
    RoomHub &m_hub;
};

} // namespace zedur
