/*
 * Turns Chinese characters into their pinyin through a hash map filled from a text table. init
 * reads the file line by line and hands the entry lines to parseLine, which fills an Info only
 * when the line gives a character and a reading; the getters then read the map. Until init has run
 * the map is empty, so getPinYin and getFullPinYin give the text back unchanged.
 */
#include "ppinyinengine.h"

#include "wyxlog.h"

#include <QFile>

namespace {

// "'x'" -> "x"; anything that is not quoted that way becomes empty.
QString unquote(const QString &text)
{
    if (text.size() >= 3 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')))
        return text.mid(1, text.size() - 2);
    return QString();
}

} // namespace

bool PPinYinEngine::init(const QString &path)
{
    WYX_AUTO_TIMER();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LOG_WARNING(QStringLiteral("init pinyin engine is error:fp=%1").arg(path));
        return false;
    }
    if (m_keyMap.isEmpty())
        m_keyMap.reserve(42000); // the size of the shipped table
    for (;;) {
        // A blank line still holds its line break, so an empty read means the end of the file or a
        // read error.
        const QByteArray raw = file.readLine();
        if (raw.isEmpty())
            break;
        const QString line = QString::fromUtf8(raw).simplified();
        if (line.startsWith(QLatin1Char('#')))
            continue;
        Info info;
        bool ok = false;
        parseLine(line, info, ok);
        if (ok)
            m_keyMap[info.text] = info;
    }
    file.close();
    LOG_INFO(QStringLiteral("init pinyin engine keys count:m_keyMap.size()=%1").arg(m_keyMap.size()));
    return true;
}

void PPinYinEngine::parseLine(const QString &line, Info &info, bool &ok)
{
    ok = false;
    // For "'重', 'zhòng,chóng', 'zhong,chong'" the split gives three columns, since the commas
    // between readings have no blank after them; pinyin becomes "zhong" and firstLetters "z" and
    // "c".
    const QStringList columns = line.split(QStringLiteral(", "), Qt::KeepEmptyParts);
    if (columns.size() != 3) {
        LOG_INFO(QStringLiteral("break on this line"));
        return;
    }
    const QString text = unquote(columns.at(0));
    if (text.isEmpty()) {
        LOG_INFO(QStringLiteral("break on this line"));
        return;
    }
    const QStringList readings = unquote(columns.at(2)).split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (readings.isEmpty()) {
        LOG_INFO(QStringLiteral("break on this line"));
        return;
    }
    QStringList firstLetters;
    for (const QString &reading : readings) {
        if (reading.isEmpty()) {
            LOG_WARNING(QStringLiteral("pinyin is empty:line=%1").arg(line));
            continue;
        }
        firstLetters.append(reading.left(1));
    }
    // Also reached when the third column is not quoted: splitting the empty text gives one empty
    // reading, which the loop skipped.
    if (firstLetters.isEmpty()) {
        LOG_INFO(QStringLiteral("break on this line"));
        return;
    }
    info.text = text;
    info.firstLetter = firstLetters.first();
    info.firstLetters = firstLetters;
    info.pinyin = readings.first();
    info.pinyins = readings;
    ok = true;
}

QString PPinYinEngine::getPinYin(QChar ch)
{
    const auto it = m_keyMap.constFind(QString(ch));
    return it == m_keyMap.constEnd() ? QString(ch) : it->pinyin;
}

PPinYinEngine::Info PPinYinEngine::getInfo(const QString &ch)
{
    return m_keyMap.value(ch);
}

QString PPinYinEngine::getFullPinYin(const QString &text)
{
    QString result;
    result.reserve(text.size() * 4);
    // Surrogate halves are looked up one by one, so an entry of two units is found only through
    // getInfo.
    for (const QChar ch : text)
        result += getPinYin(ch);
    return result;
}
