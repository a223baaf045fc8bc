/*
 * Maps avatar URLs to cache file names, and cached paths back to the short name kept in settings.
 * Both functions work on text alone and touch neither disk nor shared state.
 */
#include "avatarcachename.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace KX {

QString avatarCacheName(const QString &url)
{
    // Splitting happens while the path is still encoded: ".../b%2Fc.png" gives "b%2Fc.png", which
    // decodes to "b/c.png", fails the plain test and becomes the hash plus ".png".
    const QString encodedPath = QUrl(url).path(QUrl::FullyEncoded);
    const QString last = encodedPath.mid(encodedPath.lastIndexOf(QLatin1Char('/')) + 1);
    const QString name = QUrl::fromPercentEncoding(last.toUtf8());
    const bool plain = !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
                       && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
                       && !name.contains(QChar(0));
    if (plain)
        return name;
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex());
    // Only a short plain suffix is kept; anything else could smuggle separators back in.
    const QString suffix = QFileInfo(name).suffix();
    static const QRegularExpression plainSuffix(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    return plainSuffix.match(suffix).hasMatch() ? hash + QLatin1Char('.') + suffix : hash;
}

QString avatarSettingName(const QString &path)
{
    const QString marker = QStringLiteral("avatar_");
    const int start = path.indexOf(marker);
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (start >= 0 && dot >= 0) {
        const int from = start + marker.size();
        // "avatar_12.png" gives from 7 and dot 9, hence "12"; "avatar_.png" has an empty key and
        // returns an empty string.
        return dot > from ? path.mid(from, dot - from) : QString();
    }
    return QFileInfo(path).baseName();
}

} // namespace KX
