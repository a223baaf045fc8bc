#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The chunks of a download that are still missing, as ascending, non-overlapping inclusive
// ranges of chunk indexes, plus the indexes handed out for fetching and not yet written.
// Text form: "b1,e1,b2,e2,..." (empty for no range).
class PRangeData
{
public:
    using Range = QPair<quint64, quint64>;

    PRangeData() = default;
    explicit PRangeData(const QString &text);
    PRangeData(quint64 begin, quint64 end);

    QString toString() const;

    // The first missing index not handed out yet; it is handed out. ok is false when none.
    quint64 getFreeIndex(bool &ok);
    // The chunk is written: it leaves the missing ranges and the handed-out list.
    void remove(quint64 index);
    // The chunk was handed out but not written: it may be handed out again.
    void release(quint64 index);
    static QList<Range> split(const Range &range, quint64 index);

    bool isEmpty() const { return m_dataList.isEmpty(); }
    bool isValid() const { return m_valid; }
    const QList<Range> &ranges() const { return m_dataList; }
    const QList<quint64> &doingIndexes() const { return m_doingIndexList; }

private:
    bool m_valid = false;
    QList<Range> m_dataList;
    QList<quint64> m_doingIndexList;
};
