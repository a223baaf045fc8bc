#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUndoCommand>

#include "synctypeconvert.h"

class QDataStream;

// One undo step of a board: it does not change the board itself but calls back into the board's
// event handler, which changes the board and tells the room. The live commands are also the
// board document that a board file keeps.
class PUndoWbCmd : public QObject, public QUndoCommand
{
    Q_OBJECT
public:
    enum ItemType { Stroke = 0, Object = 1 };

    struct ItemId
    {
        qint64 unitId = 0;
        qint64 userId = 0;
        qint64 uniqueId = 0;
        ItemType type = Stroke;
        bool isAdd = true;

        ItemId() = default;
        ItemId(qint64 unit, qint64 user, ItemType itemType, bool add);
        ItemId(qint64 unique, ItemType itemType, bool add);
        bool operator==(const ItemId &other) const;
        bool operator<(const ItemId &other) const;
        QString toString() const;
    };

    // What the commands call back into: the board's event handler.
    class CallbackObj
    {
    public:
        virtual ~CallbackObj() = default;
        virtual void doDeleteObj(const KX::BoardSyncEvent *event, const QByteArray *eraseEvent) = 0;
        // May replace the unit id; the command then follows the new one.
        virtual void doAddObj(const KX::BoardSyncEvent *event, const QList<QByteArray> &segments, const ItemId &id,
                              qint64 &unitId) = 0;
    };

    PUndoWbCmd(const ItemId &id, CallbackObj *callback, QUndoCommand *parent = nullptr);

    virtual PUndoWbCmd *clone(bool isAdd) const = 0;
    virtual void writeRecord(QDataStream &stream) const = 0;
    virtual int getMaxY() const = 0;
    virtual QString toString() const;
    virtual void update(const KX::BoardSyncEvent *event);
    virtual const KX::BoardSyncEvent *syncEvent() const = 0;
    virtual QList<QByteArray> graphEvents() const { return {}; }
    virtual const QByteArray *getDelGraphEvent() { return nullptr; }

    const ItemId &getItemId() const { return m_itemId; }
    void setItemId(const ItemId &id);
    void setIsAdd(bool add) { m_itemId.isAdd = add; }
    void setStarted() { m_isStarted = true; }
    bool isStarted() const { return m_isStarted; }
    void setPaired(bool paired) { m_paired = paired; }
    bool isPaired() const { return m_paired; }
    CallbackObj *callback() const { return m_callback; }

    void redo() override;
    void undo() override;

protected:
    void doCallback(bool isAdd);

    ItemId m_itemId;
    CallbackObj *m_callback;
    bool m_isStarted = false;
    bool m_paired = false;
};

// A finished free-hand stroke: its 30-byte segments as they were sent.
class PUndoWbPenCmd : public PUndoWbCmd
{
    Q_OBJECT
public:
    PUndoWbPenCmd(bool paired, quint64 unitId, quint64 userId, const QList<QByteArray> &segments,
                  CallbackObj *callback, QUndoCommand *parent = nullptr);

    PUndoWbCmd *clone(bool isAdd) const override;
    void writeRecord(QDataStream &stream) const override;
    int getMaxY() const override;
    const KX::BoardSyncEvent *syncEvent() const override { return nullptr; }
    QList<QByteArray> graphEvents() const override { return m_segments; }
    // The erase record of the stroke under its current unique id.
    const QByteArray *getDelGraphEvent() override;

private:
    QList<QByteArray> m_segments;
    QByteArray m_eraseEvent;
};

// The common part of the object commands: a copy of the object's latest record.
template <typename Event> class PUndoWbEventCmd : public PUndoWbCmd
{
public:
    PUndoWbEventCmd(const Event &event, CallbackObj *callback, QUndoCommand *parent = nullptr)
        : PUndoWbCmd(ItemId(qint64(event.object_id), Object, true), callback, parent), m_event(event)
    {
    }

    const KX::BoardSyncEvent *syncEvent() const override { return &m_event; }
    const Event &event() const { return m_event; }
    void update(const KX::BoardSyncEvent *event) override
    {
        if (const auto *newer = dynamic_cast<const Event *>(event)) {
            if (newer != &m_event)
                m_event = *newer;
        }
    }

protected:
    // The object header of a board-file record.
    void writeHeader(QDataStream &stream, qint32 kind) const;

    Event m_event;
};

class PUndoWbTextCmd : public PUndoWbEventCmd<KX::BoardTextSyncEvent>
{
    Q_OBJECT
public:
    using PUndoWbEventCmd::PUndoWbEventCmd;
    PUndoWbCmd *clone(bool isAdd) const override;
    void writeRecord(QDataStream &stream) const override;
    int getMaxY() const override;
};

class PUndoWbShapeCmd : public PUndoWbEventCmd<KX::BoardShapeSyncEvent>
{
    Q_OBJECT
public:
    using PUndoWbEventCmd::PUndoWbEventCmd;
    PUndoWbCmd *clone(bool isAdd) const override;
    void writeRecord(QDataStream &stream) const override;
    int getMaxY() const override;
};

class PUndoWbStickerCmd : public PUndoWbEventCmd<KX::BoardStickerSyncEvent>
{
    Q_OBJECT
public:
    using PUndoWbEventCmd::PUndoWbEventCmd;
    PUndoWbCmd *clone(bool isAdd) const override;
    void writeRecord(QDataStream &stream) const override;
    int getMaxY() const override;
};

class PUndoWbPictureCmd : public PUndoWbEventCmd<KX::BoardPictureSyncEvent>
{
    Q_OBJECT
public:
    using PUndoWbEventCmd::PUndoWbEventCmd;
    PUndoWbCmd *clone(bool isAdd) const override;
    void writeRecord(QDataStream &stream) const override;
    int getMaxY() const override;
};
