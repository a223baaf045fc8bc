// The push channel's stream from the server: frames of a message id, a length and a body, cut
// into whatever pieces the network delivers.
#include "fuzzsupport.h"
#include "reliableframes.h"

using zedur::ReliableFrameReader;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte sets how the stream is cut into reads.
    const int piece = 1 + data[0] % 17;
    const QByteArray stream = fuzz::bytes(data + 1, size - 1);

    ReliableFrameReader reader;
    QByteArray rebuilt;
    bool broken = false;
    for (int at = 0; at < stream.size() && !broken; at += piece) {
        reader.append(stream.mid(at, piece));
        quint16 msgid = 0;
        QByteArray body;
        ReliableFrameReader::Result result;
        while ((result = reader.next(msgid, body)) == ReliableFrameReader::Frame) {
            fuzz::check(quint32(body.size()) <= ReliableFrameReader::kMaxBody, "body over the limit");
            fuzz::check(body.constData()[body.size()] == '\0', "body not NUL-terminated");
            rebuilt += ReliableFrameReader::encode(msgid, body);
        }
        broken = result == ReliableFrameReader::TooLarge;
    }
    // Whole frames come out exactly as they went in; the rest stays buffered.
    fuzz::check(stream.startsWith(rebuilt), "frames differ from the stream");
    if (!broken)
        fuzz::check(rebuilt.size() + reader.buffered() == stream.size(), "bytes lost between frames");
    return 0;
}
