#pragma once

#include "psingleton.h"

#include <QChar>
#include <QHash>
#include <QString>
#include <QStringList>

// The pinyin readings of Chinese characters, loaded from a text table, so that names can be
// searched and sorted by their spelling. GUI thread only.
class PPinYinEngine : public PSingleton<PPinYinEngine>
{
public:
    // One table entry.
    struct Info
    {
        QString text;              // the character
        QString firstLetter;       // first letter of the first non-empty reading
        QStringList firstLetters;  // first letter of each non-empty reading, duplicates kept
        QString pinyin;            // the first reading
        QStringList pinyins;       // every reading, empty ones included
    };

    PPinYinEngine() = default;

    // Reads the table at path (normally ":/Locales/pinyin.txt") into the map; a later entry
    // for a character replaces an earlier one. False when the file cannot be opened.
    bool init(const QString &path);

    // One entry line "'char', 'marked readings', 'plain readings'" into info.
    void parseLine(const QString &line, Info &info, bool &ok);

    // The first reading of ch, or ch itself when the table has none.
    QString getPinYin(QChar ch);

    // The entry of ch, or an entry with every field empty.
    Info getInfo(const QString &ch);

    // The first reading of each UTF-16 unit of text (or the unit itself), concatenated.
    QString getFullPinYin(const QString &text);

private:
    QHash<QString, Info> m_keyMap;
};
