// Saving and loading board files: the header, then one record per add command in force.
#include "boardeventhandler.h"

#include "boardglobaldata.h"
#include "boardscene.h"
#include "boardview.h"
#include "wyxlog.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <QtEndian>

namespace KX {

namespace {
constexpr qint32 kDataVersion = 1;
constexpr int kSegmentBytes = 30;
constexpr int kObjectHeaderBytes = 37;

QByteArray digestOf(qint32 version)
{
    return QCryptographicHash::hash(QByteArray::number(version), QCryptographicHash::Md5);
}

// The bytes left in the stream's file, or -1 when it has none to tell.
qint64 bytesLeft(QDataStream &in) { return in.device() ? in.device()->bytesAvailable() : -1; }

// Reads one 30-byte segment written field by field; false when the stream ran short.
bool readSegment(QDataStream &in, uchar *d)
{
    qint8 type, version, kind, colour, width, reserved;
    qint16 board, page;
    qint32 unit, x1, y1, x2, y2;
    in >> type >> version >> board >> kind >> page >> colour >> unit >> x1 >> y1 >> x2 >> y2 >> width >> reserved;
    if (in.status() != QDataStream::Ok)
        return false;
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

// Reads past an object record whose kind this board cannot build yet; false when it is not whole.
bool skipObject(QDataStream &in, qint32 kind)
{
    if (in.skipRawData(kObjectHeaderBytes) != kObjectHeaderBytes)
        return false;
    QString text;
    qint32 n = 0;
    switch (kind) {
    case 1:
        if (in.skipRawData(13) != 13)
            return false;
        in >> text;
        return in.skipRawData(1) == 1 && in.status() == QDataStream::Ok;
    case 2:
        if (in.skipRawData(16) != 16)
            return false;
        in >> n;
        // The count is checked against what is left before anything is read for it.
        if (in.status() != QDataStream::Ok || n < 0 || qint64(n) * 12 > bytesLeft(in))
            return false;
        return in.skipRawData(n * 12) == n * 12;
    case 3:
        return in.skipRawData(17) == 17;
    case 4:
        if (in.skipRawData(12) != 12)
            return false;
        in >> text;
        return in.skipRawData(4) == 4 && in.status() == QDataStream::Ok;
    default:
        return false;
    }
}
} // namespace

int BoardEventHandler::doSaveDataToFile(const QString &path)
{
    WYX_AUTO_TIMER();
    LOG_INFO(QStringList({QString("filePath=%1").arg(path), QString("index=%1").arg(m_undoStack.index())}).join(","));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -2;
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_5_12);
    out << kDataVersion << digestOf(kDataVersion);
    const int index = m_undoStack.index();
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
    file.close();
    return out.status() == QDataStream::Ok && file.error() == QFile::NoError ? maxY : -2;
}

void BoardEventHandler::clearDocument()
{
    const int index = m_undoStack.index();
    QSet<qint64> done;
    for (int i = 0; i < index; ++i) {
        const auto *cmd = dynamic_cast<const PUndoWbCmd *>(m_undoStack.command(i));
        if (cmd && !cmd->getItemId().isAdd)
            done.insert(cmd->getItemId().uniqueId);
    }
    for (int i = index - 1; i >= 0; --i) {
        auto *cmd = dynamic_cast<PUndoWbCmd *>(const_cast<QUndoCommand *>(m_undoStack.command(i)));
        if (!cmd || !cmd->getItemId().isAdd || done.contains(cmd->getItemId().uniqueId))
            continue;
        done.insert(cmd->getItemId().uniqueId);
        LOG_DEBUG(QString("itemId.uniqueId=%1").arg(cmd->getItemId().uniqueId));
        cmd->undo();
    }
    for (int i = index; i < m_undoStack.count(); ++i) {
        auto *cmd = dynamic_cast<PUndoWbCmd *>(const_cast<QUndoCommand *>(m_undoStack.command(i)));
        if (cmd && !cmd->getItemId().isAdd)
            cmd->redo();
    }
    m_undoStack.clear();
    m_commands.clear();
}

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
    while (!in.atEnd()) {
        qint32 kind = -1;
        in >> kind;
        if (in.status() != QDataStream::Ok)
            break;
        if (kind != 0) {
            // Object records need the object appliers, which this board does not have yet.
            LOG_WARNING(QStringList({QString("type=%1").arg(kind), "type is no support"}).join(","));
            if (!skipObject(in, kind))
                break;
            continue;
        }
        qint32 count = 0;
        in >> count;
        if (in.status() != QDataStream::Ok || count < 0 || qint64(count) * kSegmentBytes > bytesLeft(in)) {
            LOG_WARNING(QString("filePath=%1,count=%2,record cut short").arg(path).arg(count));
            break;
        }
        QList<QByteArray> segments;
        qint32 unit = 0;
        for (qint32 i = 0; i < count; ++i) {
            uchar d[34] = {};
            if (!readSegment(in, d))
                break;
            if (i == 0)
                unit = data->nextUnitId();
            qToLittleEndian<qint16>(board, d + 2);
            qToLittleEndian<qint32>(unit, d + 8);
            qToLittleEndian<qint32>(local, d + 30);
            if (m_scene)
                m_scene->applyWritingEvent(QByteArray(reinterpret_cast<const char *>(d), 34), false);
            if (sync)
                sendGraphEvent(d, kSegmentBytes, 1);
            segments.append(QByteArray(reinterpret_cast<const char *>(d), kSegmentBytes));
        }
        if (!segments.isEmpty())
            addUndoWbCmd(new PUndoWbPenCmd(false, quint32(unit), quint32(local), segments, this), false, false);
        if (segments.size() != count)
            break;
    }
    int maxY = -1;
    for (int i = 0; i < m_undoStack.count(); ++i) {
        if (const auto *cmd = dynamic_cast<const PUndoWbCmd *>(m_undoStack.command(i)))
            maxY = qMax(maxY, cmd->getMaxY());
    }
    return maxY;
}

} // namespace KX
