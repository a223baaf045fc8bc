/*
 * Finds the os-release text and reduces it to one display name. prettyName works on whatever text
 * it is given, independent of readText, and an empty text simply leads to an empty name.
 */
#include "osrelease.h"

#include <QFile>
#include <QMap>
#include <QStringList>

QString OsRelease::readText()
{
    for (const char *path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly))
            return QString::fromUtf8(file.readAll());
    }
    return QString();
}

namespace {
QString unquote(QString value)
{
    value = value.trimmed();
    // The length test keeps a lone quote character from matching itself as both ends.
    if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\'')))
        && value.endsWith(value.at(0))) {
        value = value.mid(1, value.size() - 2);
    }
    value.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    value.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    return value;
}
} // namespace

QString OsRelease::prettyName(const QString &osReleaseText)
{
    QMap<QString, QString> values;
    const QStringList lines = osReleaseText.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        // The first equals sign splits the line, so a value may contain more of them; a key given
        // twice keeps its last value.
        values.insert(line.left(eq), unquote(line.mid(eq + 1)));
    }
    const QString pretty = values.value(QStringLiteral("PRETTY_NAME"));
    if (!pretty.isEmpty())
        return pretty;
    // Without VERSION_ID the join leaves a trailing space, which trimmed removes.
    return QStringList{values.value(QStringLiteral("NAME")), values.value(QStringLiteral("VERSION_ID"))}
        .join(QLatin1Char(' '))
        .trimmed();
}
