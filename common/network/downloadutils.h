#pragma once

#include <QByteArray>
#include <QString>

namespace KX {

// The MD5 of the UTF-8 bytes as 32 lower-case hexadecimal digits.
QString md5Hex(const QString &text);
// Inflates a gzip stream; bytes that are not gzip come back unchanged, a truncated stream
// gives an empty result.
QByteArray gzipInflate(const QByteArray &data);
// Percent-encodes what follows the scheme, host and port, keeping the separators of the URL.
QString encodeUrlPath(const QString &url);

} // namespace KX
