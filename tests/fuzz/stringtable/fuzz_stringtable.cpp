// The UI string table: lines of IDS_NAME "text", read from a resource or a file.
#include "fuzzsupport.h"
#include "klocale.h"

#include <QFile>
#include <QHash>

// Takes each input through both ways into the string table: line by line through the line check,
// then whole through the file loader. Neither may yield an entry with an empty id or text.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::quietLogs();
    fuzz::scratchDir(); // made before the first input, removed at exit
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content = fuzz::bytes(data, size);
    for (const QByteArray &raw : content.split('\n')) {
        QString id;
        QString text;
        if (KX::Locale::CheckLineValidity(QString::fromUtf8(raw), id, text)) {
            fuzz::check(!id.isEmpty() && !text.isEmpty(), "valid line with an empty id or text");
            fuzz::check(!id.contains(QLatin1Char('"')), "id holds a quote");
        }
    }

    // One path serves all inputs: truncating drops the previous table, and closing flushes the
    // bytes before the loader opens the file by name.
    const QString path = fuzz::scratchDir().filePath(QStringLiteral("table.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(content);
    file.close();
    QHash<QString, QString> table;
    KX::Locale::LoadLocaleFile(path, table);
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        fuzz::check(!it.key().isEmpty() && !it.value().isEmpty(), "empty entry in the table");
    return 0;
}
