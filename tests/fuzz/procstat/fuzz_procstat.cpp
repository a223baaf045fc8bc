// A process's stat line is outside input: any process of the user names itself as it likes,
// brackets and blanks included. Any bytes parse or are refused, and a parsed name lies inside.

#include "processprobe.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

namespace {
void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    QByteArray comm;
    char state = 0;
    if (Platform::parseProcessStat(text, &comm, &state)) {
        check(comm.size() < text.size(), "the name is part of the text");
        check(text.contains("(" + comm + ") "), "the name stands in brackets");
        check(text.at(text.lastIndexOf(')') + 2) == state, "the state follows the last bracket");
    }
    return 0;
}
