#pragma once

#include <string>
#include <vector>

namespace KX {

class IRobotPenEngineListener;

// A digital pen device as the classroom window drives it.
class RobotPen
{
public:
    virtual ~RobotPen() = default;
    virtual void setListener(IRobotPenEngineListener *listener) = 0;
    virtual void refreshDevices() = 0;
    virtual void reserved() {}
    virtual void deviceNames(std::vector<std::string> &names) = 0;
    virtual bool connect(int index) = 0;
    virtual void disconnect() = 0;
};

} // namespace KX
