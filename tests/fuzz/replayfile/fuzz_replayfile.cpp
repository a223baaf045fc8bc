// A replay file comes from a download: any bytes must be refused or read whole, and what is read
// must write back to the same bytes and fold into a state at any position.

#include "replayfile.h"

#include <cstdio>
#include <cstdlib>

using namespace zedur;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    ReplayTimeline t;
    if (!decodeReplay(bytes, &t))
        return 0;
    if (encodeReplay(t) != bytes) {
        std::fprintf(stderr, "check failed: a read recording writes back differently\n");
        std::abort();
    }
    replayStateAt(t, 0);
    replayStateAt(t, t.durationMs / 2);
    replayStateAt(t, UINT32_MAX);
    return 0;
}
