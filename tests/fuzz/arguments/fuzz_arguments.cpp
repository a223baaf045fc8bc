// The command line: key=value words, several joined into one argument with "&&".
#include "argumentparser.h"
#include "fuzzsupport.h"

#include <QMap>
#include <QStringList>

#include <vector>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // NUL bytes split the input into arguments, as the kernel hands them to main.
    const QByteArray content = fuzz::bytes(data, size);
    const QList<QByteArray> words = content.split('\0');
    QStringList arguments;
    for (const QByteArray &word : words)
        arguments << QString::fromLocal8Bit(word);
    QMap<QString, QString> map;
    CArgumentParser::ParseArguments(arguments, map);
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        fuzz::check(!it.key().contains(QLatin1Char('=')), "key holds '='");

    std::vector<QByteArray> owned(words.cbegin(), words.cend());
    std::vector<char *> argv;
    for (QByteArray &word : owned)
        argv.push_back(word.data());
    QMap<QString, QString> raw;
    CArgumentParser::ParseArguments(int(argv.size()), argv.data(), raw);
    for (auto it = raw.cbegin(); it != raw.cend(); ++it)
        fuzz::check(!it.key().contains(QLatin1Char('=')) && !it.value().contains(QLatin1Char('=')),
                    "raw word split badly");
    return 0;
}
