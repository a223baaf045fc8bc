#pragma once

#include <QByteArray>

// The low-level interface is the only one that starts from, and tells, a running state.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>

namespace zedur_upload {

// The running MD5 state after a whole number of 64-byte blocks, as an upload's data requests
// carry it: the four words, little-endian, 16 bytes.
QByteArray md5StateOf(const MD5_CTX &ctx);

// A context that goes on from such a state after offset bytes; a fresh one for offset 0 or a
// state of another size.
MD5_CTX md5ContextFrom(qint64 offset, const QByteArray &state);

} // namespace zedur_upload
