// Request heads as the demo's data port reads them, line by line.
#include "demofileservice.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QList<QByteArray> lines = bytes.split('\n');
    DemoHttp::Request request;
    for (int i = 0; i < lines.size() && i < 100; ++i) {
        const DemoFileService::HeadLine taken = DemoFileService::takeHeadLine(request, lines.at(i), i);
        if (taken == DemoFileService::HeadLine::Bad)
            break;
        if (taken == DemoFileService::HeadLine::End) {
            // A whole head names a path on the server and nothing else.
            if (!request.path.startsWith('/'))
                __builtin_trap();
            request.header("X-Upload-Ticket");
            break;
        }
    }
    return 0;
}
