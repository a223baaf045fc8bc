/*
 * Declares the tool box's visibility switches and its click signals. Each switch writes a property
 * of the QML root, and each signal repeats the QML signal of the same name.
 */
#pragma once

#include "boxview.h"

namespace KX {

// The grid of classroom tools. Every item starts hidden; the tool bar shows them by role.
class GadgetBoxView : public BoxView
{
    Q_OBJECT
public:
    GadgetBoxView(QWidget *anchor, QWidget *parent);

    // The state lives in the QML root and no copy is kept here. Without a root the call has no
    // effect, and Qt accepts a misspelled property name without an error.
    void setAnswerCardVisible(bool visible) { setRootProperty("answerCardBtnVisible", visible); }
    void setClockVisible(bool visible) { setRootProperty("clockBtnVisible", visible); }
    void setAnswerSheetVisible(bool visible) { setRootProperty("answerSheetBtnVisible", visible); }
    void setDiceVisible(bool visible) { setRootProperty("diceBtnVisible", visible); }
    void setRaceVisible(bool visible) { setRootProperty("raceBtnVisible", visible); }
    void setScreenShareVisible(bool visible) { setRootProperty("screenShareBtnVisible", visible); }
    // This property ends in ButtonVisible, unlike the BtnVisible of the others.
    void setPraiseListVisible(bool visible) { setRootProperty("praiseListButtonVisible", visible); }

signals:
    void diceButtonClicked();
    void raceButtonClicked();
    void clockButtonClicked();
    void answerCardButtonClicked();
    void answerSheetButtonClicked();
    void screenShareButtonClicked();
    void loadButtonClicked();
    void saveButtonClicked();
    void praiseListButtonClicked();
};

} // namespace KX
