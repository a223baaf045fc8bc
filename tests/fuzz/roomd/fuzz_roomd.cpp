// roomd reads frames from any process of its user. The input is a byte stream as one connection
// would send it: frames are cut by their length headers exactly as the server does, and every
// message must either parse into something that writes back to the same bytes, or be refused.

#include "roomwire.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace zedur;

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
    size_t pos = 0;
    while (size - pos >= 4) {
        const int length = WireMessage::frameLength(data + pos);
        if (length < 0)
            return 0; // the server closes the connection here
        if (size - pos - 4 < size_t(length))
            return 0; // an unfinished frame waits for more bytes
        const QByteArray message(reinterpret_cast<const char *>(data + pos + 4), length);
        pos += 4 + size_t(length);

        const std::optional<WireMessage> parsed = WireMessage::parse(message);
        if (!parsed)
            return 0;
        // A message that parses is written back byte for byte.
        const QByteArray frame = parsed->toFrame();
        check(frame.size() == length + 4, "frame size");
        check(std::memcmp(frame.constData() + 4, message.constData(), size_t(length)) == 0, "round trip");

        // What the server and the room objects make of it never reads past the message.
        (void)parsed->toRequest();
        (void)parsed->toQuery();
        (void)parsed->toEvent();
        (void)parsed->toAnswer();
        if (parsed->type == WireMessage::Frame || parsed->type == WireMessage::RemoteFrame) {
            const size_t first = parsed->type == WireMessage::Frame ? 0 : 1;
            if (auto picture = parsed->toFrame(first)) {
                const MultiSdk::VideoFrame &f = picture->frame;
                check(size_t(f.stride_y) * size_t(f.height) == picture->y.size(), "y plane");
                check(size_t(f.stride_u) * size_t((f.height + 1) / 2) == picture->u.size(), "u plane");
            }
        }
    }
    return 0;
}
