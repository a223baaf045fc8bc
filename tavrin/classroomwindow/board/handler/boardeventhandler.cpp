#include "boardeventhandler.h"

#include "boardcolor.h"
#include "boardglobaldata.h"
#include "boardscene.h"
#include "boardview.h"
#include "viewsize.h"
#include "wyxlog.h"

#include <QStringList>
#include <QtEndian>

#include <cmath>

namespace KX {

namespace {
constexpr int kSegmentSize = 30;
constexpr int kPointerSize = 14;
constexpr int kEraseSize = 12;
constexpr int kDrawingSize = 34;

const uchar *raw(const QByteArray &b) { return reinterpret_cast<const uchar *>(b.constData()); }

QString pointText(const QPoint &p) { return QString("(%1,%2)").arg(p.x()).arg(p.y()); }
} // namespace

QPoint toWirePoint(const QPointF &point)
{
    if (point.x() < 0 && point.y() < 0)
        return QPoint(int(point.x()), int(point.y()));
    return QPoint(int(std::trunc(ToLogicalX(point.x()))), int(std::trunc(ToLogicalY(point.y()))));
}

void toWireSize(const QSizeF &size, quint16 *width, quint16 *height)
{
    if (width)
        *width = quint16(qint64(ToLogicalX(size.width())));
    if (height)
        *height = quint16(qint64(ToLogicalY(size.height())));
}

BoardEventHandler::BoardEventHandler(BoardScene *scene, BoardView *view)
    : BoardEventSender(view), m_scene(scene), m_view(view)
{
    initPointerEvents();
    initWritingEvents();
}

void BoardEventHandler::initPointerEvents()
{
    if (!m_scene)
        return;
    connect(m_scene, &BoardScene::pointerShow, this, [this] { sendPointer(0, QPoint(-1, -1)); });
    connect(m_scene, &BoardScene::pointerHide, this, [this] {
        sendPointer(0, QPoint(-2, -2));
        LOG_DEBUG(QStringList({"event.type=1", QString("event.boardId=%1").arg(boardId()), "event.page=0",
                               QString("event.position=%1").arg(pointText(QPoint(-2, -2)))})
                      .join(","));
    });
    connect(m_scene, &BoardScene::pointerMove, this, [this](QPointF point) {
        if (!m_view) {
            sendPointer(0, QPoint(0, 0));
            return;
        }
        const BoardPosition position = m_view->fromScenePos(point, -1);
        sendPointer(position.page, toWirePoint(position.point));
    });
}

void BoardEventHandler::initWritingEvents()
{
    if (!m_scene)
        return;
    connect(m_scene, &BoardScene::writingWrited, this, &BoardEventHandler::onWritingWrited);
    connect(m_scene, &BoardScene::writingErased, this, [this](qlonglong uniqueId, bool) {
        sendErase(uniqueId);
        LOG_INFO(QString("uniqueId=%1").arg(uniqueId));
    });
    connect(m_scene, &BoardScene::sigWriteFinished, this, [this](qlonglong, bool) { m_strokeSegments.clear(); });
}

void BoardEventHandler::sendPointer(int page, const QPoint &position)
{
    uchar d[kPointerSize] = {1, 1};
    qToLittleEndian<qint16>(qint16(page), d + 4);
    qToLittleEndian<qint32>(position.x(), d + 6);
    qToLittleEndian<qint32>(position.y(), d + 10);
    sendGraphEvent(d, kPointerSize, 0);
}

void BoardEventHandler::sendErase(qint64 uniqueId)
{
    uchar d[kEraseSize] = {12, 1};
    qToLittleEndian<qint64>(uniqueId, d + 4);
    sendGraphEvent(d, kEraseSize, 1);
}

void BoardEventHandler::onWritingWrited(KX::BoardWritingData data)
{
    uchar d[kSegmentSize] = {11, 2};
    BoardPosition first{0, data.from};
    BoardPosition second{0, data.to};
    if (m_view) {
        first = m_view->fromScenePos(data.from, -1);
        // Both points are relative to the first one's page.
        second = m_view->fromScenePos(data.to, first.page);
    }
    d[4] = uchar(data.flags);
    qToLittleEndian<qint16>(qint16(first.page), d + 5);
    d[7] = uchar(castFromColor(data.color));
    qToLittleEndian<qint32>(qint32(data.unitId), d + 8);
    const QPoint p1 = toWirePoint(first.point);
    const QPoint p2 = toWirePoint(second.point);
    qToLittleEndian<qint32>(p1.x(), d + 12);
    qToLittleEndian<qint32>(p1.y(), d + 16);
    qToLittleEndian<qint32>(p2.x(), d + 20);
    qToLittleEndian<qint32>(p2.y(), d + 24);
    d[28] = uchar((data.flags & BoardWritingData::ExactWidth) ? castFromExactWidth(data.width)
                                                               : castFromPenWidth(int(data.width)));
    sendGraphEvent(d, kSegmentSize, 1);

    const qint64 id = qint64(data.uniqueId());
    if (id != m_strokeId) {
        m_strokeId = id;
        m_strokeSegments.clear();
    }
    m_strokeSegments.append(QByteArray(reinterpret_cast<const char *>(d), kSegmentSize));
}

void BoardEventHandler::handleGraphEvent(const QByteArray &record)
{
    if (record.isEmpty())
        return;
    // Records shorter than their type needs are dropped before any field is read.
    switch (quint8(record.at(0))) {
    case 1:
        if (record.size() >= kPointerSize)
            handlePointerEvent(record);
        else
            LOG_WARNING(QString("handleGraphEvent,size=%1,type=1").arg(record.size()));
        return;
    case 11:
        if (record.size() < kDrawingSize) {
            LOG_WARNING(QString("handleGraphEvent,size=%1,type=11").arg(record.size()));
            return;
        }
        if (m_scene)
            m_scene->applyWritingEvent(record, true);
        return;
    case 12:
        if (record.size() < kEraseSize) {
            LOG_WARNING(QString("handleGraphEvent,size=%1,type=12").arg(record.size()));
            return;
        }
        if (m_scene)
            m_scene->applyEraseEvent(record, true);
        return;
    default:
        return;
    }
}

void BoardEventHandler::applyGraphEvents(const QList<QByteArray> &records, bool showIndicator)
{
    if (!m_scene)
        return;
    for (const QByteArray &record : records) {
        if (record.size() >= kDrawingSize)
            m_scene->applyWritingEvent(record, showIndicator);
    }
}

void BoardEventHandler::handlePointerEvent(const QByteArray &record)
{
    const qint16 page = qFromLittleEndian<qint16>(raw(record) + 4);
    const QPoint position(qFromLittleEndian<qint32>(raw(record) + 6), qFromLittleEndian<qint32>(raw(record) + 10));
    LOG_DEBUG(QStringList({QString("event->boardId=%1").arg(qFromLittleEndian<qint16>(raw(record) + 2)),
                           QString("event->page=%1").arg(page), QString("event->position=%1").arg(pointText(position))})
                  .join(","));
    if (!m_scene)
        return;
    if (position == QPoint(-1, -1)) {
        m_scene->showMouseIndicator();
        return;
    }
    if (position == QPoint(-2, -2)) {
        m_scene->hideMouseIndicator();
        return;
    }
    if (!m_view)
        return;
    m_scene->showMouseIndicator();
    const QPointF local(ToLocalY(double(position.x())), ToLocalY(double(position.y())));
    m_scene->moveMouseIndicator(m_view->toScenePos(BoardPosition{page, local}));
}

} // namespace KX
