#pragma once

#include <QByteArray>
#include <QString>

namespace KX {

// The MD5 of the UTF-8 bytes as 32 lower-case hexadecimal digits.
QString md5Hex(const QString &text);
// Inflates a gzip stream; bytes that are not gzip come back unchanged, a truncated stream
// gives an empty result.
QByteArray gzipInflate(const QByteArray &data);
// Inflates one whole gzip stream into out; false, with zlib's result, when the bytes are not one.
bool gunzip(const QByteArray &data, QByteArray *out, int *zlibResult = nullptr);
// Percent-encodes what follows the scheme, host and port, keeping the separators of the URL.
QString encodeUrlPath(const QString &url);

} // namespace KX
