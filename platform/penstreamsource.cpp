/*
 * Hands out pen stream sources from a replaceable maker held in one mutex-guarded global.
 */
#include "penstreamsource.h"

#include <mutex>

namespace Platform {

namespace {
std::mutex g_makerMutex;
PenStreamServiceMaker g_maker;
} // namespace

std::unique_ptr<PenStreamSource> createPenStreamSource(int *result)
{
    PenStreamServiceMaker maker;
    {
        // The maker is copied here and run outside the lock, so it may itself call
        // SetPenStreamServiceMaker without deadlocking.
        std::lock_guard<std::mutex> lock(g_makerMutex);
        maker = g_maker;
    }
    if (maker)
        return maker(result);
    if (result)
        *result = kPenStreamUnavailable;
    return nullptr;
}

void SetPenStreamServiceMaker(PenStreamServiceMaker maker)
{
    std::lock_guard<std::mutex> lock(g_makerMutex);
    g_maker = std::move(maker);
}

} // namespace Platform
