#pragma once

#include <string>

namespace KX {

struct PenData;

// Called on the pen-stream source's thread: implementations only post events or emit queued signals.
class ISPCDPenEngineListener
{
public:
    virtual ~ISPCDPenEngineListener() = default;
    virtual void onSPCDPenConnected(const std::string &penId, int a, int b, int c, const std::string &value,
                                    int d) = 0;
    virtual void onSPCDPenDisconnected(const std::string &penId, int a, int b, int c) = 0;
    virtual void onSPCDPenMove(const PenData *data) = 0;
    virtual void onSPCDPenDown() = 0;
    virtual void onSPCDPenUp() = 0;
};

} // namespace KX
