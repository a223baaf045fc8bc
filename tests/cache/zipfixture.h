#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <QList>
#include <QMetaType>
#include <QString>

// Zip archives written with minizip at test time.
namespace ZipFixture {

struct Entry
{
    QByteArray name;
    QByteArray data;
    unsigned long externalAttr = 0;
    // Stored uncompressed and then altered on disk, so that its checksum no longer matches.
    bool damaged = false;
    // Not 0: the uncompressed size the archive claims for the entry, whatever its data inflates to.
    quint64 declaredSize = 0;
};

constexpr unsigned long kFolderAttr = 16;
// A folder as Unix tools write it: the mode in the high word beside the folder bit.
constexpr unsigned long kUnixFolderAttr = (040755ul << 16) | 16;
constexpr unsigned long kLinkAttr = 0120777ul << 16;

bool write(const QString &path, const QList<Entry> &entries);
QByteArray bytes(const QList<Entry> &entries);

// An entry laid out byte by byte, for the size fields the zip writer will not set: with a
// claimed size, both 32-bit sizes hold the zip64 placeholder and (unless noZip64Field) a zip64
// field gives the claim and the stored length. No zip64 end record is written.
struct RawEntry
{
    QByteArray name;
    QByteArray data;
    bool deflate = false;
    quint64 claimedSize = 0; // 0: an honest entry with plain 32-bit sizes
    bool noZip64Field = false;
};

QByteArray rawArchive(const QList<RawEntry> &entries);

} // namespace ZipFixture

Q_DECLARE_METATYPE(ZipFixture::Entry)
