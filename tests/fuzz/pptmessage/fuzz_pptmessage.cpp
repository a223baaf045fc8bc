// Reads arbitrary bytes as a message from a deck page. A message that is taken has a type from 1
// to 14, and an element id it carries turns into a script where it stays one string literal.
#include "pptpageprotocol.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const auto m = KX::ReadPPTPageMessage(text);
    if (!m)
        return 0;
    if (m->type < 1 || m->type > 14)
        std::abort();
    const QString literal = KX::PPTScript::QuotedLiteral(m->id);
    const QJsonDocument doc = QJsonDocument::fromJson(QStringLiteral("{\"v\":%1}").arg(literal).toUtf8());
    if (doc.object().value(QLatin1String("v")).toString() != m->id)
        std::abort();
    for (const QChar c : literal) {
        if (c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0x2029)
            std::abort();
    }
    return 0;
}
