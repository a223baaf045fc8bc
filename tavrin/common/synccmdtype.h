#pragma once

#include <QtGlobal>

namespace KX {

// The type numbers of the room's sync commands, named after the command class each one
// selects. The numbers travel in the JSON envelope's "type" as they stand: never renumber.
enum class SyncCmdType : qint32 {
    ChatEvent = 1,
    HandupCmd = 2,
    WindowStateSyncCmd = 3,
    CWMetaSyncCmd = 4,
    CWStateSyncCmd = 5,
    CWTotalStateSyncCmd = 6,
    PraiseCmd = 7,
    ReportEchoCmd = 8,
    UserCameraStateCmd = 9,
    RotateStageData = 10,
    PraiseRankingData = 11,
    AnswerCardSyncCmd = 12,
    ScoreSyncCmd = 13,
    GadgetDestroyCmd = 20,
    DiceGadgetPlayCmd = 21,
    RaceGadgetStartCmd = 22,
    RaceGadgetFinishCmd = 23,
    TimerGadgetStartCmd = 24,
    PPTTriggerSyncCommand = 30,
    AnswerSheetUserCmd = 40,
    AnswerSheetBoardCmd = 41,
    AnswerSheetActionCmd = 42,
    UserAFKStateChangedCmd = 43,
    PKMetaSyncCmd = 44,
    UserDeviceAuthorizationStateCmd = 45,
    PreOpenCameraCmd = 46,
};

// The number as it is written and compared on the wire.
constexpr qint32 wireType(SyncCmdType type) { return static_cast<qint32>(type); }

// A received number seen as a type; numbers that name no command stay out of every case label.
constexpr SyncCmdType syncCmdType(qint32 wire) { return static_cast<SyncCmdType>(wire); }

// A command's qint32 type field compared with a name, so that receivers never spell the number.
constexpr bool operator==(qint32 wire, SyncCmdType type) { return wire == wireType(type); }
constexpr bool operator==(SyncCmdType type, qint32 wire) { return wire == wireType(type); }
constexpr bool operator!=(qint32 wire, SyncCmdType type) { return !(wire == type); }
constexpr bool operator!=(SyncCmdType type, qint32 wire) { return !(wire == type); }

} // namespace KX
