/*
 * Derives from one page request the pixels to render and the file names in the cache folder.
 * Rendering writes to lockPath and the finished file is renamed to pngPath, which keeps a
 * half-written PNG from being loaded. The scale shapes the names and the render size but stays out
 * of both comparisons.
 */
#include "kxkey.h"

#include <QDir>
#include <QFileInfo>

KXKey::KXKey(int page, const QSize &size, int pageCount, const QString &path, const QString &md5)
    : page(page), size(size), pageCount(pageCount), path(path), md5(md5)
{
    cacheDir = QFileInfo(path).absolutePath() + QDir::separator() + QStringLiteral("cache_") + md5;
    // Every request makes sure its folder exists; a failure shows later as a PNG that cannot be
    // written, which the retry ladder handles.
    QDir dir(cacheDir);
    if (!dir.exists())
        dir.mkpath(QStringLiteral("."));
}

bool KXKey::isValid() const
{
    // Retries cut the scale by 7/10 in whole numbers: 100, 70, 49, 34, then 23, which fails here
    // and ends them.
    return scale > 24 && page >= 0 && page < pageCount && size.width() > 0 && size.height() > 0;
}

QSize KXKey::renderSize() const
{
    return QSize(qRound(size.width() * scale / 100.0), qRound(size.height() * scale / 100.0));
}

QString KXKey::fileName() const
{
    // Page 12345 is cut to 2345 here, but the p part of the name keeps the full number.
    const QString padded = (QStringLiteral("0000") + QString::number(page)).right(4);
    return QStringLiteral("V1_%1_w_%2_h_%3_p%4_s%5")
        .arg(padded)
        .arg(size.width())
        .arg(size.height())
        .arg(page)
        .arg(scale);
}

QString KXKey::pngPath() const
{
    return cacheDir + QDir::separator() + fileName() + QStringLiteral(".png");
}

QString KXKey::lockPath() const
{
    return cacheDir + QDir::separator() + fileName() + QStringLiteral("_lock.png");
}

QString KXKey::toString() const
{
    return QStringLiteral("ms=%1,%2,md5=%4,%5").arg(QString::number(ms), fileName(), md5, path);
}

bool KXKey::operator==(const KXKey &other) const
{
    // The scale is left out, so a request retried at 70 still matches its entry made at 100.
    return page == other.page && size == other.size && md5 == other.md5 && path == other.path;
}

bool KXKey::operator<(const KXKey &other) const
{
    // Must use the same fields as operator==, since QMap finds keys through this order alone.
    if (page != other.page)
        return page < other.page;
    if (size.width() != other.size.width())
        return size.width() < other.size.width();
    if (size.height() != other.size.height())
        return size.height() < other.size.height();
    if (md5 != other.md5)
        return md5 < other.md5;
    return path < other.path;
}
