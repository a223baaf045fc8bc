/*
 * Cuts whole frames out of a byte stream and builds frames for sending, both with the same
 * six-byte header.
 */
#include "reliableframes.h"

#include <QtEndian>

namespace zedur {

quint32 ReliableFrameReader::announcedLength() const
{
    if (m_buffer.size() < kHeaderSize)
        return 0;
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(m_buffer.constData()) + 2);
}

ReliableFrameReader::Result ReliableFrameReader::next(quint16 &msgid, QByteArray &body)
{
    if (m_buffer.size() < kHeaderSize)
        return NeedMore;
    const quint32 length = announcedLength();
    // Tested before waiting for the body. The buffer is left as it is, so announcedLength can
    // still be logged, and each further call gives TooLarge until clear().
    if (length > kMaxBody)
        return TooLarge;
    // Nothing is consumed before the body is complete: with a length of 3, eight buffered bytes
    // wait and nine give a frame.
    if (quint32(m_buffer.size() - kHeaderSize) < length)
        return NeedMore;
    msgid = qFromBigEndian<quint16>(reinterpret_cast<const uchar *>(m_buffer.constData()));
    body = m_buffer.mid(kHeaderSize, int(length));
    m_buffer.remove(0, kHeaderSize + int(length));
    return Frame;
}

QByteArray ReliableFrameReader::encode(quint16 msgid, const QByteArray &body)
{
    QByteArray frame(kHeaderSize, Qt::Uninitialized);
    auto *head = reinterpret_cast<uchar *>(frame.data());
    qToBigEndian<quint16>(msgid, head);
    qToBigEndian<quint32>(quint32(body.size()), head + 2);
    return frame + body;
}

} // namespace zedur
