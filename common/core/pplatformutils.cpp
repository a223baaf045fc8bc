/*
 * Finds the largest screen, loads pictures at a size limited by area, and turns type numbers and
 * the system description into text. loadImage takes its limit from getMaxScreenSize or from the
 * caller. startSystemTypeQuery runs getSystemTypeString on a pool thread and leaves the result in
 * the caller's watcher; getSysVersion gives only what setSysVersion stored. The lookup function
 * and the version text are shared between threads, the first as an atomic, the second behind a
 * mutex.
 */
#include "pplatformutils.h"

#include "imagebudget.h"
#include "osrelease.h"
#include "wyxlog.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeDatabase>
#include <QMutex>
#include <QMutexLocker>
#include <QScreen>
#include <QtConcurrent>

#include <atomic>
#include <cmath>

namespace {
std::atomic<PPlatformUtils::StringLookup> g_lookup{nullptr};
// Written on the GUI thread; request headers may be built on other threads.
QMutex g_sysVersionMutex;
QString g_sysVersion;

QString lookupText(const char *id)
{
    // Loaded once into a local, so the pointer tested is the pointer called even if another thread
    // replaces it in between.
    const PPlatformUtils::StringLookup lookup = g_lookup.load();
    return lookup ? lookup(QString::fromLatin1(id)) : QString();
}
} // namespace

void PPlatformUtils::setStringLookup(StringLookup lookup) { g_lookup = lookup; }

QSize PPlatformUtils::getMaxScreenSize(bool scaled)
{
    // This is a floor: with no screen, or only screens of at most 921600 pixels, 1280 by 720 is
    // returned.
    QSize result(1280, 720);
    qint64 best = 1280 * 720;
    const QList<QScreen *> screens = QGuiApplication::screens();
    LOG_DEBUG(QStringLiteral("loadImageFile:screens.count()=%1").arg(screens.count()));
    for (QScreen *screen : screens) {
        QSize size = screen->geometry().size();
        // scaled weighs the screens in device pixels; the size returned is the logical geometry
        // either way.
        if (scaled)
            size *= screen->devicePixelRatio();
        const qint64 area = qint64(size.width()) * size.height();
        LOG_DEBUG(QStringLiteral("loadImageFile:screen->geometry().size()=%1")
                      .arg(WYX::debugString(screen->geometry().size())));
        if (best < area) {
            best = area;
            result = screen->geometry().size();
        }
    }
    LOG_DEBUG(QStringLiteral("loadImageFile:size=%1").arg(WYX::debugString(result)));
    return result;
}

int PPlatformUtils::getMaxScreenArea(bool scaled)
{
    const QSize size = getMaxScreenSize(scaled);
    return size.width() * size.height();
}

QImage PPlatformUtils::loadImage(const QString &path, bool fitScreen, QSize maxSize)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    const QByteArray data = file.readAll();
    // The type comes from the content, not from the file name, so a picture with the wrong suffix
    // can still be read. Its format is moved to the front, and the others stay as a fallback.
    const QByteArray detected =
        QMimeDatabase().mimeTypeForData(data).preferredSuffix().toLocal8Bit();
    QList<QByteArray> formats = QImageReader::supportedImageFormats();
    if (!detected.isEmpty() && formats.contains(detected)) {
        formats.removeAll(detected);
        formats.prepend(detected);
    }
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    QImage image;
    for (const QByteArray &format : qAsConst(formats)) {
        // readAll and each earlier attempt move the file position.
        file.seek(0);
        QImageReader reader(&file, format);
        reader.setFormat(format);
        const QSize size = reader.size();
        if (!size.isValid())
            continue;
        const QSize limit = fitScreen ? getMaxScreenSize(false) : maxSize;
        const double imageArea = double(size.width()) * size.height();
        const double limitArea = double(limit.width()) * limit.height();
        QSizeF target = size;
        if (imageArea > limitArea) {
            // The root spreads the area ratio over both sides and so keeps the proportions: 4000
            // by 3000 under a limit of 1920 by 1080 gives a factor of about 0.4157 and a target of
            // 1663 by 1247.
            const double factor = std::sqrt(limitArea / imageArea);
            target = QSizeF(std::round(size.width() * factor), std::round(size.height() * factor));
        }
        // At a device pixel ratio of 2 that becomes 3326 by 2494, still below the original 12
        // million pixels, so it is passed on as the target; at 3 it would be 4989 by 3741, which
        // is more, and an invalid QSize is passed instead.
        const QSize scaledTarget(qRound(target.width() * dpr), qRound(target.height() * dpr));
        // Decoded within the pixel budget: a small file may declare a picture of gigabytes.
        file.seek(0);
        QString refusal;
        image = KX::readImageWithinBudget(&file, format,
                                          double(scaledTarget.width()) * scaledTarget.height() < imageArea ? scaledTarget
                                                                                                             : QSize(),
                                          &refusal);
        if (!image.isNull())
            break;
        // Over the budget in the format that reads it is over the budget in any.
        if (refusal.contains(QLatin1String(" over ")))
            break;
    }
    file.close();
    return image;
}

