/*
 * Fills a table of id and text pairs from a UTF-8 file and answers lookups from it. Load passes
 * the instance's table to LoadLocaleFile, which has CheckLineValidity split each line and keeps
 * the pairs it accepts. An unknown id is logged and gives an empty string.
 */
#include "klocale.h"

#include "wyxlog.h"

#include <QDebug>
#include <QFile>
#include <QSet>

namespace KX {

Locale &Locale::GetInstance()
{
    static Locale instance;
    return instance;
}

void Locale::Load(const QString &path)
{
    if (path.isEmpty())
        return;
    LoadLocaleFile(path, m_table);
}

void Locale::LoadLocaleFile(const QString &path, QHash<QString, QString> &table)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;

    QSet<QString> seenTexts;
    while (true) {
        const QByteArray raw = file.readLine();
        // A blank line still holds its line break, so an empty read means the end of the file or a
        // read error.
        if (raw.isEmpty())
            break;
        QString id;
        QString text;
        if (!CheckLineValidity(QString::fromUtf8(raw), id, text))
            continue;
        // The first text for an id wins; a repeated text is merely reported below and its entry
        // stays.
        if (table.contains(id))
            qWarning().noquote() << QStringLiteral("repeated key: ") + id;
        else
            table.insert(id, text);
        if (seenTexts.contains(text))
            qWarning().noquote() << QStringLiteral("repeated value: ") + id;
        else
            seenTexts.insert(text);
    }
    file.close();
}

bool Locale::CheckLineValidity(const QString &line, QString &id, QString &text)
{
    const QString trimmed = line.trimmed();
    auto invalid = [&trimmed]() {
        LOG_INFO(QStringLiteral("CheckLineValidity"));
        if (!trimmed.isEmpty())
            qWarning().noquote() << QStringLiteral("invalid line: ") + trimmed;
        return false;
    };

    const int quote = trimmed.indexOf(QLatin1Char('"'));
    if (quote < 0)
        return invalid();
    // The first quote ends the key and the last one ends the text: IDS_A "say "hi"" gives IDS_A
    // and say "hi". The outputs are set on success alone.
    const QString key = trimmed.left(quote).simplified();
    if (key.isEmpty())
        return invalid();
    const QString rest = trimmed.mid(quote + 1);
    if (!rest.endsWith(QLatin1Char('"')))
        return invalid();
    const QString value = rest.chopped(1);
    if (value.isEmpty())
        return invalid();

    id = key;
    text = value;
    return true;
}

QString Locale::GetStringFromID(const QString &id) const
{
    const auto it = m_table.constFind(id);
    if (it != m_table.constEnd())
        return it.value();
    qCritical().noquote() << QStringLiteral("Locale: Get string failed, ") + id;
    return QString();
}

} // namespace KX
