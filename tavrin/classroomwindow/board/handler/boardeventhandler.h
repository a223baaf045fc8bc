#pragma once

#include "boardeventsender.h"
#include "boardwritingdata.h"
#include "pundowbcmd.h"

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QMap>
#include <QPointer>
#include <QSizeF>
#include <QUndoStack>

namespace KX {

class BoardScene;
class BoardView;

// A page-local point on the room's grid; (-1, -1) and (-2, -2) pass unscaled as markers.
QPoint toWirePoint(const QPointF &point);
// Both sides on the grid, 16 bits each.
void toWireSize(const QSizeF &size, quint16 *width, quint16 *height);

// The board's room side: the scene's strokes, erases and pointer go out as graph events, and
// the received ones are drawn. Object records and the undo document build on this.
class BoardEventHandler : public BoardEventSender, public PUndoWbCmd::CallbackObj
{
    Q_OBJECT
public:
    BoardEventHandler(BoardScene *scene, BoardView *view);

    // One received record: a pointer event, a drawing record (segment and author) or an erase.
    void handleGraphEvent(const QByteArray &record);
    // The drawing records of one stroke.
    void applyGraphEvents(const QList<QByteArray> &records, bool showIndicator);
    void handlePointerEvent(const QByteArray &record);

    // The segments of the local stroke being written, as sent.
    QList<QByteArray> currentStroke() const { return m_strokeSegments; }

    // The board document: the local user's strokes as undo commands.
    void addUndoWbCmd(PUndoWbCmd *cmd, bool asDelete, bool isGroup);
    QUndoStack *undoStack() { return &m_undoStack; }
    PUndoWbCmd *command(const PUndoWbCmd::ItemId &id) const { return m_commands.value(id).data(); }
    void doDeleteObj(const BoardSyncEvent *event, const QByteArray *eraseEvent) override;
    void doAddObj(const BoardSyncEvent *event, const QList<QByteArray> &segments, const PUndoWbCmd::ItemId &id,
                  qint64 &unitId) override;
    void updateIdMap(qint64 unitId, qint64 userId, qint64 newUnitId, PUndoWbCmd::ItemType type);

    // The board file: the largest lowest point of the saved items, or -2 when it cannot be written.
    int doSaveDataToFile(const QString &path);
    // The largest lowest point after loading; -1 for a file that cannot be read or is not a board
    // file, which leaves the board as it was.
    int doLoadDataFromFile(const QString &path, bool sync);

public slots:
    void onWritingWrited(KX::BoardWritingData data);
    void onUndoRequested(bool on);

signals:
    void sigCanUndoChanged(bool canUndo);
    void sigCanRedoChanged(bool canRedo);

private:
    void initPointerEvents();
    void initWritingEvents();
    void sendPointer(int page, const QPoint &position);
    void sendErase(qint64 uniqueId);

    BoardScene *m_scene;
    BoardView *m_view;
    void onWriteFinished(qint64 uniqueId, bool isGroup);
    // Takes the board's own items off through their commands, then empties the document.
    void clearDocument();
    void onWritingErased(qint64 uniqueId, bool isGroup);

    PUndoWbCmd::ItemId m_strokeId;
    QList<QByteArray> m_strokeSegments;
    QUndoStack m_undoStack;
    QMap<PUndoWbCmd::ItemId, QPointer<PUndoWbCmd>> m_commands;
};

} // namespace KX
