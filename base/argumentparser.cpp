/*
 * Collects command-line words into a map, where a key given twice keeps its last value. A word
 * without an equals sign counts only in the list form, and only when it is an argument of its own.
 */
#include "argumentparser.h"

#include <QDebug>

namespace {
// Sets map[key] = value when the word splits at "=" into exactly two pieces.
void addKeyValue(const QString &word, QMap<QString, QString> &map)
{
    // The word name= gives an empty value, while a=b=c splits into three pieces and is ignored.
    const QStringList pieces = word.split(QLatin1Char('='));
    if (pieces.size() == 2)
        map[pieces.at(0)] = pieces.at(1);
}
} // namespace

void CArgumentParser::ParseArguments(const QStringList &arguments, QMap<QString, QString> &map)
{
    qDebug() << "arguments: " << arguments;
    for (const QString &argument : arguments) {
        if (argument.contains(QLatin1String("&&"))) {
            const QStringList parts = argument.split(QStringLiteral("&&"));
            for (const QString &part : parts)
                addKeyValue(part, map);
        } else if (argument.contains(QLatin1Char('='))) {
            addKeyValue(argument, map);
        } else {
            // A bare switch is stored with a null value, so the map's contains() finds it.
            map[argument] = QString();
        }
    }
}

void CArgumentParser::ParseArguments(int argc, char **argv, QMap<QString, QString> &map)
{
    for (int i = 0; i < argc; ++i) {
        if (argv[i])
            addKeyValue(QString::fromLocal8Bit(argv[i]), map);
    }
}
