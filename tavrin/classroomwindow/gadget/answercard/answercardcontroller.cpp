#include "answercardcontroller.h"

#include "wyxlog.h"

namespace KX {

AnswerCardController::AnswerCardController(QWidget *canvas) : QObject(canvas), m_parent(canvas) {}

void AnswerCardController::setup(const WYXHttp::RspCardInfo &status, QWidget *parent)
{
    m_parent = parent;
    onAnswerCardStatusUpdated(status);
}

void AnswerCardController::onAnswerCardStatusUpdated(const WYXHttp::RspCardInfo &status)
{
    m_options = status.card_option;
    m_results = status.card_result;
    setState(status.card_status);
}

void AnswerCardController::cardSync(const AnswerCardSyncCmd &cmd)
{
    m_options = QStringList(cmd.options.begin(), cmd.options.end());
    m_results = QStringList(cmd.results.begin(), cmd.results.end());
    setState(cmd.type);
}

void AnswerCardController::reset()
{
    m_options.clear();
    m_results.clear();
    setState(NoCard);
}

void AnswerCardController::setState(int state)
{
    if (state == m_state)
        return;
    LOG_INFO(QStringLiteral("answer card:state=%1,before=%2").arg(state).arg(m_state));
    m_state = state;
    emit stateChanged(state);
}

void AnswerCardTeacher::open()
{
    if (state() == Running) {
        LOG_INFO(QStringLiteral("answer card already running"));
        return;
    }
    emit settingRequested();
}

} // namespace KX
