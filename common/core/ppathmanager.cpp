/*
 * Builds the paths of the program's files as a chain: the data folder, then an account folder
 * named by m_userId, then named folders below. joinPathName only pastes strings, while createPaths
 * makes the folder and, inside the data folder, narrows its permissions. cleanCache collects its
 * targets on the caller's thread, deletes them on a pool thread and reports through
 * m_cleanWatcher. setUserId has to come before the account paths are asked for, because they read
 * m_userId at each call.
 */
#include "ppathmanager.h"

#include "privatefiles.h"
#include "wyxlog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QtConcurrent>

PPathManager::PPathManager(QObject *parent) : QObject(parent)
{
    connect(&m_cleanWatcher, &QFutureWatcher<int>::started, this,
            &PPathManager::sigClearCacheStarted);
    connect(&m_cleanWatcher, &QFutureWatcher<int>::finished, this,
            &PPathManager::sigClearCacheFinished);
}

QString PPathManager::getAppDataLocation() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString PPathManager::getAppDirPath() const { return QCoreApplication::applicationDirPath(); }

QString PPathManager::standardLocation(QStandardPaths::StandardLocation type) const
{
    return QStandardPaths::writableLocation(type);
}

QString PPathManager::getLogPath()
{
    return createPath(getAppDataLocation(), QStringLiteral("log"));
}

QString PPathManager::getAppCachePath()
{
    return createPath(getAppDataLocation(), QStringLiteral("cache"));
}

QString PPathManager::getUserRootPath()
{
    if (m_userId.isEmpty())
        LOG_WARNING(QStringLiteral("user id is empty"));
    // With an empty id joinPathName adds no level, so the result is the data folder itself and
    // getCachePath equals getAppCachePath.
    return createPaths(getAppDataLocation(), QStringList{m_userId});
}

QString PPathManager::getCachePath()
{
    return createPath(getUserRootPath(), QStringLiteral("cache"));
}

QString PPathManager::joinPathName(const QString &path, const QString &name) const
{
    if (name.isEmpty()) {
        LOG_WARNING(QStringLiteral("name is empt:path=%1").arg(path));
        return path;
    }
    return path + QDir::separator() + name;
}

QString PPathManager::joinPathNames(const QString &path, const QStringList &names) const
{
    QString result = path;
    for (const QString &name : names)
        result = joinPathName(result, name);
    return result;
}

QString PPathManager::createPaths(const QString &root, const QStringList &dirNames)
{
    const QString path = joinPathNames(root, dirNames);
    if (!QFileInfo(path).isDir())
        QDir().mkpath(path);
    if (QFileInfo(path).isDir()) {
        // Folders of the data folder that an earlier run (or another umask) left open to others
        // are closed; the data folder itself first.
        const QString data = getAppDataLocation();
        // The slash keeps a sibling out: with data "/x/app", "/x/app/log" matches and "/x/app2"
        // does not.
        if (path == data || path.startsWith(data + QLatin1Char('/'))) {
            KX::makeFolderPrivate(data);
            KX::makeFolderPrivate(path);
        }
        return path;
    }
    LOG_WARNING(QStringLiteral("join paths is error:dp=%1,path=%2,dirNames=%3")
                    .arg(path, root, WYX::debugString(dirNames)));
    return QString();
}

QString PPathManager::createPath(const QString &root, const QString &dirName)
{
    return createPaths(root, QStringList{dirName});
}

bool PPathManager::makePath(const QString &path)
{
    if (!QFileInfo(path).isDir())
        QDir().mkpath(path);
    return QFileInfo(path).isDir();
}

QString PPathManager::joinSubPath(const QString &root, const QString &sub, const QString &name)
{
    // Only the folder root/sub is created; the file name is appended without touching the disk.
    return joinPathName(createPath(root, sub), name);
}

QString PPathManager::joinAppDataPath(const QString &name)
{
    const QString fileName = joinPathName(getAppDataLocation(), name);
    LOG_INFO(QStringLiteral("fileName=%1").arg(fileName));
    return fileName;
}

QString PPathManager::joinAppDataSubPath(const QString &sub, const QString &name)
{
    return joinSubPath(getAppDataLocation(), sub, name);
}

QString PPathManager::joinAppDirPath(const QString &name) { return joinPathName(getAppDirPath(), name); }

QString PPathManager::joinAppCachePath(const QString &name)
{
    return joinPathName(getAppCachePath(), name);
}

QString PPathManager::joinAppCacheSubPath(const QString &sub, const QString &name)
{
    return joinSubPath(getAppCachePath(), sub, name);
}

QString PPathManager::joinUserRootPath(const QString &name)
{
    return joinPathName(getUserRootPath(), name);
}

QString PPathManager::joinUserRootSubPath(const QString &sub, const QString &name)
{
    return joinSubPath(getUserRootPath(), sub, name);
}

QString PPathManager::joinCachePath(const QString &name) { return joinPathName(getCachePath(), name); }

QString PPathManager::joinCacheSubPath(const QString &sub, const QString &name)
{
    return joinSubPath(getCachePath(), sub, name);
}

QString PPathManager::joinReplaysPath(const QString &name)
{
    return joinSubPath(getUserRootPath(), QStringLiteral("replays"), name);
}

