/*
 * Computes MD5 digests and copies, removes and reads files and folder trees, through static
 * methods that keep no state between calls. CopyDir walks a tree and hands its plain files to
 * CopyFile, which moves an existing target aside before it copies. CheckFileMd5 builds on
 * GetFileMd5, and CopyDirIfExists on CopyDir with overwriting on. Failures come back as false or
 * as an empty result.
 */
#include "fileutility.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

namespace KX {

QString FileUtility::GetFileMd5(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical() << "get file md5 failed because file cannot open";
        return QString();
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    const qint64 size = file.size();
    // Rounds up so that a short last piece is read too: 4097 bytes give 2 pieces, 4096 give 1. An
    // empty file gives 0 and ends with the digest of no data.
    const qint64 pieces = (size + 4095) / 4096;
    for (qint64 i = 0; i < pieces; ++i)
        hash.addData(file.read(4096));
    file.close();
    return QString::fromLatin1(hash.result().toHex());
}

QString FileUtility::GetMd5(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

bool FileUtility::CheckFileMd5(const QString &path, const QString &md5)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    if (info.isDir())
        return true;
    return GetFileMd5(path) == md5;
}

bool FileUtility::CopyDir(const QString &source, const QString &target, bool overwrite)
{
    QDir targetDir(target);
    // mkdir makes a single level, so the parent of target must exist already; in the recursion the
    // caller has just made it.
    if (!targetDir.exists() && !QDir().mkdir(target))
        return false;
    const QDir sourceDir(source);
    const QFileInfoList entries = sourceDir.entryInfoList();
    for (const QFileInfo &entry : entries) {
        // The listing has no filter and can contain these two; following them would recurse into
        // the same folder or climb to its parent.
        if (entry.fileName() == QLatin1String(".") || entry.fileName() == QLatin1String(".."))
            continue;
        const QString destination = targetDir.absoluteFilePath(entry.fileName());
        if (entry.isDir()) {
            if (!CopyDir(entry.filePath(), destination, overwrite))
                return false;
        } else if (!CopyFile(entry.absoluteFilePath(), destination, overwrite)) {
            return false;
        }
    }
    return true;
}

bool FileUtility::CopyFile(const QString &source, const QString &target, bool overwrite)
{
    QString to = target;
    to.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (source == to)
        return true;
    if (!QFileInfo::exists(source))
        return false;
    const QString backup =
        to + QLatin1Char('.') + QString::number(QDateTime::currentSecsSinceEpoch());
    // QFile::copy does not replace an existing file, so the old target has to move away first.
    // Without overwrite an existing target makes the copy fail and stays as it was.
    if (overwrite && QFileInfo::exists(to)) {
        // QFile::rename refuses a name in use, such as a backup left within the same second.
        QFile::remove(backup);
        QFile::rename(to, backup);
    }
    if (QFile::copy(source, to)) {
        if (QFileInfo::exists(backup))
            QFile::remove(backup);
        return true;
    }
    if (QFileInfo::exists(backup))
        QFile::rename(backup, to);
    return false;
}

bool FileUtility::RemoveDir(const QString &path)
{
    // QDir takes an empty path as the current directory, whose contents would be deleted.
    if (path.isEmpty())
        return false;
    QDir dir(path);
    if (!dir.exists())
        return true;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // A link to a folder goes as a link; what it points at is not ours to delete.
        if (entry.isDir() && !entry.isSymLink())
            RemoveDir(entry.absoluteFilePath());
        else
            QFile::remove(entry.absoluteFilePath());
    }
    // rmdir takes just an empty folder, so an entry that could not be deleted above shows up here
    // as false.
    return QDir().rmdir(dir.absolutePath());
}

QByteArray FileUtility::ReadFiles(const QStringList &paths)
{
    QByteArray all;
    for (const QString &path : paths) {
        QFile file(path);
        // A file that cannot be opened is skipped, and the contents are joined with no separator
        // between them.
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            all += file.readAll();
    }
    return all;
}

QByteArray FileUtility::ReadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QByteArray();
    return file.readAll();
}

bool FileUtility::MakePath(const QString &path)
{
    if (QFileInfo(path).isDir())
        return true;
    return QDir().mkpath(path);
}

bool FileUtility::CopyDirIfExists(const QString &source, const QString &target)
{
    if (!QFileInfo::exists(source))
        return false;
    return CopyDir(source, target, true);
}

} // namespace KX
