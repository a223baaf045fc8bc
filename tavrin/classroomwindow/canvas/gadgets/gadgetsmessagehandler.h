#pragma once

#include "finishdata.h"
#include "gadgetsid.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <optional>

namespace KX {

struct BaseCmd;
class GadgetsManager;
class GadgetsView;

// Turns the teacher's gadget actions into tool requests, accepted replies into room messages,
// and received messages into changes of the local views.
class GadgetsMessageHandler : public QObject
{
    Q_OBJECT
public:
    explicit GadgetsMessageHandler(GadgetsManager *manager);

    void handleCommand(const BaseCmd *cmd);
    // Installs the responders of a restored race, unless a list is there already.
    void setRaceResponders(const QList<int> &uids);
    const std::optional<QList<int>> &raceResponders() const { return m_raceResponders; }
    // The winner among the responders, the earlier ones more likely; -1 when nobody pressed.
    int pickRaceWinner();

public slots:
    void onDiceGadgetShown();
    void onDiceGadgetDiceClicked();
    void onRaceGadgetStartButtonClicked();
    void onRaceGadgetFinishButtonClicked();
    void onRaceGadgetChosenButtonClicked();
    void onTimerGadgetStartButtonClicked();
    void onGadgetClosed();
    void onRequestFinished(WYXHttp::FinishData data);

private:
    // The latest request of one kind and the view that asked.
    struct Pending
    {
        QUuid id;
        QPointer<GadgetsView> view;
        int value = 0;
    };

    void onDiceReply(const WYXHttp::FinishData &data);
    void onRaceStartReply();
    void onRaceFinishReply();
    void onRaceChosenReply();
    void onTimerReply();
    void onCloseReply();

    GadgetsManager *m_manager;
    std::optional<QList<int>> m_raceResponders;
    Pending m_dice;
    Pending m_raceStart; // value: 1 for a student's press
    Pending m_raceFinish; // value: the drawn winner
    Pending m_raceChosen;
    Pending m_timer; // value: the seconds
    Pending m_close; // value: the gadget id
};

// The local room user's uid, 0 when there is none.
uint getLocalUid();
// A uid's name as the gadgets show it: empty for -1, "UID:<n>" for someone unknown.
QString getGadgetUserName(int uid);

} // namespace KX
