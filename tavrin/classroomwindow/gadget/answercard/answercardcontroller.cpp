/*
 * Answers the teacher's tool button, card commands and card statuses with a log line each, giving
 * the state or status number where there is one.
 */
#include "answercardcontroller.h"

#include "wyxlog.h"

namespace KX {

void AnswerCardTeacher::open() { LOG_INFO(QStringLiteral("answer card:no set-up page")); }

void AnswerCardTeacher::onSyncCommand(const AnswerCardSyncCmd &cmd)
{
    LOG_DEBUG(QStringLiteral("answer card command not shown:state=%1").arg(cmd.state));
}

void AnswerCardTeacher::onAnswerCardStatusUpdated(WYXHttp::RspCardInfo info)
{
    LOG_DEBUG(QStringLiteral("answer card status not shown:status=%1").arg(info.card_status));
}

} // namespace KX
