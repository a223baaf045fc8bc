/*
 * Packs each stage of a card into an AnswerCardSyncCmd and passes it to the room through
 * ZoneFrameWrapper. Only the start message carries options, read from the stored card, so
 * setPrepareData has to be called before sendStart.
 */
#include "answersynchelper.h"

#include "wyxlog.h"
#include "zoneframewrapper.h"

namespace KX {

void AnswerSyncHelper::sendStart() { send(Start, prepare_data_.options, prepare_data_.results); }

void AnswerSyncHelper::sendCommitted() { send(Committed, {}, {}); }

void AnswerSyncHelper::sendResults(const QVector<QString> &results) { send(Results, {}, results); }

void AnswerSyncHelper::sendClosed() { send(Closed, {}, {}); }

void AnswerSyncHelper::send(int state, const QVector<QString> &options, const QVector<QString> &results)
{
    AnswerCardSyncCmd cmd;
    cmd.options = options;
    cmd.results = results;
    cmd.state = state;
    const int ret = ZoneFrameWrapper::instance()->SendCtrlMsg(0, 0, &cmd);
    LOG_INFO(QStringLiteral("answer card sent:state=%1,ret=%2").arg(state).arg(ret));
}

} // namespace KX
