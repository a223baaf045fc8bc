// The classroom window's board routes: received graph events and granted board values.
#include "classroomwindow.h"

#include "boardglobaldata.h"
#include "boardviewmanager.h"
#include "canvasview.h"
#include "izoneframe.h"
#include "pcoursemanager.h"
#include "wyxhttptool.h"
#include "wyxlog.h"

#include <memory>

namespace KX {

void ClassroomWindow::OnGraphData(uint sender_id, QByteArray data)
{
    if (data.isEmpty())
        return;
    if (quint8(data.at(0)) == 11) {
        // A writing segment needs its version byte and, from version 1 on, the fields it names.
        const int version = data.size() > 1 ? qint8(data.at(1)) : -1;
        const int needed = version < 0 ? 2 : version >= 2 ? 30 : version == 1 ? 28 : 2;
        if (data.size() < needed) {
            LOG_WARNING(QStringLiteral("short graph event dropped:sender_id=%1,version=%2,size=%3")
                            .arg(sender_id)
                            .arg(version)
                            .arg(data.size()));
            return;
        }
        // It goes on as a drawing record that names its sender as the author.
        data = BoardViewManager::toDrawingRecord(data, int(sender_id));
    }
    BoardViewManager::getInstance()->onGraphData(data);
}

void ClassroomWindow::OnGraphSyncData(QMultiMap<qint32, QByteArray> data)
{
    BoardViewManager::getInstance()->synchronizeGraphEvent(data);
    if (isReplay())
        return;
    // The class's running tools and answer card, now that the board is in place.
    const QString courseId = PCourseManager::getInstance()->getCurrentCourseId();
    m_classToolRequestUuid = PCourseManager::getInstance()->requestClassTool(courseId);
    m_cardInfoRequestUuid = PCourseManager::getInstance()->requestCardInfo(courseId);
    // The card's status makes the canvas's card controller; one answer is awaited.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(PCourseManager::getInstance(), &PCourseManager::sigRequestFinished, this,
                    [this, once](WYXHttp::FinishData data) {
                        if (data.uuid != m_cardInfoRequestUuid)
                            return;
                        disconnect(*once);
                        if (data.success && m_canvas)
                            m_canvas->EnsureAnswerCard(data.data.value<WYXHttp::RspCardInfo>());
                    });
}

void ClassroomWindow::applyBoardGrant(uint type, uint base, uint limit)
{
    BoardGlobalData *board = BoardGlobalData::getInstance();
    if (type == MultiSdk::atomic_board_object_ids)
        board->grantIdBlock(int(base), int(limit));
    else if (type == MultiSdk::atomic_zorder)
        board->updatePendingZObject(int(base));
}

} // namespace KX
