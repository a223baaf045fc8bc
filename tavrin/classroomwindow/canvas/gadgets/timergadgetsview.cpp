/*
 * Runs the countdown in the QML box and adds the end sound from C++. Construction queues the
 * default time; a value or status set by the owner before the event loop turns keeps that default
 * out of the box. startCountingDown relies on m_seconds, which mirrors the last value sent to the
 * box, to schedule one of two single-shot timers, and hiding the indicator stops the sound.
 */
#include "timergadgetsview.h"

#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

namespace KX {

namespace {
const QString kMain = QStringLiteral("main");
const QString kBox = QStringLiteral("box");
constexpr int kWarningSeconds = 3;
} // namespace

TimerGadgetsView::TimerGadgetsView(QWidget *parent)
    : GadgetsView(QStringLiteral("Gadgets/Timer/TimerGadgetView.qml"), GadgetsId::Timer, 2, parent)
{
    if (QObject *buttons = qmlObject(QStringLiteral("buttons")))
        connect(buttons, SIGNAL(startButtonClicked()), this, SIGNAL(startButtonClicked()));
    connectQml(QStringLiteral("indicator"), SIGNAL(shown()), SLOT(onIndicatorShown()));
    connectQml(QStringLiteral("indicator"), SIGNAL(hidden()), SLOT(onIndicatorHidden()));
    // After the creator has set the owner flags.
    QTimer::singleShot(0, this, &TimerGadgetsView::applyDefaultTime);
}

TimerGadgetsView::~TimerGadgetsView() = default;

void TimerGadgetsView::applyDefaultTime()
{
    if (isOwner() && m_fresh) {
        m_fresh = false;
        invokeQml(kBox, "setValue", {GadgetsTimes::timerDefaultTime});
        m_seconds = GadgetsTimes::timerDefaultTime;
    }
    if (isOwner())
        setQmlProperty(kMain, "$clockTime", GadgetsTimes::timerDefaultTime);
}

void TimerGadgetsView::setValue(int seconds)
{
    // The owner flag has to be set first: a value given while isOwner() is false leaves m_fresh
    // set, and the queued default replaces it if ownership comes before that runs.
    if (isOwner())
        m_fresh = false;
    invokeQml(kBox, "setValue", {seconds});
    m_seconds = seconds;
}

void TimerGadgetsView::setClockStatus(int status)
{
    if (isOwner())
        m_fresh = false;
    invokeQml(kMain, "setClockStatus", {status});
}

int TimerGadgetsView::clockStatus() const { return qmlProperty(kMain, "$clockStatus").toInt(); }

int TimerGadgetsView::currentTime() const { return qmlProperty(kBox, "currentTime").toInt(); }

QObject *TimerGadgetsView::countTimer() const { return qmlObject(QStringLiteral("countTimer")); }

void TimerGadgetsView::startCountingDown()
{
    invokeQml(kBox, "startCountingDown");
    // With 10 seconds, Timer.wav starts after 7000 ms and leaves 3 s for the end; with exactly 3
    // the test fails and TimerLess3s.wav starts after 3000 ms, at the end itself.
    if (m_seconds > kWarningSeconds)
        soundTimer(m_normalSoundTimer, QStringLiteral("qrc:/sound/Timer.wav"))->start((m_seconds - kWarningSeconds) * 1000);
    else
        soundTimer(m_shortSoundTimer, QStringLiteral("qrc:/sound/TimerLess3s.wav"))->start(m_seconds * 1000);
}

// Creates the timer on first use in the member passed by reference. The URL is bound at that
// moment, so each member must be used with the same URL throughout.
QTimer *TimerGadgetsView::soundTimer(QTimer *&timer, const QString &url)
{
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, url] { playSound(url); });
    }
    return timer;
}

void TimerGadgetsView::playSound(const QString &url)
{
    if (!m_sound) {
        m_sound = new QSoundEffect(this);
        m_sound->setVolume(1.0);
        m_sound->setLoopCount(1);
    }
    m_sound->setSource(QUrl(url));
    m_sound->play();
}

void TimerGadgetsView::onIndicatorShown() {}

void TimerGadgetsView::onIndicatorHidden()
{
    // Null while no end sound has played yet.
    if (m_sound)
        m_sound->stop();
}

} // namespace KX

#include <QtQml>

namespace KX {
void registerTimerGadgetType()
{
    static const int id = qmlRegisterUncreatableType<TimerGadgetsView>(
        "KX.TimerGadget", 1, 0, "TimerGadget", QStringLiteral("made by the gadget manager"));
    Q_UNUSED(id)
}
} // namespace KX
