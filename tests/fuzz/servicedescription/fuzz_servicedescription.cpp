// The description file of a local service, as named by TAVRIN_SERVICE_FILE.
#include "servicedescription.h"

#include <QByteArray>
#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), int(size));
    const KX::ServiceDescription d =
        KX::ServiceDescription::parse(content, QDir::temp().filePath(QStringLiteral("fuzz-service.json")));
    // A description is either refused with a reason or complete.
    if (d.isValid() && (d.api.isEmpty() || d.push.isEmpty() || d.authorities.isEmpty()))
        __builtin_trap();
    return 0;
}
