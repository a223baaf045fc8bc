// Requests as the demo service reads them off a connection, and the byte ranges it serves.
#include "demohttp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray buffer(reinterpret_cast<const char *>(data), int(size));
    const QByteArray file("0123456789abcdefghij");
    for (int i = 0; i < 64; ++i) {
        const int before = buffer.size();
        DemoHttp::Request request;
        const DemoHttp::Parse parsed = DemoHttp::takeRequest(buffer, request);
        if (parsed != DemoHttp::Parse::Done)
            break;
        if (buffer.size() >= before) // every whole request is taken off the buffer
            __builtin_trap();
        const DemoHttp::Reply reply = DemoHttp::fileReply(request, file, "text/plain");
        if (reply.body.size() > file.size())
            __builtin_trap();
        reply.toBytes(request.method == "HEAD");
    }
    return 0;
}
