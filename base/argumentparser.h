#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Command-line options as key=value words; several may be joined into one argument with "&&".
class CArgumentParser
{
public:
    static void ParseArguments(const QStringList &arguments, QMap<QString, QString> &map);
    // Reduced form for a raw vector: key=value words only.
    static void ParseArguments(int argc, char **argv, QMap<QString, QString> &map);
};
