#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QMultiMap>
#include <QObject>
#include <QPointer>
#include <QSet>

namespace KX {

class BoardView;

// The one registry of which view shows which board. Received graph events go to the view of
// their board, or wait until that board has a view that can draw them.
class BoardViewManager : public QObject
{
    Q_OBJECT
public:
    static BoardViewManager *getInstance();

    void registerView(BoardView *view);
    void unregisterView(BoardView *view);
    void clear();
    void setAction(int action);
    int action() const { return m_action; }
    BoardView *view(qint16 boardId) const;

    // One received record: a 34-byte drawing record, a 12-byte erase or a 14-byte pointer record.
    void onGraphData(const QByteArray &record);
    // The room's graph events at join time, by sender id.
    void synchronizeGraphEvent(const QMultiMap<int, QByteArray> &events);
    void deliverGraphEvents(BoardView *view, const QList<QByteArray> &records, const QSet<qint64> &erased);

    // A raw writing segment from the room made a drawing record with its sender as author.
    static QByteArray toDrawingRecord(const QByteArray &segment, int senderId);
    int pendingPenCount(qint16 boardId) const { return m_pendingPen.count(boardId); }
    int pendingEraseCount(qint16 boardId) const { return m_pendingErase.count(boardId); }
    // The records waiting for that board, the latest first.
    QList<QByteArray> pendingPens(qint16 boardId) const { return m_pendingPen.values(boardId); }
    QList<QByteArray> pendingErases(qint16 boardId) const { return m_pendingErase.values(boardId); }
    // Received records not applied yet: a burst is applied in slices between which input and
    // paints are served.
    int backlogCount() const { return m_backlog.size(); }
    void flushBacklog();

public slots:
    void processPendingGraphEvents();

private:
    BoardViewManager() = default;
    void onViewDestroyed(QObject *view);
    void applyGraphData(const QByteArray &record);
    bool sliceSpent() const;
    void startSlice();
    void drainBacklog();

    int m_action = 0;
    QHash<qint16, QPointer<BoardView>> m_views;
    QMultiHash<qint16, QByteArray> m_pendingPen;
    QMultiHash<qint16, QByteArray> m_pendingErase;
    // Views whose ready signal is connected here: once each.
    // Kept as objects: a destroyed view is no longer a BoardView when it is taken out.
    QSet<const QObject *> m_connected;
    QList<QByteArray> m_backlog;
    QElapsedTimer m_slice;
    int m_sliceRecords = 0;
    bool m_drainQueued = false;
};

} // namespace KX
