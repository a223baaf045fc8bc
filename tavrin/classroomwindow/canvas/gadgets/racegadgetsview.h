#pragma once

#include "gadgetsview.h"

namespace KX {

// The race: the teacher starts it, students press to answer, the teacher's view draws the
// winner when the answering window is over.
class RaceGadgetsView : public GadgetsView
{
    Q_OBJECT
public:
    explicit RaceGadgetsView(QWidget *parent);

    void startRacing();
    void finishRacing();
    void restartRacing();
    void increaseCurrentPeople();
    void setWinnerId(int uid);
    void setWinnerName(const QString &name);
    void setTotalPeople(int count);
    int winnerId() const;
    // The file name of the screen shown, e.g. "RaceStartView.qml".
    QString currentScreen() const;

signals:
    void raceChosen();
    void raceStarted();
    void raceFinished();

public slots:
    void onRaceClicked();
};

} // namespace KX
