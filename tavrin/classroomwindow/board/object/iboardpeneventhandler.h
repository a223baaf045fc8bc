#pragma once

namespace KX {

class PenEvent;

// Items that follow a digital pen.
class IBoardPenEventHandler
{
public:
    virtual ~IBoardPenEventHandler() = default;
    virtual void penEvent(const PenEvent &event) = 0;
};

} // namespace KX
