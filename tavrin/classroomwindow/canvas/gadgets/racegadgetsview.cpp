/*
 * Forwards race commands to the QML root and the "main" object as method calls or "$" property
 * writes, and passes main's signals on as its own. The winner id and the current screen live in
 * the QML and are read back on demand, so a missing object gives 0 or an empty string.
 */
#include "racegadgetsview.h"

namespace KX {

namespace {
const QString kRoot = QStringLiteral("RootObject");
const QString kMain = QStringLiteral("main");
} // namespace

RaceGadgetsView::RaceGadgetsView(QWidget *parent)
    : GadgetsView(QStringLiteral("Gadgets/Race/RaceGadgetView.qml"), GadgetsId::Race, 1, parent)
{
    if (QObject *main = qmlObject(kMain)) {
        connect(main, SIGNAL(raceChosen()), this, SIGNAL(raceChosen()));
        connect(main, SIGNAL(raceStarted()), this, SIGNAL(raceStarted()));
        connect(main, SIGNAL(raceFinished()), this, SIGNAL(raceFinished()));
    }
    connectQml(QStringLiteral("drag"), SIGNAL(clicked(QQuickMouseEvent *)), SLOT(onRaceClicked()));
    setQmlProperty(kRoot, "$raceTotalTime", GadgetsTimes::raceTotalTime);
    setQmlProperty(kRoot, "$racePrepareTime", GadgetsTimes::racePrepareTime);
}

void RaceGadgetsView::startRacing() { invokeQml(kMain, "startRacing"); }
void RaceGadgetsView::finishRacing() { invokeQml(kMain, "finishRacing"); }
void RaceGadgetsView::restartRacing() { invokeQml(kMain, "restartRacing"); }
void RaceGadgetsView::increaseCurrentPeople() { invokeQml(kRoot, "increaseCurrentPeople"); }
void RaceGadgetsView::setWinnerId(int uid) { setQmlProperty(kRoot, "$raceWinnerId", uid); }
void RaceGadgetsView::setWinnerName(const QString &name) { setQmlProperty(kRoot, "$raceWinnerName", name); }
void RaceGadgetsView::setTotalPeople(int count) { setQmlProperty(kRoot, "$raceTotalPeople", count); }
int RaceGadgetsView::winnerId() const { return qmlProperty(kRoot, "$raceWinnerId").toInt(); }
QString RaceGadgetsView::currentScreen() const { return qmlProperty(kMain, "screen").toString(); }

void RaceGadgetsView::onRaceClicked()
{
    // Dragging uses the same area, so a press that moved the panel 10 px or more must not count as
    // a race press.
    if (isClick())
        invokeQml(kMain, "triggerButtonClick");
}

} // namespace KX
