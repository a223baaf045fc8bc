// The file service's answers as the upload service reads them: the first byte picks the step,
// or the head of an answer of the data endpoint.
#include "uploadreply.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    using zedur_upload::UploadReply;
    const QByteArray body(reinterpret_cast<const char *>(data + 1), int(size - 1));
    if (data[0] % 5 == 4) {
        zedur_upload::HttpHead head;
        const int used = zedur_upload::parseHttpHead(body, &head);
        if (used > body.size() || (used > 0 && (head.contentLength < 0 || head.status < 200 || head.status > 599)))
            __builtin_trap();
        return 0;
    }
    const auto kind = static_cast<UploadReply::Kind>(data[0] % 5);
    const UploadReply r = UploadReply::parse(kind, body);
    if (!r.valid || r.code != 0)
        return 0;
    // What a transfer acts on is always in range.
    if ((kind == UploadReply::Authorisation || kind == UploadReply::Data) && !zedur_upload::isValidTicket(r.ticket))
        __builtin_trap();
    if (r.offset < 0 || (kind == UploadReply::Meta && (r.size < 0 || r.md5.size() != 32)))
        __builtin_trap();
    return 0;
}
