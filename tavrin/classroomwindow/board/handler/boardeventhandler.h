#pragma once

#include "boardeventsender.h"
#include "boardstandardobject.h"
#include "boardwritingdata.h"
#include "pundowbcmd.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QMap>
#include <QPointer>
#include <QSizeF>
#include <QUndoStack>

#include <functional>
#include <map>
#include <memory>

class QDataStream;

namespace KX {

class BoardMediaObject;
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
    void updateIdMap(qint64 objectId, qint64 newObjectId, PUndoWbCmd::ItemType type);

    // Object records from the room: 1 deletes the room key of every known object, 2 removes the
    // object of the id (or of the key carrying it), 3 applies the record.
    void dispatchSyncEvent(int operation, int objectId, const BaseCmd *cmd);
    void dispatchSyncEvent(int operation, int objectId, const std::shared_ptr<BaseCmd> &cmd)
    {
        dispatchSyncEvent(operation, objectId, cmd.get());
    }
    void handleTextSyncEvent(const BoardTextSyncEvent &event);
    void handlePictureSyncEvent(const BoardPictureSyncEvent &event);
    void handleShapeSyncEvent(const BoardShapeSyncEvent &event);
    void handleStickerSyncEvent(const BoardStickerSyncEvent &event);
    void handleAudioSyncEvent(const BoardAudioSyncEvent &event);
    void handleVideoSyncEvent(const BoardVideoSyncEvent &event);
    void handlePlayerSyncEvent(const BoardPlayerSyncEvent &event);
    // Takes the object off the board without an undo step or a room change.
    void removeObject(qint16 objectId);
    BoardStandardObject *object(qint16 objectId) const { return m_objects.value(objectId).data(); }
    QList<qint16> objectIds() const { return m_objects.keys(); }

    void recordUndo(const BoardTextSyncEvent &event);
    void recordUndo(const BoardPictureSyncEvent &event);
    void recordUndo(const BoardShapeSyncEvent &event);
    void recordUndo(const BoardStickerSyncEvent &event);
    void updateUndoState(const BoardSyncEvent &event, PUndoWbCmd::ItemType type);

    // Media records go out only while set: not while the room's full state is being applied.
    static void setSyncReady(bool ready) { s_syncReady = ready; }
    static bool isSyncReady() { return s_syncReady; }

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

private slots:
    void onElementAdded(KX::BoardStandardObject *element);
    void onElementRemoved(KX::BoardStandardObject *element);
    void requestZOrder();
    void sendTextSyncEvent();
    void sendPictureSyncEvent();
    void sendShapeSyncEvent();
    void sendStickerSyncEvent();
    void sendAudioSyncEvent(int key, QObject *object);
    void sendVideoSyncEvent(int key, QObject *object);
    void sendPlayerSyncEvent(int key, QObject *object);

private:
    template <typename Cmd, typename Event> void recordObjectUndo(const Event &event);
    // Page and page-local wire point of an object's position; and back.
    void fillPosition(const BoardStandardObject *object, BoardSyncEvent &event, qint32 *x, qint32 *y) const;
    void applyPosition(BoardStandardObject *object, int page, qint32 x, qint32 y) const;
    bool fillMediaEvent(int key, QObject *object, BoardMultimediaSyncEvent &event) const;
    void applyMediaEvent(BoardMediaObject *media, const BoardMultimediaSyncEvent &event,
                         const std::function<void()> &ownFields, const std::function<void()> &lateFields = {});
    template <typename T> T *registered(qint16 objectId) const;
    // One object record of a board file; false when it cannot be read whole.
    bool loadObject(QDataStream &in, qint32 kind, qint16 newId, qint32 local, bool sync,
                    std::multimap<qint32, BoardPictureSyncEvent> &pictures);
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
    // Names the board's synchronised objects; the scene owns them.
    QHash<qint16, QPointer<BoardStandardObject>> m_objects;
    static bool s_syncReady;
};

} // namespace KX
