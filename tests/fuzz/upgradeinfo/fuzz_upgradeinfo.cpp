// The update check's reply is outside input: any bytes as the envelope's "data" give a record
// whose digest is lower-case and whose reading never fails.

#include "http_wyx/wyxhttpaccount.h"
#include "pversion.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstdlib>

namespace {
void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    const WYXHttp::RspUpgradeInfo info = WYXHttp::RspUpgradeInfo::fromJson(object);
    check(info.download_sha256 == info.download_sha256.toLower(), "digest lower-case");
    if (!object.contains(QStringLiteral("upgrade_type")))
        check(info.upgrade_type == 0, "missing type reads as 0");
    // Whatever the version text, it reads as a version and compares.
    const PVersion offered = PVersion::fromString(info.version);
    check(!(offered > offered), "a version is not newer than itself");
    return 0;
}
