// The peeker's reader of what the peek server sends: arbitrary bytes, cut in two pieces as a
// socket may deliver them, must give whole frames that parse or are refused, never a crash or a
// picture whose planes do not match its size.
#include "fuzzsupport.h"
#include "peekwire.h"
#include "reliableframes.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    const int cut = input.isEmpty() ? 0 : int(quint8(input.at(0))) % (input.size() + 1);
    zedur::ReliableFrameReader reader;
    reader.append(input.left(cut));
    reader.append(input.mid(cut));
    quint16 id = 0;
    QByteArray body;
    while (reader.next(id, body) == zedur::ReliableFrameReader::Frame) {
        zedur::peekwire::Message m;
        if (!zedur::peekwire::parse(id, body, &m))
            continue;
        if (m.id == zedur::peekwire::Picture) {
            fuzz::check(m.planes.size() == zedur::peekwire::planesSize(m.width, m.height), "plane size");
            const QByteArray again = zedur::peekwire::encodePicture(m.uid, m.roomId, m.width, m.height, m.planes);
            fuzz::check(again.mid(zedur::ReliableFrameReader::kHeaderSize) == body, "picture round trip");
        } else if (m.id == zedur::peekwire::Update) {
            const QByteArray again = zedur::peekwire::encodeUpdate(m.flush, m.uids);
            fuzz::check(again.mid(zedur::ReliableFrameReader::kHeaderSize) == body, "update round trip");
        }
    }
    return 0;
}
