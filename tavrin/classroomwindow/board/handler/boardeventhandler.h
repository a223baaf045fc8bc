#pragma once

#include "boardeventsender.h"
#include "boardwritingdata.h"

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QSizeF>

namespace KX {

class BoardScene;
class BoardView;

// A page-local point on the room's grid; (-1, -1) and (-2, -2) pass unscaled as markers.
QPoint toWirePoint(const QPointF &point);
// Both sides on the grid, 16 bits each.
void toWireSize(const QSizeF &size, quint16 *width, quint16 *height);

// The board's room side: the scene's strokes, erases and pointer go out as graph events, and
// the received ones are drawn. Object records and the undo document build on this.
class BoardEventHandler : public BoardEventSender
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

public slots:
    void onWritingWrited(KX::BoardWritingData data);

private:
    void initPointerEvents();
    void initWritingEvents();
    void sendPointer(int page, const QPoint &position);
    void sendErase(qint64 uniqueId);

    BoardScene *m_scene;
    BoardView *m_view;
    qint64 m_strokeId = 0;
    QList<QByteArray> m_strokeSegments;
};

} // namespace KX
