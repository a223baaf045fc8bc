#include "pkuserinfo.h"

#include <QtEndian>

#include <cstring>

QByteArray PKKVPackage::encode() const
{
    // A zeroed work buffer of fixed size; a record that would pass its end is not written.
    char buffer[kBufferSize];
    std::memset(buffer, 0, sizeof(buffer));
    int length = 0;
    int written = 0;
    for (auto it = users.constBegin(); it != users.constEnd() && written < kMaxUsers; ++it, ++written) {
        if (length + kRecordSize > kBufferSize)
            break;
        const PKUserInfo &u = it.value();
        qToLittleEndian<quint32>(u.uid, buffer + length);
        buffer[length + 4] = char(u.team);
        qToLittleEndian<quint16>(u.praiseCount, buffer + length + 5);
        length += kRecordSize;
    }
    return QByteArray(buffer, length);
}

QVector<PKUserInfo> PKKVPackage::decode(const QByteArray &bytes, int recordLength)
{
    const int step = recordLength > 0 ? recordLength : kRecordSize;
    QVector<PKUserInfo> out;
    const int whole = bytes.size() / step;
    out.reserve(whole);
    const char *p = bytes.constData();
    for (int i = 0; i < whole; ++i, p += step) {
        // Over the defaults, only as many bytes as the record has, at most seven.
        unsigned char raw[kRecordSize] = {0, 0, 0, 0, 0xFF, 0, 0};
        std::memcpy(raw, p, size_t(qMin(step, kRecordSize)));
        PKUserInfo u;
        u.uid = qFromLittleEndian<quint32>(raw);
        u.team = qint8(raw[4]);
        u.praiseCount = qFromLittleEndian<quint16>(raw + 5);
        out.append(u);
    }
    return out;
}
