/*
 * Turns a running MD5 context into 16 portable bytes and back, so that hashing can go on where it
 * stopped.
 */
#include "md5state.h"

namespace zedur_upload {

QByteArray md5StateOf(const MD5_CTX &ctx)
{
    QByteArray out(16, Qt::Uninitialized);
    const MD5_LONG words[4] = {ctx.A, ctx.B, ctx.C, ctx.D};
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b)
            out[w * 4 + b] = char((words[w] >> (8 * b)) & 0xff);
    return out;
}

MD5_CTX md5ContextFrom(qint64 offset, const QByteArray &state)
{
    MD5_CTX ctx;
    MD5_Init(&ctx);
    if (offset == 0 || state.size() != 16)
        return ctx;
    MD5_LONG *words[4] = {&ctx.A, &ctx.B, &ctx.C, &ctx.D};
    for (int w = 0; w < 4; ++w) {
        MD5_LONG v = 0;
        for (int b = 3; b >= 0; --b)
            v = (v << 8) | quint8(state.at(w * 4 + b));
        *words[w] = v;
    }
    // MD5 counts its input in bits over two 32-bit words: 512 MiB is 2^32 bits, so Nl is 0 and Nh
    // is 1. The count of buffered bytes stays 0 from MD5_Init, hence offset must be a multiple of
    // 64.
    const quint64 bits = quint64(offset) * 8;
    ctx.Nl = static_cast<MD5_LONG>(bits & 0xffffffffu);
    ctx.Nh = static_cast<MD5_LONG>(bits >> 32);
    return ctx;
}

} // namespace zedur_upload
