// Reads arbitrary bytes as a contest package: the first byte picks the record length of the
// meta (as a signed number), the rest is the package, read once as new and once as known.
#include "pkkvhandler.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_pkpackage";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    if (size == 0)
        return 0;
    KX::PKKVHandler handler;
    KX::PKMetaSyncCmd meta = handler.meta();
    meta.user_info_length = int(int8_t(data[0]));
    handler.setMeta(meta);
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    handler.handlePackage(0, bytes);
    handler.handlePackage(0, bytes.mid(bytes.size() / 2) + bytes.left(bytes.size() / 2));
    const int step = meta.user_info_length > 0 ? meta.user_info_length : 7;
    if (PKKVPackage::decode(bytes, meta.user_info_length).size() != bytes.size() / step)
        std::abort();
    // What was read writes back as whole records of seven bytes.
    const QByteArray written = handler.packages().value(0).encode();
    if (written.size() % 7 != 0 || written.size() > 896)
        std::abort();
    for (const PKUserInfo &u : handler.packages().value(0).users)
        handler.addPraise(u.uid);
    return 0;
}
