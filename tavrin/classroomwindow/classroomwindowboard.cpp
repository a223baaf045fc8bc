// The classroom window's board routes: received graph events and granted board values.
#include "classroomwindow.h"

#include "boardglobaldata.h"
#include "boardviewmanager.h"
#include "izoneframe.h"

namespace KX {

void ClassroomWindow::OnGraphData(uint sender_id, QByteArray data)
{
    // A writing segment goes on as a drawing record that names its sender as the author.
    if (!data.isEmpty() && quint8(data.at(0)) == 11)
        data = BoardViewManager::toDrawingRecord(data, int(sender_id));
    BoardViewManager::getInstance()->onGraphData(data);
}

void ClassroomWindow::OnGraphSyncData(QMultiMap<qint32, QByteArray> data)
{
    BoardViewManager::getInstance()->synchronizeGraphEvent(data);
}

void ClassroomWindow::applyBoardGrant(uint type, uint base, uint limit)
{
    BoardGlobalData *board = BoardGlobalData::getInstance();
    if (type == MultiSdk::atomic_board_object_ids)
        board->setIdRange(int(base), int(limit));
    else if (type == MultiSdk::atomic_zorder)
        board->updatePendingZObject(int(base));
}

} // namespace KX
