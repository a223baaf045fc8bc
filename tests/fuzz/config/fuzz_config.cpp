// The "config" file beside the program: key=value lines, "//" comments, ENV chooses the service.
#include "fuzzsupport.h"
#include "serverconfig.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content = fuzz::bytes(data, size);
    const int env = KX::ServerConfig::ParseEnv(content);
    fuzz::check(env == KX::ServerConfig::RD || env == KX::ServerConfig::PD, "environment out of range");
    // Only an ENV entry can choose the development service.
    if (!content.contains("ENV"))
        fuzz::check(env == KX::ServerConfig::PD, "RD without an ENV entry");
    return 0;
}
