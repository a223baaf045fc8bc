#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace KX {

// MD5 digests, copying and removing folder trees, copying a file with a safety backup,
// reading and joining text files.
class FileUtility
{
public:
    static QString GetFileMd5(const QString &path);
    static QString GetMd5(const QByteArray &data);
    // False when nothing exists at the path; true for a folder; else the file's digest == md5.
    static bool CheckFileMd5(const QString &path, const QString &md5);
    static bool CopyDir(const QString &source, const QString &target, bool overwrite);
    // With overwrite an existing target is kept aside and comes back if the copy fails.
    static bool CopyFile(const QString &source, const QString &target, bool overwrite);
    static bool RemoveDir(const QString &path);
    static QByteArray ReadFiles(const QStringList &paths);
    static QByteArray ReadFile(const QString &path);
    static bool MakePath(const QString &path);
    static bool CopyDirIfExists(const QString &source, const QString &target);
};

} // namespace KX
