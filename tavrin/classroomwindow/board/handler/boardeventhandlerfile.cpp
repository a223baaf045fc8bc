// Saving and loading board files: the header, then one record per add command in force.
#include "boardeventhandler.h"

#include "boardglobaldata.h"
#include "boardscene.h"
#include "boardview.h"
#include "wyxlog.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QSaveFile>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <QtEndian>

#include <map>

namespace KX {

namespace {
// Written first in the file, with its digest right behind it. The loader hashes the version it has
// read rather than this constant, so the two values in a file must come from the same number.
constexpr qint32 kDataVersion = 1;
// The fields of a segment add up to this: 12 bytes up to and including the unit, 16 for the four
// coordinates, and one each for width and reserved.
constexpr int kSegmentBytes = 30;

// Hashes the version's decimal text, so version 1 gives the 16-byte MD5 of "1". The digest covers
// the version alone and says nothing about the records behind it.
QByteArray digestOf(qint32 version)
{
    return QCryptographicHash::hash(QByteArray::number(version), QCryptographicHash::Md5);
}

// The bytes left in the stream's file, or -1 when it has none to tell.
qint64 bytesLeft(QDataStream &in) { return in.device() ? in.device()->bytesAvailable() : -1; }

// Reads one 30-byte segment written field by field; false when the stream ran short.
bool readSegment(QDataStream &in, uchar *d)
{
    // The stream delivers these in QDataStream's default big-endian order while the segment in d
    // is little-endian, so the 30 bytes cannot be copied over as one block.
    qint8 type, version, kind, colour, width, reserved;
    qint16 board, page;
    qint32 unit, x1, y1, x2, y2;
    in >> type >> version >> board >> kind >> page >> colour >> unit >> x1 >> y1 >> x2 >> y2 >> width >> reserved;
    if (in.status() != QDataStream::Ok)
        return false;
    // The caller's buffer must hold at least 30 bytes. Byte 29 stays zero: the reserved byte is
    // read to keep the stream in step, but its value is dropped.
    std::fill(d, d + kSegmentBytes, uchar(0));
    d[0] = uchar(type);
    d[1] = uchar(version);
    qToLittleEndian<qint16>(board, d + 2);
    d[4] = uchar(kind);
    qToLittleEndian<qint16>(page, d + 5);
    d[7] = uchar(colour);
    qToLittleEndian<qint32>(unit, d + 8);
    qToLittleEndian<qint32>(x1, d + 12);
    qToLittleEndian<qint32>(y1, d + 16);
    qToLittleEndian<qint32>(x2, d + 20);
    qToLittleEndian<qint32>(y2, d + 24);
    d[28] = uchar(width);
    return true;
}

// QDataStream keeps its first error until it is reset, so one test after a chain of reads covers
// the whole chain.
bool streamOk(QDataStream &in) { return in.status() == QDataStream::Ok; }

// The 37-byte object header; false when it is not whole.
bool readHeader(QDataStream &in, BoardSyncEvent &e)
{
    // Eight 32-bit fields, one byte and two 16-bit fields make the 37 bytes. Reading into locals
    // leaves e untouched when the header is cut short.
    qint32 toUid, ver, type, cmdType, cwId, zorder, z, creator;
    qint8 objectType;
    qint16 page, objectId;
    in >> toUid >> ver >> type >> cmdType >> cwId >> zorder >> objectType >> z >> page >> objectId >> creator;
    if (!streamOk(in))
        return false;
    e.to_uid = toUid;
    e.ver = ver;
    e.type = type;
    e.cw_cmd_type = cmdType;
    e.cw_id = cwId;
    e.cw_zorder = zorder;
    e.object_type = quint8(objectType);
    e.z = z;
    e.page = page;
    e.object_id = objectId;
    e.creator_id = creator;
    return true;
}

// A text's length is checked against the bytes left before it is read.
bool readText(QDataStream &in, QString &text)
{
    // The length is peeked, so it is still unread and counts as 4 more bytes: a text of 10 bytes
    // needs 14 left. 0xFFFFFFFF is Qt's mark for a null string and has no bytes behind it. With
    // fewer than 4 bytes left the check is passed over and the read itself fails.
    quint32 bytes = 0;
    if (in.device() && in.device()->peek(reinterpret_cast<char *>(&bytes), 4) == 4) {
        bytes = qFromBigEndian(bytes);
        if (bytes != 0xFFFFFFFFu && qint64(bytes) + 4 > bytesLeft(in))
            return false;
    }
    in >> text;
    return streamOk(in);
}

bool readTextRecord(QDataStream &in, BoardTextSyncEvent &e)
{
    // The text sits between the colour and the font size, so the font can be found only after the
    // whole text has been read.
    qint32 x, y;
    quint16 w, h;
    quint8 colour, font;
    in >> x >> y >> w >> h >> colour;
    if (!streamOk(in) || !readText(in, e.value))
        return false;
    in >> font;
    if (!streamOk(in))
        return false;
    e.pos_x = x;
    e.pos_y = y;
    e.width = w;
    e.height = h;
    e.color = colour;
    e.font_size = font;
    return true;
}

bool readShapeRecord(QDataStream &in, BoardShapeSyncEvent &e)
{
    // Each point takes 12 bytes, so a count of 5 needs 60 bytes left. The product is formed in 64
    // bits because a large count would overflow 32.
    qint32 n = 0;
    in >> e.type >> e.width >> e.style >> e.color >> n;
    // The count is checked against what is left before anything is made for it.
    if (!streamOk(in) || n < 0 || qint64(n) * 12 > bytesLeft(in))
        return false;
    e.points.reserve(n);
    for (qint32 i = 0; i < n; ++i) {
        ShapeSyncPoint p;
        in >> p.p >> p.x >> p.y;
        if (!streamOk(in))
            return false;
        e.points.append(p);
    }
    return true;
}

// The fields are read straight into the event, so their declared types fix the record's length in
// the file. On false the event may be half filled and must be dropped.
bool readStickerRecord(QDataStream &in, BoardStickerSyncEvent &e)
{
    in >> e.type >> e.color >> e.width >> e.height >> e.pos_x >> e.pos_y;
    return streamOk(in);
}

// The path is the one part of variable length and goes through readText. The angle follows it, so
// a path that fails ends the record.
bool readPictureRecord(QDataStream &in, BoardPictureSyncEvent &e)
{
    in >> e.pos_x >> e.pos_y >> e.width >> e.height;
    if (!streamOk(in) || !readText(in, e.path))
        return false;
    in >> e.angle;
    return streamOk(in);
}

} // namespace

// Returns the largest getMaxY among the written commands, 0 for an empty board, or -2 when
// opening, writing or the final rename fails.
int BoardEventHandler::doSaveDataToFile(const QString &path)
{
    WYX_AUTO_TIMER();
    LOG_INFO(QStringList({QString("filePath=%1").arg(path), QString("index=%1").arg(m_undoStack.index())}).join(","));
    // Written beside the target and renamed over it: a crash or a full disk midway leaves the
    // earlier file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -2;
    QDataStream out(&file);
    // Pins the encoding whatever Qt version runs. doLoadDataFromFile must set the same one.
    out.setVersion(QDataStream::Qt_5_12);
    // The digest goes out as a QByteArray, which puts a 32-bit length before its 16 bytes. The
    // loader reads that length by hand.
    out << kDataVersion << digestOf(kDataVersion);
    // Commands from the index on have been undone and are not part of the board, so both passes
    // stop before it.
    const int index = m_undoStack.index();
    // Removals are gathered first because a removal comes later in the stack than the add it
    // cancels. With add A, add B, remove A, the set holds A and only B is written.
    QSet<qint64> deleted;
    for (int i = 0; i < index; ++i) {
        const auto *cmd = dynamic_cast<const PUndoWbCmd *>(m_undoStack.command(i));
        if (cmd && !cmd->getItemId().isAdd)
            deleted.insert(cmd->getItemId().uniqueId);
    }
    int maxY = 0;
    for (int i = 0; i < index; ++i) {
        const auto *cmd = dynamic_cast<const PUndoWbCmd *>(m_undoStack.command(i));
        if (!cmd || !cmd->getItemId().isAdd || deleted.contains(cmd->getItemId().uniqueId))
            continue;
        cmd->writeRecord(out);
        if (cmd->getMaxY() > maxY) {
            maxY = cmd->getMaxY();
            LOG_DEBUG(QStringList({QString("cmd->getItemId().unitId=%1").arg(cmd->getItemId().unitId),
                                   QString("maxH=%1").arg(maxY), cmd->toString()})
                          .join(","));
        }
    }
    if (out.status() != QDataStream::Ok) {
        // After cancelWriting, commit discards the temporary file and leaves the target as it was.
        file.cancelWriting();
        file.commit();
        return -2;
    }
    return file.commit() ? maxY : -2;
}

void BoardEventHandler::clearDocument()
{
    // Takes everything off the board through the commands themselves and then forgets them.
    // Calling undo and redo on a command directly leaves the stack's index alone, so the loop
    // bounds stay valid.
    const int index = m_undoStack.index();
    // Starts with the ids already removed and then collects those undone below, so no id is undone
    // twice.
    QSet<qint64> done;
    for (int i = 0; i < index; ++i) {
        const auto *cmd = dynamic_cast<const PUndoWbCmd *>(m_undoStack.command(i));
        if (cmd && !cmd->getItemId().isAdd)
            done.insert(cmd->getItemId().uniqueId);
    }
    // Runs from newest to oldest, the order in which an undo stack unwinds.
    for (int i = index - 1; i >= 0; --i) {
        auto *cmd = dynamic_cast<PUndoWbCmd *>(const_cast<QUndoCommand *>(m_undoStack.command(i)));
        if (!cmd || !cmd->getItemId().isAdd || done.contains(cmd->getItemId().uniqueId))
            continue;
        done.insert(cmd->getItemId().uniqueId);
        LOG_DEBUG(QString("itemId.uniqueId=%1").arg(cmd->getItemId().uniqueId));
        cmd->undo();
    }
    // Removals from the index on stand undone, so redo applies them once more.
    for (int i = index; i < m_undoStack.count(); ++i) {
        auto *cmd = dynamic_cast<PUndoWbCmd *>(const_cast<QUndoCommand *>(m_undoStack.command(i)));
        if (cmd && !cmd->getItemId().isAdd)
            cmd->redo();
    }
    // m_commands looks up the same commands by id, so it is emptied together with the stack.
    m_undoStack.clear();
    m_commands.clear();
}

bool BoardEventHandler::loadObject(QDataStream &in, qint32 kind, qint16 newId, qint32 local, bool sync,
                                   std::multimap<qint32, BoardPictureSyncEvent> &pictures)
{
    // Loaded objects are the local user's, under new ids.
    const auto own = [&](BoardSyncEvent &e) {
        // Must run after readHeader, which fills both fields from the file, and before the
        // handler, which registers the object by its id and records undo only for the local user's
        // objects. Without that undo command a loaded object would be left out of the next save.
        e.object_id = newId;
        e.creator_id = local;
    };
    // These kinds number the file's records and differ from the object_type values in
    // dispatchSyncEvent, where 2 is a picture and 3 and 4 are shapes.
    switch (kind) {
    case 1: {
        BoardTextSyncEvent e;
        if (!readHeader(in, e) || !readTextRecord(in, e))
            return false;
        own(e);
        handleTextSyncEvent(e);
        if (sync)
            kvSet(newId, &e);
        return true;
    }
    case 2: {
        BoardShapeSyncEvent e;
        if (!readHeader(in, e) || !readShapeRecord(in, e))
            return false;
        own(e);
        handleShapeSyncEvent(e);
        if (sync)
            kvSet(newId, &e);
        return true;
    }
    case 3: {
        BoardStickerSyncEvent e;
        if (!readHeader(in, e) || !readStickerRecord(in, e))
            return false;
        own(e);
        handleStickerSyncEvent(e);
        if (sync)
            kvSet(newId, &e);
        return true;
    }
    // A picture is only collected here; doLoadDataFromFile applies the whole set once reading has
    // ended.
    case 4: {
        BoardPictureSyncEvent e;
        if (!readHeader(in, e) || !readPictureRecord(in, e))
            return false;
        own(e);
        LOG_DEBUG(QString("event.toLogString()=path=%1,angle=%2,z=%3").arg(e.path).arg(e.angle).arg(e.z));
        // Equal z-orders keep their order in the file.
        pictures.emplace(e.z, e);
        return true;
    }
    default:
        // Its length is unknown: nothing after it can be read in step.
        LOG_WARNING(QStringList({QString("type=%1").arg(kind), "type is no support"}).join(","));
        return false;
    }
}

// Returns the largest getMaxY on the stack after loading, or -1 when the file cannot be opened,
// its header is invalid, or nothing was loaded. A record that is cut short ends the reading, but
// what came before it stays on the board.
int BoardEventHandler::doLoadDataFromFile(const QString &path, bool sync)
{
    LOG_INFO(QStringList({QString("filePath=%1").arg(path), QString("index=%1").arg(m_undoStack.index())}).join(","));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_5_12);
    qint32 version = 0;
    QByteArray digest;
    in >> version;
    // The digest's length is checked against the bytes left before it is read.
    quint32 length = 0;
    in >> length;
    if (in.status() != QDataStream::Ok || length != 16 || bytesLeft(in) < 16) {
        LOG_WARNING(QStringList({QString("filePath=%1").arg(path), "md5=", "md5 is invalid"}).join(","));
        return -1;
    }
    digest.resize(16);
    // The length was consumed above, so the 16 bytes are read raw; reading a QByteArray would take
    // them for another length.
    in.readRawData(digest.data(), 16);
    LOG_DEBUG(QString("dataVersion=%1").arg(version));
    // Checked before the board is cleared: a file that is not a board file changes nothing.
    if (digest != digestOf(version)) {
        LOG_WARNING(QStringList({QString("filePath=%1").arg(path), QString("md5=%1").arg(QString(digest.toHex())),
                                 "md5 is invalid"})
                        .join(","));
        return -1;
    }
    clearDocument();