bool PPathManager::isSafeUserFolderName(const QString &id)
{
    if (id.isEmpty())
        return true;
    if (id.contains(QLatin1Char('/')) || id.contains(QLatin1Char('\\')) || id.contains(QChar(0)))
        return false;
    // These would put the account root on the data folder, its parent or one of the shared
    // folders.
    static const QStringList reserved{QStringLiteral("."), QStringLiteral(".."),
                                      QStringLiteral("log"), QStringLiteral("cache")};
    return !reserved.contains(id);
}

void PPathManager::setUserId(const QString &id)
{
    if (!isSafeUserFolderName(id)) {
        LOG_WARNING(QStringLiteral("user id refused as folder name:m_userId=%1").arg(m_userId));
        // The previous id is dropped too, so the files of the refused account do not land in the
        // former one's folder.
        m_userId.clear();
        return;
    }
    LOG_INFO(QStringLiteral("id=%1,m_userId=%2").arg(id, m_userId));
    m_userId = id;
}

quint64 PPathManager::getAvailableSize()
{
    // Before its first use the folder may not exist yet: measure the volume it will be on.
    QFileInfo folder(getAppDataLocation());
    // Walks up until a folder exists: if "/a/b/c" is missing, "/a/b" is tried next. The comparison
    // with the parent path stops the loop where a step up changes nothing.
    while (!folder.exists() && !folder.isRoot() && !folder.absolutePath().isEmpty()
           && folder.absoluteFilePath() != folder.absolutePath())
        folder = QFileInfo(folder.absolutePath());
    const qint64 available = m_spaceProbe ? m_spaceProbe(folder.absoluteFilePath())
                                          : QStorageInfo(folder.absoluteFilePath()).bytesAvailable();
    // bytesAvailable gives -1 for an invalid volume; it is raised to 0 first, because the cast
    // would turn it into a huge number.
    const quint64 left = static_cast<quint64>(qMax<qint64>(0, available));
    LOG_INFO(QStringLiteral("leftBytes=%1").arg(left));
    return left;
}

bool PPathManager::isEnoughSpace(quint64 freeBytes)
{
    const double freeMiB = static_cast<double>(freeBytes) / 1024 / 1024;
    // The limit itself passes: 2147483648 bytes are exactly 2048 MiB, and one byte less is too
    // little.
    return freeMiB >= kEnoughSpaceMiB;
}

bool PPathManager::isLeftEnoughSpace()
{
    const quint64 left = getAvailableSize();
    const double freeMiB = static_cast<double>(left) / 1024 / 1024;
    LOG_INFO(QStringLiteral("leftMSpace=%1,availableSize=%2").arg(freeMiB).arg(kEnoughSpaceMiB));
    return isEnoughSpace(left);
}

quint64 PPathManager::getCacheSize()
{
    quint64 size = getDirSize(getAppCachePath());
    // Without an account the user root is the data folder, which already contains the cache just
    // counted.
    if (!m_userId.isEmpty())
        size += getDirSize(getUserRootPath());
    return size;
}

void PPathManager::cleanCache()
{
    WYX_AUTO_TIMER();
    // One cleaning at a time; a call during a run is dropped, not queued.
    if (m_cleanWatcher.isRunning())
        return;
    QStringList targets{getAppCachePath()};
    // With an empty id getUserRootPath gives the whole data folder, and cleaning it would delete
    // the logs as well.
    if (!m_userId.isEmpty())
        targets << getUserRootPath();
    // The list is captured by value and removeDirectory is static, so the pool thread touches no
    // member of this object, and a later setUserId does not change what is deleted.
    m_cleanWatcher.setFuture(QtConcurrent::run([targets]() {
        LOG_INFO(QStringLiteral("objList=%1").arg(WYX::debugString(targets)));
        for (const QString &target : targets)
            removeDirectory(target);
        return 0;
    }));
}

bool PPathManager::removeDirectory(const QString &path)
{
    // An empty path would make QDir mean the current directory.
    if (path.isEmpty())
        return false;
    QDir dir(path);
    if (!dir.exists())
        return true;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::Drives | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // A link to a folder is removed as a link: the cleaning never leaves the tree.
        if (entry.isFile() || entry.isSymLink())
            dir.remove(entry.fileName());
        else
            removeDirectory(entry.absoluteFilePath());
    }
    const QString absolute = dir.absolutePath();
    QDir().rmpath(absolute);
    // rmpath also removes parents left empty, so the call for the last subfolder may already have
    // taken this folder away. Success is therefore judged by whether the folder still exists.
    // createPaths makes such folders again at the next use.
    const bool ok = !QFileInfo::exists(absolute);
    LOG_INFO(QStringLiteral("ok=%1,path=%2").arg(ok ? QStringLiteral("true") : QStringLiteral("false"), path));
    return ok;
}

quint64 PPathManager::getDirSize(const QString &path)
{
    QDir dir(path);
    if (!dir.exists())
        return 0;
    quint64 size = 0;
    const QFileInfoList files = dir.entryInfoList(QDir::Files);
    for (const QFileInfo &file : files)
        size += static_cast<quint64>(file.size());
    // Links to folders are skipped, so a link back to a parent folder does not send the recursion
    // in circles.
    const QStringList subs = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &sub : subs)
        size += getDirSize(path + QDir::separator() + sub);
    return size;
}
