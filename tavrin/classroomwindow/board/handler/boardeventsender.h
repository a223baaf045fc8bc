#pragma once

#include <QObject>

namespace MultiSdk {
class IZoneFrame;
}

namespace KX {

struct BaseCmd;

// How one board reaches the room: graph events for strokes, erasing and the pointer, the
// key-value store for every other object.
class BoardEventSender : public QObject
{
    Q_OBJECT
public:
    explicit BoardEventSender(QObject *parent = nullptr);
    ~BoardEventSender() override;

    // 0x64 in the top byte, the id's 16 bits (no sign extension) below.
    static quint32 objectKey(qint16 objectId) { return 0x64000000u | quint16(objectId); }

    void setBoardId(qint16 id) { m_boardId = id; }
    qint16 boardId() const { return m_boardId; }

    // Bytes 2 and 3 of the record always carry this board's id.
    void sendGraphEvent(unsigned char *record, int length, int flag);
    void kvSet(qint16 objectId, BaseCmd *cmd);
    void kvDelete(qint16 objectId);

private:
    qint16 m_boardId = 0;
    MultiSdk::IZoneFrame *m_zoneFrame = nullptr;
};

} // namespace KX