void PPlatformUtils::setSysVersion(const QString &version)
{
    QMutexLocker locker(&g_sysVersionMutex);
    LOG_INFO(QStringLiteral("test_cache:g_type_string=%1,version=%2").arg(g_sysVersion, version));
    if (g_sysVersion != version)
        g_sysVersion = version;
}

QString PPlatformUtils::getSysVersion()
{
    QMutexLocker locker(&g_sysVersionMutex);
    // Base64 keeps the text plain ASCII whatever the system is called; "Ubuntu" becomes
    // "VWJ1bnR1".
    return QString::fromLatin1(g_sysVersion.toUtf8().toBase64());
}

void PPlatformUtils::startSystemTypeQuery(QFutureWatcher<QString> *watcher)
{
    watcher->setFuture(QtConcurrent::run(&getSystemTypeString));
}

QString PPlatformUtils::systemTypeFromOsRelease(const QString &osReleaseText)
{
    QString name = OsRelease::prettyName(osReleaseText);
    name.remove(QLatin1Char(' '));
    return name.trimmed();
}

QString PPlatformUtils::getOsTypeString(int type)
{
    switch (type) {
    case 1: return QStringLiteral("Windows");
    case 2: return QStringLiteral("Mac");
    case 3: return QStringLiteral("iOS");
    case 4: return QStringLiteral("iOS-iPad");
    case 5: return QStringLiteral("Android");
    case 6: return QStringLiteral("Android-pad");
    case 7: return QStringLiteral("WEB");
    default: return QString();
    }
}

QString PPlatformUtils::getNetTypeString(int type)
{
    // The texts of 1, 5 and 6 come from the string table and are empty until setStringLookup has
    // been called.
    switch (type) {
    case 1: return lookupText("IDS_NO_NETWORK");
    case 2: return QStringLiteral("2G");
    case 3: return QStringLiteral("3G");
    case 4: return QStringLiteral("4G");
    case 5: return lookupText("IDS_WIRELESS_NETWORK");
    case 6: return lookupText("IDS_WIRE_NETWORK");
    case 7: return QStringLiteral("5G");
    default: return QString();
    }
}

QString PPlatformUtils::getClientTypeString(int type)
{
    // These numbers differ from those of getOsTypeString: Android is 30 here and 5 there.
    switch (type) {
    case 10: return QStringLiteral("PC");
    case 30: return QStringLiteral("Android");
    case 50: return QStringLiteral("iOS");
    case 70: return QStringLiteral("Mac");
    default: return QString();
    }
}

QString getSystemTypeString()
{
    const QString info = OsRelease::readText();
    LOG_INFO(QStringLiteral("info=%1").arg(info));
    const QString name = PPlatformUtils::systemTypeFromOsRelease(info);
    if (!name.isEmpty())
        LOG_INFO(QStringLiteral("name=%1").arg(name));
    return name;
}
