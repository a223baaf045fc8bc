#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QSize>
#include <QString>

// Static helpers that hide the platform: the largest screen, loading an image scaled to fit it,
// the operating-system text of the "kx-sysver" header and the texts of type numbers.
class PPlatformUtils
{
public:
    // Looks up a string-table text; installed by the program's start-up (this room cannot
    // reach the string table). Without one, the string-table texts are empty.
    using StringLookup = QString (*)(const QString &id);
    static void setStringLookup(StringLookup lookup);

    static QSize getMaxScreenSize(bool scaled);
    static int getMaxScreenArea(bool scaled);
    static QImage loadImage(const QString &path, bool fitScreen, QSize maxSize);

    static void setSysVersion(const QString &version);
    // Base64 of the UTF-8 bytes of the stored text.
    static QString getSysVersion();
    static void startSystemTypeQuery(QFutureWatcher<QString> *watcher);
    // The short system text made from an os-release description: blanks removed, trimmed.
    static QString systemTypeFromOsRelease(const QString &osReleaseText);

    static QString getOsTypeString(int type);
    static QString getNetTypeString(int type);
    static QString getClientTypeString(int type);
};

// The operating-system text of this machine; runs on a pool thread at start-up.
QString getSystemTypeString();
