#pragma once

#include <string>

namespace KX {

struct PenData;

// Called on the pen driver's thread: implementations only post events or emit queued signals.
class IRobotPenEngineListener
{
public:
    virtual ~IRobotPenEngineListener() = default;
    virtual void onRobotPenFound(const std::string &name) = 0;
    virtual void onRobotPenConnected(const std::string &name) = 0;
    virtual void onRobotPenConnectFailed() = 0;
    virtual void onRobotPenDisconnected() = 0;
    virtual void onRobotPenNotify(int code) = 0;
    virtual void onRobotPenDown(int x, int y) = 0;
    virtual void onRobotPenUp(int x, int y) = 0;
    virtual void onRobotPenMove(const PenData *data) = 0;
    virtual void onRobotPenChanged(int status) = 0;
};

} // namespace KX
