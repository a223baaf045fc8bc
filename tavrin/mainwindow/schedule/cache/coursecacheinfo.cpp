/*
 * Turns a download URL into a key fit for file names, the 32 hex digits of the MD5 of its UTF-8
 * bytes, and recognises zip packages by the URL.
 */
#include "coursecacheinfo.h"

#include <QCryptographicHash>

namespace KX {

CourseCacheInfo::CourseCacheInfo(const QString &name, const QString &url) { set(name, url); }

void CourseCacheInfo::set(const QString &name, const QString &url)
{
    this->name = name;
    this->url = url;
    if (!url.isEmpty())
        key = keyOf(url);
}

QString CourseCacheInfo::keyOf(const QString &url)
{
    return QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex());
}

bool isCourseCacheZip(const CourseCacheInfo &info) { return info.url.endsWith(QLatin1String(".zip")); }

} // namespace KX
