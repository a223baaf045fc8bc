#pragma once

#include <QImage>
#include <QMetaType>
#include <QSize>
#include <QString>

// One page request: a page of one file at one pixel size. The scale is the share of the size the
// page is rendered at after failures; it is not part of the identity.
class KXKey
{
public:
    KXKey() = default;
    KXKey(int page, const QSize &size, int pageCount, const QString &path, const QString &md5);

    int page = -1;
    QSize size = QSize(0, 0);
    int pageCount = 0;
    QString path;
    QString cacheDir;
    QString md5;
    int ms = 0;
    int scale = 100;

    bool isValid() const;
    QSize renderSize() const;
    QString fileName() const;
    QString pngPath() const;
    QString lockPath() const;
    QString toString() const;

    bool operator==(const KXKey &other) const;
    bool operator!=(const KXKey &other) const { return !(*this == other); }
    bool operator<(const KXKey &other) const;
};

Q_DECLARE_METATYPE(KXKey)

struct KXPdfCacheEntry
{
    KXKey key;
    QImage image;
};
