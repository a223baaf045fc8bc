/*
 * Drives the dice's QML object named main: rolls and faces go in as QML calls, and its click
 * signal is passed on only when the panel was not dragged.
 */
#include "dicegadgetsview.h"

namespace KX {

namespace {
const QString kMain = QStringLiteral("main");
}

DiceGadgetsView::DiceGadgetsView(QWidget *parent)
    : GadgetsView(QStringLiteral("Gadgets/Dice/DiceGadgetView.qml"), GadgetsId::Dice, 1, parent)
{
    connectQml(kMain, SIGNAL(diceClicked()), SLOT(onDiceClicked()));
}

void DiceGadgetsView::playDice(int number) { invokeQml(kMain, "playDice", {number}); }

void DiceGadgetsView::modifyDice(int number) { invokeQml(kMain, "modifyDice", {number == 0 ? 1 : number}); }

// Reads 0 when the QML object or property is missing.
int DiceGadgetsView::face() const { return qmlProperty(kMain, "face").toInt(); }

void DiceGadgetsView::onDiceClicked()
{
    if (isClick())
        emit diceClicked();
}

} // namespace KX
