#include "boardplayermediaobject.h"

#include "boardrectangularboundingbox.h"

namespace KX {

BoardBoundingBox *BoardPlayerMediaObject::createBoundingBox() { return new BoardRectangularBoundingBox(4, this); }

} // namespace KX
