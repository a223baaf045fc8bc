/*
 * Tracks one view per gadget and wires each new one according to the local role. User actions
 * travel from a view to the message handler, which asks the server; received commands go through
 * handleCommand to the same handler, which calls back into createGadget, findGadget and
 * closeGadget. Canvas and role must be set before setInitialState, because the views it restores
 * are built from them. After reset, createGadget refuses again until setInitialState has run once
 * more.
 */
#include "gadgetsmanager.h"

#include "dicegadgetsview.h"
#include "gadgetsmessagehandler.h"
#include "racegadgetsview.h"
#include "timergadgetsview.h"
#include "wyxlog.h"

#include <QDateTime>
#include <QDebug>
#include <QTimer>

#include <climits>

namespace KX {

namespace {
// Seconds used when the course's tool state carries 0, or for the timer a negative value.
constexpr int kDefaultRaceTotal = 5;
constexpr int kDefaultRacePrepare = 3;
constexpr int kDefaultTimer = 60;
// The dials show at most 59:59.
constexpr int kMaxTimerSeconds = 59 * 60 + 59;

// Seconds from the server, kept in a range the views and their timers can take.
int seconds(qint64 value) { return int(qBound<qint64>(0, value, INT_MAX / 1000)); }
} // namespace

GadgetsManager *GadgetsManager::getInstance()
{
    static GadgetsManager *manager = new GadgetsManager;
    return manager;
}

GadgetsManager::GadgetsManager()
    : m_random(quint32(QDateTime::currentDateTime().toSecsSinceEpoch()))
{
    registerTimerGadgetType();
    m_handler = new GadgetsMessageHandler(this);
}

void GadgetsManager::setCanvasView(QWidget *canvas) { m_canvas = canvas; }

void GadgetsManager::setLocalRole(int role) { m_role = role; }

GadgetsView *GadgetsManager::findGadget(GadgetsId id) const { return m_views.value(id); }

// The view stays in m_views while the closing animation plays; its entry goes when the object is
// destroyed.
void GadgetsManager::closeGadget(GadgetsId id)
{
    if (GadgetsView *view = findGadget(id))
        view->playClose();
}

GadgetsView *GadgetsManager::buildView(GadgetsId id)
{
    switch (id) {
    case GadgetsId::Timer: {
        auto *timer = new TimerGadgetsView(m_canvas);
        if (m_role == TeacherRole)
            connect(timer, &TimerGadgetsView::startButtonClicked, m_handler,
                    &GadgetsMessageHandler::onTimerGadgetStartButtonClicked);
        return timer;
    }
    case GadgetsId::Race: {
        // Connected for every role, since a student's press arrives by the same signal; the
        // handler tells the two apart by the view's owner flag.
        auto *race = new RaceGadgetsView(m_canvas);
        connect(race, &RaceGadgetsView::raceStarted, m_handler, &GadgetsMessageHandler::onRaceGadgetStartButtonClicked);
        if (m_role == TeacherRole) {
            connect(race, &RaceGadgetsView::raceChosen, m_handler,
                    &GadgetsMessageHandler::onRaceGadgetChosenButtonClicked);
            connect(race, &RaceGadgetsView::raceFinished, m_handler,
                    &GadgetsMessageHandler::onRaceGadgetFinishButtonClicked);
        }
        return race;
    }
    default: {
        auto *dice = new DiceGadgetsView(m_canvas);
        if (m_role == TeacherRole) {
            connect(dice, &DiceGadgetsView::diceClicked, m_handler, &GadgetsMessageHandler::onDiceGadgetDiceClicked);
            // A dice restored on entering is not announced again.
            if (m_initialized)
                connect(dice, &GadgetsView::shown, m_handler, &GadgetsMessageHandler::onDiceGadgetShown);
        }
        return dice;
    }
    }
}

GadgetsView *GadgetsManager::createGadget(GadgetsId id)
{
    if (!m_initialized && !m_initializing) {
        qWarning() << "createGadget failed, m_initialized: " << m_initialized << ",m_initializing: " << m_initializing;
        return nullptr;
    }
    // Any other number becomes the dice, matching buildView's default case, so the key always
    // agrees with the type of view stored under it.
    if (id != GadgetsId::Timer && id != GadgetsId::Race)
        id = GadgetsId::Dice;
    GadgetsView *view = m_views.value(id);
    if (!view) {
        view = buildView(id);
        // An observer sees the owner's layout, but setObserver disables its QML input. Code that
        // means the real owner therefore has to test both flags.
        if (m_role == ObserverRole) {
            view->setOwner(true);
            view->setObserver(true);
        } else {
            view->setOwner(m_role == TeacherRole);
        }
        m_views.insert(id, view);
        // The comparison matters after reset: a new view may already be stored under this id when
        // the old one's deferred deletion runs, and its entry must stay.
        connect(view, &QObject::destroyed, this, [this, id, view] {
            if (m_views.value(id) == view)
                m_views.remove(id);
        });
        if (m_role == TeacherRole)
            connect(view, &GadgetsView::closed, m_handler, &GadgetsMessageHandler::onGadgetClosed);
    }
    if (view->isVisible()) {
        view->raise();
        if (m_role == TeacherRole)
            view->playShake();
    } else {
        // A new view is hidden by its constructor, so it takes this path; the widget itself
        // appears once QML answers with aboutToShow.
        view->playShow();
        view->raise();
    }
    return view;
}

void GadgetsManager::onGadgetViewDestroyed()
{
    QObject *gone = sender();
    for (auto it = m_views.begin(); it != m_views.end(); ++it) {
        if (it.value() == gone) {
            m_views.erase(it);
            return;
        }
    }
}

void GadgetsManager::handleCommand(const BaseCmd *cmd)
{
    if (m_handler)
        m_handler->handleCommand(cmd);
}

void GadgetsManager::setInitialState(const WYXHttp::RspCourseTool &tool)
{
    WYX_AUTO_TIMER();
    // Lets createGadget work during the restore while m_initialized is still false on entering,
    // which keeps buildView from announcing a restored dice.
    m_initializing = true;
    if (tool.dice.dice_value != -1) {
        if (auto *dice = qobject_cast<DiceGadgetsView *>(createGadget(GadgetsId::Dice)))
            dice->modifyDice(tool.dice.dice_value);
    }
    // The race times must be set before restoreRace and the default timer time before the timer is
    // created, because views read them while being built.
    GadgetsTimes::raceTotalTime = tool.buzzer.total_duration == 0 ? kDefaultRaceTotal : seconds(tool.buzzer.total_duration);
    GadgetsTimes::racePrepareTime =
        tool.buzzer.countdown_duration == 0 ? kDefaultRacePrepare : seconds(tool.buzzer.countdown_duration);
    if (tool.buzzer.remain_duration != -1 && m_role == TeacherRole)
        restoreRace(tool.buzzer);
    if (m_role == TeacherRole)
        GadgetsTimes::timerDefaultTime =
            tool.counter.counter_value <= 0 ? kDefaultTimer : qMin(tool.counter.counter_value, kMaxTimerSeconds);
    // -1 means no timer, 0 one that has run out, and anything else the seconds left: 90 resumes at
    // 90, while 5000 is cut to 3599.
    if (tool.counter.remain_duration != -1) {
        if (auto *timer = qobject_cast<TimerGadgetsView *>(createGadget(GadgetsId::Timer))) {
            if (tool.counter.remain_duration != 0) {
                timer->setValue(qMin(seconds(tool.counter.remain_duration), kMaxTimerSeconds));
                timer->setClockStatus(TimerGadgetsView::Running);
                timer->startCountingDown();
            } else {
                timer->setClockStatus(TimerGadgetsView::Finished);
            }
        }
    }
    m_initialized = true;
    m_initializing = false;
}

void GadgetsManager::restoreRace(const WYXHttp::BuzzerInfo &buzzer)
{
    auto *race = qobject_cast<RaceGadgetsView *>(createGadget(GadgetsId::Race));
    if (!race)
        return;
    // The winner is already drawn, so the result is shown directly and neither responders nor a
    // timer are needed.
    if (buzzer.choice_uid != 0) {
        race->setWinnerId(buzzer.choice_uid);
        race->setWinnerName(getGadgetUserName(buzzer.choice_uid));
        race->finishRacing();
        return;
    }
    // Still answering: hidden until the window is over, then the winner is drawn as usual.
    race->hide();
    // Without this list the handler would ignore the raceFinished emitted below and no winner
    // would be drawn.
    m_handler->setRaceResponders(buzzer.uid_list);
    // Parented to the race view, so closing the view or calling reset also ends the wait.
    auto *timer = new QTimer(race);
    timer->setObjectName(QStringLiteral("RaceRestoreTimer"));
    timer->setSingleShot(true);
    QPointer<RaceGadgetsView> guarded(race);
    connect(timer, &QTimer::timeout, race, [guarded] {
        if (!guarded)
            return;
        guarded->playShow();
        // Emitted on the view itself because the handler's slot finds its race through sender().
        emit guarded->raceFinished();
    });
    // The product fits an int: seconds() returns at most 2147483, which gives 2147483000 ms.
    timer->start(seconds(buzzer.remain_duration) * 1000);
}

void GadgetsManager::reset()
{
    m_canvas = nullptr;
    m_initialized = false;
    m_initializing = false;
    // A new handler starts without pending request ids or responders, so a late reply from the
    // previous room matches nothing. Deleting the old one also cuts the views' connections to it.
    if (m_handler) {
        delete m_handler;
        m_handler = new GadgetsMessageHandler(this);
    }
    // Deletion waits for the event loop, so a view that is still emitting a signal is not
    // destroyed under it; clearing the hash at once lets the next createGadget build anew.
    for (GadgetsView *view : qAsConst(m_views))
        view->deleteLater();
    m_views.clear();
}

} // namespace KX
