#pragma once

#include <QString>

namespace KX {

// The name of one course cache entry: the download URL, the MD5 of that URL and the file name
// the caller chose.
class CourseCacheInfo
{
public:
    CourseCacheInfo() = default;
    CourseCacheInfo(const QString &name, const QString &url);

    // An empty url keeps the key of the url before it.
    void set(const QString &name, const QString &url);
    bool isValid() const { return !url.isEmpty() && !name.isEmpty(); }

    static QString keyOf(const QString &url);

    QString url;
    QString key;
    QString name;
};

// A zipped package by its URL's ending; the comparison is case-sensitive.
bool isCourseCacheZip(const CourseCacheInfo &info);

} // namespace KX
