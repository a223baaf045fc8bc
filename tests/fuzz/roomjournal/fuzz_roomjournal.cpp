// A room journal is read back from a file when roomd starts again: any bytes must be refused or
// read up to where they stop making sense, and what was read must write back to a journal that
// reads to the same state.

#include "journalroomstore.h"

#include <cstdio>
#include <cstdlib>

using namespace zedur;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    MemoryRoomStore store;
    if (!JournalRoomStore::replay(bytes, &store))
        return 0;
    const QByteArray kept = JournalRoomStore::snapshot(store);
    MemoryRoomStore again;
    if (!JournalRoomStore::replay(kept, &again) || JournalRoomStore::snapshot(again) != kept) {
        std::fprintf(stderr, "check failed: a journal read back does not keep its state\n");
        std::abort();
    }
    return 0;
}
