/*
 * Keeps the missing chunks as sorted inclusive ranges and hands out their indexes one at a time.
 * getFreeIndex() marks an index as being fetched; the caller then reports remove() once it is
 * written or release() when it is not. The text form holds only the ranges, so a chunk that was
 * still being fetched counts as missing when the text is read back.
 */
#include "prangedata.h"

#include "wyxlog.h"

#include <QStringList>

// "0,3,7,9" gives the ranges 0 to 3 and 7 to 9. At the first bad pair reading stops with m_valid
// still false, though earlier pairs stay in the list, so isValid() must be asked before the ranges
// are used. An empty text splits into one empty part, an odd count, and is not valid either.
PRangeData::PRangeData(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (parts.size() % 2 != 0)
        return;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        bool okBegin = false;
        bool okEnd = false;
        // Stored as 32-bit numbers; widening keeps the sign, as older files were written.
        const quint64 begin = quint64(qint64(parts.at(i).toInt(&okBegin)));
        const quint64 end = quint64(qint64(parts.at(i + 1).toInt(&okEnd)));
        if (!okBegin || !okEnd || end < begin)
            return;
        // Keeps the list ascending without overlap, which remove() relies on. Touching ranges
        // pass: in "0,3,4,6" the 4 is above 3.
        if (!m_dataList.isEmpty() && begin <= m_dataList.last().second)
            return;
        m_dataList.append(Range(begin, end));
    }
    m_valid = true;
}

PRangeData::PRangeData(quint64 begin, quint64 end) : m_valid(end >= begin)
{
    m_dataList.append(Range(begin, end));
}

QString PRangeData::toString() const
{
    QStringList parts;
    for (const Range &range : m_dataList)
        parts << QString::number(range.first) << QString::number(range.second);
    return parts.join(QLatin1Char(','));
}

quint64 PRangeData::getFreeIndex(bool &ok)
{
    ok = false;
    // The valid flag also guards the loop below: it ends only on meeting range.second, which a
    // range with end below begin would not reach by counting up.
    if (!m_valid || m_dataList.isEmpty())
        return 0;
    for (const Range &range : qAsConst(m_dataList)) {
        for (quint64 index = range.first;; ++index) {
            if (!m_doingIndexList.contains(index)) {
                m_doingIndexList.append(index);
                ok = true;
                return index;
            }
            // Tested for equality after the visit, so a range ending at the highest quint64 does
            // not wrap around.
            if (index == range.second)
                break;
        }
    }
    return 0;
}

void PRangeData::remove(quint64 index)
{
    if (m_dataList.isEmpty())
        return;
    m_doingIndexList.removeAll(index);
    for (int i = 0; i < m_dataList.size(); ++i) {
        const Range range = m_dataList.at(i);
        // The ranges ascend, so once one starts above the index no later one can hold it.
        if (range.first > index)
            return;
        if (index <= range.second) {
            const QList<Range> pieces = split(range, index);
            m_dataList.removeAt(i);
            // The pieces take the old range's place in order, which keeps the list sorted:
            // removing 5 from 3 to 9 leaves 3 to 4 and 6 to 9.
            for (int p = 0; p < pieces.size(); ++p) {
                m_dataList.insert(i + p, pieces.at(p));
                LOG_DEBUG(QStringLiteral("m_dataList.count()=%1").arg(m_dataList.size()));
            }
            return;
        }
    }
}

void PRangeData::release(quint64 index) { m_doingIndexList.removeAll(index); }

QList<PRangeData::Range> PRangeData::split(const Range &range, quint64 index)
{
    const quint64 begin = range.first;
    const quint64 end = range.second;
    if (index < begin || index > end)
        return {range};
    // Must come before the edge cases: for the range 4 to 4 they would give 5 to 4.
    if (begin == end)
        return {};
    if (index == begin)
        return {Range(begin + 1, end)};
    if (index == end)
        return {Range(begin, end - 1)};
    return {Range(begin, index - 1), Range(index + 1, end)};
}
