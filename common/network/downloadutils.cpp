/*
 * Turns text into an MD5 digest, inflates gzip data in memory and percent-encodes URLs, keeping no
 * state between calls. gzipInflate() builds on gunzip() and uses its zlib result to choose between
 * handing the input back and returning an empty array.
 */
#include "downloadutils.h"

#include "wyxlog.h"

#include <QCryptographicHash>
#include <QUrl>

#include <zlib.h>

namespace KX {

QString md5Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

bool gunzip(const QByteArray &data, QByteArray *out, int *zlibResult)
{
    z_stream stream{};
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    // 31 is 15 + 16: the largest window, 32 KiB, plus 16 to accept only a gzip wrapper.
    int ret = inflateInit2(&stream, 31);
    if (ret != Z_OK) {
        if (zlibResult)
            *zlibResult = ret;
        return false;
    }
    QByteArray result;
    char buffer[4096];
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof(buffer);
        ret = inflate(&stream, Z_FINISH);
        const int produced = int(sizeof(buffer) - stream.avail_out);
        result.append(buffer, produced);
        // A full buffer also ends in Z_BUF_ERROR and just needs another round: 10000 inflated
        // bytes come out as 4096, 4096 and 1808.
        if (ret != Z_OK && ret != Z_BUF_ERROR)
            break;
        // A truncated stream: no input left and nothing more comes out.
        if (ret == Z_BUF_ERROR && produced == 0)
            break;
    }
    inflateEnd(&stream);
    if (zlibResult)
        *zlibResult = ret;
    // The caller's array is written only after the stream's end was reached; on failure it stays
    // as it was.
    if (ret != Z_STREAM_END)
        return false;
    *out = result;
    return true;
}

QByteArray gzipInflate(const QByteArray &data)
{
    QByteArray result;
    int ret = Z_OK;
    if (gunzip(data, &result, &ret))
        return result;
    // Plain bytes fail at the gzip header, and a stream damaged further on gives the same code, so
    // both return the input.
    if (ret == Z_DATA_ERROR)
        return data;
    LOG_WARNING(QStringLiteral("gzip inflate failed:ret=%1,size=%2").arg(ret).arg(data.size()));
    return QByteArray();
}

QString encodeUrlPath(const QString &url)
{
    if (url.isEmpty())
        return url;
    const QUrl parsed(url, QUrl::TolerantMode);
    const QString host = parsed.host(QUrl::FullyDecoded);
    const int schemeEnd = url.indexOf(QStringLiteral("://"));
    // Text without a scheme, "://" or host is encoded as a bare path: "a b/c" becomes "a%20b/c".
    if (parsed.scheme().isEmpty() || host.isEmpty() || schemeEnd < 0)
        return QString::fromLatin1(QUrl::toPercentEncoding(url, "/"));

    // The authority ends at the first "/", "?" or "#" after the scheme.
    int restStart = url.size();
    for (int i = schemeEnd + 3; i < url.size(); ++i) {
        const QChar c = url.at(i);
        if (c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#')) {
            restStart = i;
            break;
        }
    }
    QString kept = parsed.scheme() + QStringLiteral("://") + host;
    if (parsed.port() >= 0)
        kept += QLatin1Char(':') + QString::number(parsed.port());

    const QString rest = url.mid(restStart);
    // The fragment is cut off first, because a "?" behind the "#" belongs to it and starts no
    // query.
    const int hashAt = rest.indexOf(QLatin1Char('#'));
    const QString beforeFragment = hashAt < 0 ? rest : rest.left(hashAt);
    const int queryAt = beforeFragment.indexOf(QLatin1Char('?'));
    const QString path = queryAt < 0 ? beforeFragment : beforeFragment.left(queryAt);

    // Each part keeps its own separators: "/a b?x=1 2#t" becomes "/a%20b?x=1%202#t". A "%" is
    // encoded as well, so the input must not be encoded yet.
    QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
    if (queryAt >= 0)
        encoded += QLatin1Char('?') + QString::fromLatin1(QUrl::toPercentEncoding(beforeFragment.mid(queryAt + 1), "/=&"));
    if (hashAt >= 0)
        encoded += QLatin1Char('#') + QString::fromLatin1(QUrl::toPercentEncoding(rest.mid(hashAt + 1), "/"));
    return kept + encoded;
}

} // namespace KX
