/*
 * Builds repeatable test bytes, their MD5 digests and the Range header text that download tests
 * compare against.
 */
#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>

namespace DownloadFixture {

constexpr int MiB = 1048576;

// Bytes that differ at every position, so a chunk written at the wrong place shows.
inline QByteArray content(int size, quint32 seed = 7)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    // The generator fills whole words only; up to three tail bytes take their index, so for 7 MiB
    // + 5 the last byte is 4.
    for (int i = size / 4 * 4; i < size; ++i)
        bytes[i] = char(i);
    return bytes;
}

inline QByteArray md5(const QByteArray &bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Md5); }

inline QByteArray fileMd5(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&file);
    return hash.result();
}

// Both ends are inclusive: 0 and 999 ask for 1000 bytes.
inline QByteArray rangeHeader(qint64 begin, qint64 end)
{
    return "bytes=" + QByteArray::number(begin) + '-' + QByteArray::number(end);
}

} // namespace DownloadFixture
