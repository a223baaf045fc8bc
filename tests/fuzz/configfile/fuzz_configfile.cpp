// The "config" file beside the program is outside input: any bytes, read from a real file,
// give one of the two environments and never more than the bounded read.

#include "serverconfig.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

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
    static int argc = 1;
    static char name[] = "fuzz_configfile";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;

    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const int parsed = KX::ServerConfig::ParseEnv(bytes);
    check(parsed == KX::ServerConfig::RD || parsed == KX::ServerConfig::PD, "ParseEnv gives RD or PD");

    const QString path = dir.filePath(QStringLiteral("config"));
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "config written");
        file.write(bytes);
    }
    const KX::ServerConfig config(path);
    if (size <= 1024 * 1024)
        check(config.GetEnv() == parsed, "the file reads as its bytes parse");
    else
        check(config.GetEnv() == KX::ServerConfig::PD, "an oversized file is ignored");
    return 0;
}
