// The room object's statistics text, as the classroom window reads it for the title bar.
#include "fuzzsupport.h"
#include "networkstateinfo.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = fuzz::bytes(data, size);
    KX::NetworkStateInfo info;
    const bool read = KX::ParseNetworkStateInfo(text, &info);
    fuzz::check(read == QJsonDocument::fromJson(text).isObject(), "read what is no object");
    if (!read)
        fuzz::check(info.loss == 0 && info.rtt == 0, "values from a text that was ignored");
    return 0;
}
