#pragma once

#include "gadgetsview.h"

namespace KX {

// The dice: its owner clicks it to roll; everyone sees the roll the server agreed.
class DiceGadgetsView : public GadgetsView
{
    Q_OBJECT
public:
    explicit DiceGadgetsView(QWidget *parent);

    // Plays the rolling animation ending on that face.
    void playDice(int number);
    // Shows that face at once; 0 (nothing rolled yet) shows 1.
    void modifyDice(int number);
    int face() const;

signals:
    void diceClicked();

public slots:
    void onDiceClicked();
};

} // namespace KX
