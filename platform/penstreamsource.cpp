#include "penstreamsource.h"

namespace Platform {

std::unique_ptr<PenStreamSource> createPenStreamSource(int *result)
{
    if (result)
        *result = kPenStreamUnavailable;
    return nullptr;
}

} // namespace Platform
