/*
 * Carries the gadgets' actions from the local user to the server and on to the room. Each click
 * slot stores its request's id and view in a Pending; onRequestFinished matches the reply by id,
 * and the reply method then sends the room message and updates the local view. Commands from
 * others enter through handleCommand and change views without asking the server. The list of race
 * responders ties the two paths together: it opens with the teacher's accepted start, grows with
 * received presses and closes with the accepted draw.
 */
#include "gadgetsmessagehandler.h"

#include "dicegadgetsview.h"
#include "gadgetsmanager.h"
#include "izoneframe.h"
#include "pcoursemanager.h"
#include "pstagemanager.h"
#include "racegadgetsview.h"
#include "synctypeconvert.h"
#include "timergadgetsview.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QTimer>

namespace KX {

namespace {
constexpr int kRestartDelayMs = 100;
constexpr int kMaxTimerSeconds = 59 * 60 + 59;
constexpr int kMaxDiceFace = 6;

// Callers take -1 as a failed send.
int sendToRoom(const BaseCmd &cmd) { return ZoneFrameWrapper::instance()->SendCtrlMsg(0, 0, &cmd); }

QString courseId() { return PCourseManager::getInstance()->getCurrentCourseId(); }

// Null when the object is not a T even though its type number says so; callers then drop the
// command.
template <typename T>
const T *as(const BaseCmd *cmd)
{
    return dynamic_cast<const T *>(cmd);
}
} // namespace

uint getLocalUid()
{
    MultiSdk::IZoneFrame *frame = ZoneFrameWrapper::instance()->GetZoneFrame();
    MultiSdk::UserInfo info;
    if (!frame || frame->get_local_user(&info) != 0)
        return 0;
    return info.uid;
}

QString getGadgetUserName(int uid)
{
    if (uid == -1)
        return QString();
    // simplified() also turns line breaks and runs of spaces in a nickname into single spaces, so
    // the name stays on one line.
    MultiSdk::UserInfo info;
    if (ZoneFrameWrapper::instance()->GetUserInfo(uint(uid), &info))
        return QString::fromStdString(info.nick_name).simplified();
    return QStringLiteral("UID:%1").arg(uid);
}

GadgetsMessageHandler::GadgetsMessageHandler(GadgetsManager *manager) : QObject(manager), m_manager(manager)
{
    // Every finished course request arrives here, not just the gadgets' own; onRequestFinished
    // sorts them out by id.
    connect(PCourseManager::getInstance(), &PWyxBaseRequest::sigRequestFinished, this,
            &GadgetsMessageHandler::onRequestFinished);
}

void GadgetsMessageHandler::setRaceResponders(const QList<int> &uids)
{
    // A race started here keeps its own list, since replacing it would lose presses already
    // recorded.
    if (!m_raceResponders)
        m_raceResponders = uids;
}

int GadgetsMessageHandler::pickRaceWinner()
{
    if (!m_raceResponders || m_raceResponders->isEmpty())
        return -1;
    const QList<int> &uids = *m_raceResponders;
    const qint64 n = uids.size();
    if (n == 1)
        return uids.first();
    // Entry k owns a range n - k wide: the first to press is n times as likely as the last.
    const quint64 total = quint64(n) * quint64(n + 1) / 2;
    quint64 r = m_manager->random().generate64() % total;
    for (qint64 k = 0; k < n; ++k) {
        const quint64 width = quint64(n - k);
        if (r < width)
            return uids.at(int(k));
        r -= width;
    }
    return uids.last();
}

// ---- the teacher's actions ----

void GadgetsMessageHandler::onDiceGadgetShown()
{
    // Face 0 announces the dice without a roll: receivers of the resulting message open their
    // view.
    m_dice.id = PCourseManager::getInstance()->requestDiceStart(courseId(), 0);
    // With no view stored, the reply only sends the message and plays nothing locally.
    m_dice.view = nullptr;
}

void GadgetsMessageHandler::onDiceGadgetDiceClicked()
{
    auto *view = qobject_cast<DiceGadgetsView *>(sender());
    if (!view)
        return;
    // bounded(6) yields 0 to 5, so adding 1 gives a face from 1 to 6. The face played is the one
    // in the server's reply, not this one.
    const int drawn = int(m_manager->random().bounded(kMaxDiceFace)) + 1;
    m_dice.id = PCourseManager::getInstance()->requestDiceStart(courseId(), drawn);
    m_dice.view = view;
}

void GadgetsMessageHandler::onRaceGadgetStartButtonClicked()
{
    auto *view = qobject_cast<RaceGadgetsView *>(sender());
    if (!view)
        return;
    // 0 is the owner starting the race, 1 a student pressing; the reply method reads it back from
    // value to choose between the two.
    const int student = view->isOwner() ? 0 : 1;
    m_raceStart.id = PCourseManager::getInstance()->requestBuzzerCommit(courseId(), student);
    m_raceStart.view = view;
    m_raceStart.value = student;
}

void GadgetsMessageHandler::onRaceGadgetFinishButtonClicked()
{
    auto *view = qobject_cast<RaceGadgetsView *>(sender());
    // No list means no race is being answered, or its draw was already accepted, so a repeated
    // finish asks for nothing.
    if (!view || !m_raceResponders)
        return;
    const int winner = pickRaceWinner();
    // The server is told 0 when nobody pressed, while value keeps -1, which the room message and
    // the name lookup use.
    m_raceFinish.id = PCourseManager::getInstance()->requestBuzzerChoice(courseId(), winner == -1 ? 0 : winner);
    m_raceFinish.view = view;
    m_raceFinish.value = winner;
}

void GadgetsMessageHandler::onRaceGadgetChosenButtonClicked()
{
    auto *view = qobject_cast<RaceGadgetsView *>(sender());
    if (!view)
        return;
    m_raceChosen.id = PCourseManager::getInstance()->requestDestroyTool(courseId(), int(GadgetsId::Race));
    m_raceChosen.view = view;
}

void GadgetsMessageHandler::onTimerGadgetStartButtonClicked()
{
    auto *view = qobject_cast<TimerGadgetsView *>(sender());
    if (!view)
        return;
    // Stored with the request, so the reply uses the seconds that were asked for even if the dial
    // has changed since.
    const int seconds = view->currentTime();
    m_timer.id = PCourseManager::getInstance()->requestCounterStart(courseId(), seconds);
    m_timer.view = view;
    m_timer.value = seconds;
}

void GadgetsMessageHandler::onGadgetClosed()
{
    auto *view = qobject_cast<GadgetsView *>(sender());
    if (!view)
        return;
    m_close.id = PCourseManager::getInstance()->requestDestroyTool(courseId(), int(view->gadgetId()));
    m_close.view = view;
    // Kept apart from the view, which may be gone when the reply comes; the room message still
    // needs the id.
    m_close.value = int(view->gadgetId());
}

// ---- the server's replies ----

void GadgetsMessageHandler::onRequestFinished(WYXHttp::FinishData data)
{
    // Kinds not requested yet hold a null id, so a null uuid would match the first of them. A
    // failed request changes nothing, neither in the room nor in the local view.
    if (data.uuid.isNull() || !data.success)
        return;
    // A newer request of the same kind overwrites the id, so the reply to the earlier one matches
    // no branch and is ignored.
    if (data.uuid == m_dice.id)
        onDiceReply(data);
    else if (data.uuid == m_raceStart.id)
        onRaceStartReply();
    else if (data.uuid == m_raceFinish.id)
        onRaceFinishReply();
    else if (data.uuid == m_raceChosen.id)
        onRaceChosenReply();
    else if (data.uuid == m_timer.id)
        onTimerReply();
    else if (data.uuid == m_close.id)
        onCloseReply();
}

void GadgetsMessageHandler::onDiceReply(const WYXHttp::FinishData &data)
{
    bool ok = false;
    // The face may come as an int or as something convertible, such as the string "4"; what cannot
    // be converted counts as 0.
    int value = data.data.type() == QVariant::Int ? data.data.toInt() : data.data.toInt(&ok);
    if (data.data.type() != QVariant::Int && !ok)
        value = 0;
    DiceGadgetPlayCmd cmd;
    cmd.number = quint8(value);
    // The local dice rolls only after the message went out, so the teacher does not see a roll the
    // room never got.
    if (sendToRoom(cmd) != -1) {
        if (auto *dice = qobject_cast<DiceGadgetsView *>(m_dice.view.data()))
            dice->playDice(cmd.number);
    }
}

void GadgetsMessageHandler::onRaceStartReply()
{
    RaceGadgetStartCmd cmd;
    cmd.uid = qint32(getLocalUid());
    cmd.student = quint8(m_raceStart.value);
    if (sendToRoom(cmd) == -1)
        return;
    auto *race = qobject_cast<RaceGadgetsView *>(m_raceStart.view.data());
    if (!race)
        return;
    race->startRacing();
    // Only the owner's start opens an empty list; a student's own press must not wipe or create
    // one.
    if (m_raceStart.value == 0)
        m_raceResponders = QList<int>();
    race->setTotalPeople(ZoneFrameWrapper::instance()->GetStudentCount(false));
}

void GadgetsMessageHandler::onRaceFinishReply()
{
    RaceGadgetFinishCmd cmd;
    cmd.uid = m_raceFinish.value;
    if (sendToRoom(cmd) == -1)
        return;
    // From here on presses are no longer recorded and another finish is ignored until the next
    // start.
    m_raceResponders.reset();
    if (auto *race = qobject_cast<RaceGadgetsView *>(m_raceFinish.view.data())) {
        race->setWinnerId(cmd.uid);
        race->setWinnerName(getGadgetUserName(cmd.uid));
        race->finishRacing();
    }
}

void GadgetsMessageHandler::onRaceChosenReply()
{
    GadgetDestroyCmd cmd;
    cmd.type = int(GadgetsId::Race);
    if (sendToRoom(cmd) == -1)
        return;
    auto *race = qobject_cast<RaceGadgetsView *>(m_raceChosen.view.data());
    if (!race)
        return;
    // Read before the restart below is scheduled; -1 and 0 both mean there is nobody to put on
    // stage.
    const int winner = race->winnerId();
    if (winner > 0 && !PStageManager::getInstance()->setUserHeadState(uint(winner), true))
        LOG_INFO(QStringLiteral("winner not put on stage:uid=%1").arg(winner));
    QPointer<RaceGadgetsView> guarded(race);
    // The restart is dropped if the view is destroyed within the delay.
    QTimer::singleShot(kRestartDelayMs, race, [guarded] {
        if (guarded)
            guarded->restartRacing();
    });
}

void GadgetsMessageHandler::onTimerReply()
{
    TimerGadgetStartCmd cmd;
    cmd.time = m_timer.value;
    if (sendToRoom(cmd) == -1)
        return;
    auto *timer = qobject_cast<TimerGadgetsView *>(m_timer.view.data());
    if (!timer)
        return;
    timer->setValue(cmd.time);
    timer->startCountingDown();
    // The next timer the owner opens starts from this duration.
    if (timer->isOwner())
        GadgetsTimes::timerDefaultTime = cmd.time;
}

void GadgetsMessageHandler::onCloseReply()
{
    // The local panel closes whether or not the message can be sent.
    if (m_close.view)
        m_close.view->playClose();
    GadgetDestroyCmd cmd;
    cmd.type = m_close.value;
    sendToRoom(cmd);
}

// ---- received commands ----

void GadgetsMessageHandler::handleCommand(const BaseCmd *cmd)
{
    if (!cmd)
        return;
    switch (syncCmdType(cmd->type)) {
    case SyncCmdType::GadgetDestroyCmd:
        if (const auto *destroy = as<GadgetDestroyCmd>(cmd))
            m_manager->closeGadget(GadgetsId(destroy->type));
        break;
    case SyncCmdType::DiceGadgetPlayCmd:
        if (const auto *dice = as<DiceGadgetPlayCmd>(cmd)) {
            // 0 opens the dice, 1 to 6 roll it if it is already open, and larger numbers are only
            // logged.
            if (dice->number == 0)
                m_manager->createGadget(GadgetsId::Dice);
            else if (dice->number > kMaxDiceFace)
                LOG_WARNING(QStringLiteral("dice face out of range:%1").arg(dice->number));
            else if (auto *view = qobject_cast<DiceGadgetsView *>(m_manager->findGadget(GadgetsId::Dice)))
                view->playDice(dice->number);
        }
        break;
    case SyncCmdType::RaceGadgetStartCmd:
        if (const auto *start = as<RaceGadgetStartCmd>(cmd)) {
            // The teacher's own view was started by the server's reply, so the message is skipped
            // there. A student only gets the panel opened, while an observer also sees the race
            // running and the number of people.
            if (!start->student) {
                if (m_manager->isTeacher())
                    break;
                auto *race = qobject_cast<RaceGadgetsView *>(m_manager->createGadget(GadgetsId::Race));
                if (race && m_manager->isObserver()) {
                    race->startRacing();
                    race->setTotalPeople(ZoneFrameWrapper::instance()->GetStudentCount(false));
                }
                break;
            }
            if (m_manager->isStudent())
                break;
            // Where a list is kept, a repeated uid is neither listed nor counted twice. Without
            // one, as for an observer, each message raises the count.
            if (m_raceResponders) {
                if (m_raceResponders->contains(start->uid))
                    break;
                m_raceResponders->append(start->uid);
            }
            if (auto *race = qobject_cast<RaceGadgetsView *>(m_manager->findGadget(GadgetsId::Race)))
                race->increaseCurrentPeople();
        }
        break;
    case SyncCmdType::RaceGadgetFinishCmd:
        if (const auto *finish = as<RaceGadgetFinishCmd>(cmd)) {
            if (auto *race = qobject_cast<RaceGadgetsView *>(m_manager->findGadget(GadgetsId::Race))) {
                race->setWinnerId(finish->uid);
                race->setWinnerName(getGadgetUserName(finish->uid));
                race->finishRacing();
            }
        }
        break;
    case SyncCmdType::TimerGadgetStartCmd:
        if (const auto *start = as<TimerGadgetStartCmd>(cmd)) {
            if (auto *timer = qobject_cast<TimerGadgetsView *>(m_manager->createGadget(GadgetsId::Timer))) {
                // The time comes from another client, so it is held to what the dial can show:
                // 4000 becomes 3599 and -5 becomes 0.
                timer->setValue(qBound(0, start->time, kMaxTimerSeconds));
                timer->startCountingDown();
            }
        }
        break;
    default: break;
    }
}

} // namespace KX
