#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace zedur {

// The push channel's framing (see reliable.h): a 2-byte message id and a 4-byte body length,
// both big-endian, then the body. The reader takes the stream in whatever pieces the socket
// delivers and hands out whole frames.
class ReliableFrameReader
{
public:
    static constexpr int kHeaderSize = 6;
    static constexpr quint32 kMaxBody = 16 * 1024 * 1024;

    enum Result {
        NeedMore, // no whole frame buffered yet
        Frame,    // msgid and body are set
        TooLarge, // the announced body exceeds kMaxBody: the stream is broken
    };

    void append(const QByteArray &bytes) { m_buffer += bytes; }
    // Takes the next whole frame out of the buffer. The body is a copy of its own, so its data
    // is NUL-terminated after body.size() bytes. After TooLarge nothing more is read.
    Result next(quint16 &msgid, QByteArray &body);
    void clear() { m_buffer.clear(); }
    int buffered() const { return m_buffer.size(); }
    // The length the buffered header announces; 0 while no whole header is buffered.
    quint32 announcedLength() const;

    static QByteArray encode(quint16 msgid, const QByteArray &body);

private:
    QByteArray m_buffer;
};

} // namespace zedur
