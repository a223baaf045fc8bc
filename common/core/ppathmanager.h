#pragma once

#include "psingleton.h"

#include <QFutureWatcher>
#include <QObject>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <functional>

// Where the program keeps its files: the per-user application data folder with "log" and
// "cache", and below it a root per signed-in account with its own "cache" and "replays".
// Getters create the folders they name when they are missing; callers never create them.
class PPathManager : public QObject, public PSingleton<PPathManager>
{
    Q_OBJECT
public:
    static constexpr double kEnoughSpaceMiB = 2048.0;

    explicit PPathManager(QObject *parent = nullptr);

    QString getAppDataLocation() const;
    QString getAppDirPath() const;
    QString standardLocation(QStandardPaths::StandardLocation type) const;
    QString getLogPath();
    QString getAppCachePath();
    QString getUserRootPath();
    QString getCachePath();

    QString joinPathName(const QString &path, const QString &name) const;
    QString joinPathNames(const QString &path, const QStringList &names) const;
    QString createPaths(const QString &root, const QStringList &dirNames);
    QString createPath(const QString &root, const QString &dirName);
    static bool makePath(const QString &path);

    QString joinAppDataPath(const QString &name);
    QString joinAppDataSubPath(const QString &sub, const QString &name);
    QString joinAppDirPath(const QString &name);
    QString joinAppCachePath(const QString &name);
    QString joinAppCacheSubPath(const QString &sub, const QString &name);
    QString joinUserRootPath(const QString &name);
    QString joinUserRootSubPath(const QString &sub, const QString &name);
    QString joinCachePath(const QString &name);
    QString joinCacheSubPath(const QString &sub, const QString &name);
    QString joinReplaysPath(const QString &name);

    // The account names the per-user root, which cleanCache deletes whole: a name that could
    // point outside that root or onto a shared folder ("/", "\", ".", "..", "log", "cache")
    // is refused and the per-user root falls back to the application data folder.
    void setUserId(const QString &id);
    QString userId() const { return m_userId; }
    static bool isSafeUserFolderName(const QString &id);

    quint64 getAvailableSize();
    bool isLeftEnoughSpace();
    // What measures the free bytes of the volume a folder is on; tests set a figure of their
    // own, so that what they check does not hang on the machine's disk. Empty: the volume's.
    using SpaceProbe = std::function<qint64(const QString &folder)>;
    void setSpaceProbe(SpaceProbe probe) { m_spaceProbe = std::move(probe); }
    static bool isEnoughSpace(quint64 freeBytes);
    quint64 getCacheSize();
    void cleanCache();
    static bool removeDirectory(const QString &path);
    static quint64 getDirSize(const QString &path);

signals:
    void sigClearCacheStarted();
    void sigClearCacheFinished();

private:
    QString joinSubPath(const QString &root, const QString &sub, const QString &name);

    QString m_userId;
    QFutureWatcher<int> m_cleanWatcher;
    SpaceProbe m_spaceProbe;
};
