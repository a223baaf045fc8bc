#pragma once

#include <QLineF>

namespace KX {

// What the linear bounding box reads of a line or arrow object.
class IBoardLineShape
{
public:
    virtual ~IBoardLineShape() = default;
    // In object coordinates.
    virtual QLineF line() const = 0;
    // The pen width plus 20.
    virtual qreal outlineWidth() const = 0;
};

} // namespace KX