    BoardGlobalData *data = BoardGlobalData::getInstance();
    const qint32 local = data->getUserId();
    const qint16 board = m_view ? m_view->boardId() : 0;
    std::multimap<qint32, BoardPictureSyncEvent> pictures;
    while (!in.atEnd()) {
        qint32 kind = -1;
        in >> kind;
        if (in.status() != QDataStream::Ok)
            break;
        // Kind 0 is a pen stroke, a count followed by that many segments. Any other kind is one
        // object and goes to loadObject.
        if (kind != 0) {
            const qint16 newId = qint16(data->nextObjectId());
            LOG_DEBUG(QStringList({QString("newObjectId=%1").arg(newId), QString("type=%1").arg(kind)}).join(","));
            if (!loadObject(in, kind, newId, local, sync, pictures))
                break;
            continue;
        }
        qint32 count = 0;
        in >> count;
        // A count of 4 needs 120 bytes left. This also stops a huge count before the loop starts.
        if (in.status() != QDataStream::Ok || count < 0 || qint64(count) * kSegmentBytes > bytesLeft(in)) {
            LOG_WARNING(QString("filePath=%1,count=%2,record cut short").arg(path).arg(count));
            break;
        }
        QList<QByteArray> segments;
        qint32 unit = 0;
        for (qint32 i = 0; i < count; ++i) {
            // 30 bytes of segment plus 4 for the user id at offset 30. The scene takes all 34, the
            // room and the undo command the first 30.
            uchar d[34] = {};
            if (!readSegment(in, d))
                break;
            // One unit id serves the whole stroke. It is drawn with the first segment that could
            // be read, so an empty record uses up none.
            if (i == 0)
                unit = data->nextUnitId();
            // The board and unit stored in the file are replaced with those of the board being
            // loaded into.
            qToLittleEndian<qint16>(board, d + 2);
            qToLittleEndian<qint32>(unit, d + 8);
            qToLittleEndian<qint32>(local, d + 30);
            if (m_scene)
                m_scene->applyWritingEvent(QByteArray(reinterpret_cast<const char *>(d), 34), false);
            if (sync)
                sendGraphEvent(d, kSegmentBytes, 1);
            segments.append(QByteArray(reinterpret_cast<const char *>(d), kSegmentBytes));
        }
        // A stroke cut short still gets its command, since its first segments are already on the
        // scene and must be undoable.
        if (!segments.isEmpty())
            addUndoWbCmd(new PUndoWbPenCmd(false, quint32(unit), quint32(local), segments, this), false, false);
        if (segments.size() != count)
            break;
    }
    // Pictures go on in their stacking order; with sync each asks the room for a new z-order
    // and stores itself once it is granted and loaded.
    for (auto &entry : pictures) {
        BoardPictureSyncEvent &event = entry.second;
        // -1 stands for a z-order not yet granted and makes handlePictureSyncEvent emit created on
        // the new picture. Without sync the z-order from the file is kept.
        if (sync)
            event.z = -1;
        handlePictureSyncEvent(event);
    }
    int maxY = -1;
    for (int i = 0; i < m_undoStack.count(); ++i) {
        if (const auto *cmd = dynamic_cast<const PUndoWbCmd *>(m_undoStack.command(i))) {
            maxY = qMax(maxY, cmd->getMaxY());
            LOG_DEBUG(QStringList({QString("maxH=%1").arg(maxY), QString("y=%1").arg(cmd->getMaxY()),
                                   cmd->metaObject()->className()})
                          .join(","));
        }
    }
    return maxY;
}

} // namespace KX
