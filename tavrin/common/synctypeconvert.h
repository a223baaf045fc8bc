#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include "synccmdtype.h"

#include <memory>

// The room's sync commands: small typed records that travel as one compact JSON document
// {"ver", "type", "to_uid", "data"} through the key-value store, control and chat messages.
// Fields carry the names of their JSON keys. Every class is a plain value with a virtual
// destructor only, so receivers tell them apart by type number and downcast.
namespace KX {

struct BaseCmd
{
    explicit BaseCmd(qint32 cmdType = 0) : type(cmdType) {}
    explicit BaseCmd(SyncCmdType cmdType) : type(wireType(cmdType)) {}
    virtual ~BaseCmd() = default;

    qint32 to_uid = 0;
    qint32 ver = 1;
    qint32 type = 0;
};

// Element records held in lists.
struct CWBookmark
{
    qint32 pos = 0;
    QString desc;
};

struct BigViewState
{
    qint32 uid = 0;
    qint32 x = 0;
    qint32 y = 0;
    qint32 index = 0;
    qint32 state = 0;
    qint32 width = 0;
    qint32 height = 0;
    qint32 position = -1;
};

struct PKGroupScore
{
    qint32 id = -1;
    qint32 praise_count = 0;
};

struct ShapeSyncPoint
{
    qint32 p = 0; // board page of the point
    qint32 x = 0;
    qint32 y = 0;
};

// Type 1. The text is kept as UTF-8 in a fixed NUL-terminated buffer: at most 255 bytes.
struct ChatEvent : BaseCmd
{
    ChatEvent() : BaseCmd(SyncCmdType::ChatEvent) {}
    qint32 uid = 0;
    char msg[256] = {};
};

struct HandupCmd : BaseCmd
{
    HandupCmd() : BaseCmd(SyncCmdType::HandupCmd) {}
    qint32 uid = 0;
};

struct WindowStateSyncCmd : BaseCmd
{
    WindowStateSyncCmd() : BaseCmd(SyncCmdType::WindowStateSyncCmd) {}
    qint32 state = 0;
};

struct CWMetaSyncCmd : BaseCmd
{
    CWMetaSyncCmd() : BaseCmd(SyncCmdType::CWMetaSyncCmd) {}
    qint32 cw_id = 0;
    qint32 cw_zorder = 0;
    qint32 cw_type = 0;
    qint32 cw_flags = 0;
    qint32 uid = 0;
    QString cw_name;
    QString cw_netpath;
    QString cw_ori_url;
    QString cw_conv_url;
    QString cw_package_url;
    QVector<CWBookmark> bookmark;
};

// Type 5: the state of one open courseware; cw_cmd_type names the subclass.
struct CWStateSyncCmd : BaseCmd
{
    explicit CWStateSyncCmd(qint32 cmdType = 0) : BaseCmd(SyncCmdType::CWStateSyncCmd), cw_cmd_type(cmdType) {}
    qint32 cw_cmd_type = 0;
    qint32 cw_id = 0;
    qint32 cw_zorder = 0;
    qint32 cw_sync_type = 0;
};

struct MainViewSyncCommand : CWStateSyncCmd
{
    MainViewSyncCommand() : CWStateSyncCmd(2) {}
    qint32 pos = 0;
};

struct PPTSyncCommand : CWStateSyncCmd
{
    PPTSyncCommand() : CWStateSyncCmd(3) {}
    qint32 step = -1;
    qint32 slide = -1;
    qint32 flag = 0;
};

struct PDFSyncCommand : CWStateSyncCmd
{
    PDFSyncCommand() : CWStateSyncCmd(4) {}
    qint32 page = 0;
    qint32 offset = 0;
};

struct MediaSyncCommand : CWStateSyncCmd
{
    MediaSyncCommand() : CWStateSyncCmd(5) {}
    qint32 pos = 0;
    qint32 flag = 0;
    bool necessary = true;
};

struct H5CWSyncCommand : CWStateSyncCmd
{
    H5CWSyncCommand() : CWStateSyncCmd(6) {}
    qint32 total_page = 0;
    qint32 curr_page = 0;
    qint32 flag = 0;
};

struct RcCWSyncCommand : CWStateSyncCmd
{
    RcCWSyncCommand() : CWStateSyncCmd(7) {}
    QString data;
};

// cw_cmd_type 1: one change of one board object; object_type names the subclass.
struct BoardSyncEvent : CWStateSyncCmd
{
    explicit BoardSyncEvent(quint8 objectType = 0xFF) : CWStateSyncCmd(1), object_type(objectType) {}
    quint8 object_type = 0xFF;
    qint32 z = 0;
    qint16 page = 0;
    qint16 object_id = 0;
    qint32 creator_id = 0;
    // Set by the receiver for an event it applies at once; never travels.
    bool incremental = false;
};

// A block of object ids [base, limit] claimed by one participant.
struct BoardTagSyncEvent : BoardSyncEvent
{
    BoardTagSyncEvent() : BoardSyncEvent(0) {}
    qint32 base = 0;
    qint32 limit = 0;
};

struct BoardTextSyncEvent : BoardSyncEvent
{
    BoardTextSyncEvent() : BoardSyncEvent(1) {}
    qint32 pos_x = 0;
    qint32 pos_y = 0;
    quint16 width = 0;
    quint16 height = 0;
    quint8 color = 0;
    QString value;
    quint8 font_size = 0;
};

struct BoardPictureSyncEvent : BoardSyncEvent
{
    BoardPictureSyncEvent() : BoardSyncEvent(2) {}
    qint32 pos_x = 0;
    qint32 pos_y = 0;
    quint16 width = 0;
    quint16 height = 0;
    QString path;
    qint32 angle = 0;
};

// object_type 3: a shape given by two points; 4: a polyline given by all its points.
struct BoardShapeSyncEvent : BoardSyncEvent
{
    explicit BoardShapeSyncEvent(quint8 objectType = 3) : BoardSyncEvent(objectType) {}
    qint32 type = 0;
    qint32 width = 0;
    qint32 style = 0;
    qint32 color = 0;
    QVector<ShapeSyncPoint> points;
};

struct BoardMultimediaSyncEvent : BoardSyncEvent
{
    explicit BoardMultimediaSyncEvent(quint8 objectType = 0xFF) : BoardSyncEvent(objectType) {}
    qint32 key = 0;
    qint32 pos = 0;
    qint32 time = 0;
    bool loop = false;
    bool play = false;
    QString name;
    QString url;
    qint32 pos_x = 0;
    qint32 pos_y = 0;
};

struct BoardAudioSyncEvent : BoardMultimediaSyncEvent
{
    BoardAudioSyncEvent() : BoardMultimediaSyncEvent(5) {}
};

struct BoardVideoSyncEvent : BoardMultimediaSyncEvent
{
    BoardVideoSyncEvent() : BoardMultimediaSyncEvent(6) {}
    QString icon;
};

struct BoardPlayerSyncEvent : BoardMultimediaSyncEvent
{
    BoardPlayerSyncEvent() : BoardMultimediaSyncEvent(7) {}
    qint32 mid = 0;
    bool max = false;
    quint16 width = 0;
    quint16 height = 0;
};

struct BoardStickerSyncEvent : BoardSyncEvent
{
    BoardStickerSyncEvent() : BoardSyncEvent(8) {}
    qint32 type = 0;
    quint8 color = 0;
    quint16 width = 0;
    quint16 height = 0;
    qint32 pos_x = 0;
    qint32 pos_y = 0;
};

struct CWTotalStateSyncCmd : BaseCmd
{
    CWTotalStateSyncCmd() : BaseCmd(SyncCmdType::CWTotalStateSyncCmd) {}
    qint32 max_id = 0;
};

struct PraiseCmd : BaseCmd
{
    PraiseCmd() : BaseCmd(SyncCmdType::PraiseCmd) {}
    qint32 uid = 0;
};

struct ReportEchoCmd : BaseCmd
{
    ReportEchoCmd() : BaseCmd(SyncCmdType::ReportEchoCmd) {}
    qint32 uid = 0;
};

// Its list travels under "data" inside the data object.
struct UserCameraStateCmd : BaseCmd
{
    UserCameraStateCmd() : BaseCmd(SyncCmdType::UserCameraStateCmd) {}
    QVector<BigViewState> data;
};

struct RotateStageData : BaseCmd
{
    RotateStageData() : BaseCmd(SyncCmdType::RotateStageData) {}
    bool is_on = false;
    qint32 time = 0; // seconds
};

struct PraiseRankingData : BaseCmd
{
    PraiseRankingData() : BaseCmd(SyncCmdType::PraiseRankingData) {}
};

// The card's state travels under the data key "type"; BaseCmd::type stays the type number 12.
struct AnswerCardSyncCmd : BaseCmd
{
    AnswerCardSyncCmd() : BaseCmd(SyncCmdType::AnswerCardSyncCmd) {}
    QVector<QString> options;
    QVector<QString> results;
    qint32 state = 0;
};

struct ScoreSyncCmd : BaseCmd
{
    ScoreSyncCmd() : BaseCmd(SyncCmdType::ScoreSyncCmd) {}
    quint32 uid = 0;
    QString user_name;
    QString item_url;
};

// "type" here is the gadget's id, not the command's type number.
struct GadgetDestroyCmd : BaseCmd
{
    GadgetDestroyCmd() : BaseCmd(SyncCmdType::GadgetDestroyCmd) {}
    qint32 type = 0;
};

struct DiceGadgetPlayCmd : BaseCmd
{
    DiceGadgetPlayCmd() : BaseCmd(SyncCmdType::DiceGadgetPlayCmd) {}
    quint8 number = 0;
};

struct RaceGadgetStartCmd : BaseCmd
{
    RaceGadgetStartCmd() : BaseCmd(SyncCmdType::RaceGadgetStartCmd) {}
    qint32 uid = 0;
    quint8 student = 0;
};

struct RaceGadgetFinishCmd : BaseCmd
{
    RaceGadgetFinishCmd() : BaseCmd(SyncCmdType::RaceGadgetFinishCmd) {}
    qint32 uid = 0;
};

struct TimerGadgetStartCmd : BaseCmd
{
    TimerGadgetStartCmd() : BaseCmd(SyncCmdType::TimerGadgetStartCmd) {}
    qint32 time = 0;
};

struct PPTTriggerSyncCommand : BaseCmd
{
    PPTTriggerSyncCommand() : BaseCmd(SyncCmdType::PPTTriggerSyncCommand) {}
    qint32 cw_id = -1;
    QString element_id;
    qint32 flag = 0;
    qint32 value = 0;
};

struct AnswerSheetUserCmd : BaseCmd
{
    AnswerSheetUserCmd() : BaseCmd(SyncCmdType::AnswerSheetUserCmd) {}
    qint32 id = 0;
    qint32 page = 0;
    QString nick_name;
    QString group_name;
};

struct AnswerSheetBoardCmd : BaseCmd
{
    AnswerSheetBoardCmd() : BaseCmd(SyncCmdType::AnswerSheetBoardCmd) {}
    qint32 boardId = 0;
};

struct AnswerSheetActionCmd : BaseCmd
{
    AnswerSheetActionCmd() : BaseCmd(SyncCmdType::AnswerSheetActionCmd) {}
    qint32 page = 0;
    qint32 action = 0;
};

// Only received: the writer gives it an empty data object.
struct UserAFKStateChangedCmd : BaseCmd
{
    UserAFKStateChangedCmd() : BaseCmd(SyncCmdType::UserAFKStateChangedCmd) {}
    qint32 uid = 0;
    qint32 state = 0;
};

struct PKMetaSyncCmd : BaseCmd
{
    PKMetaSyncCmd() : BaseCmd(SyncCmdType::PKMetaSyncCmd) {}
    bool available = true;
    QVector<PKGroupScore> groups;
    qint32 user_info_length = 7;
};

// Only received: the writer gives it an empty data object.
struct UserDeviceAuthorizationStateCmd : BaseCmd
{
    UserDeviceAuthorizationStateCmd() : BaseCmd(SyncCmdType::UserDeviceAuthorizationStateCmd) {}
    quint32 state_bits = 0;
};

struct PreOpenCameraCmd : BaseCmd
{
    PreOpenCameraCmd() : BaseCmd(SyncCmdType::PreOpenCameraCmd) {}
};

// The command read from one JSON document, or null when the bytes are no command.
std::shared_ptr<BaseCmd> ConvertJsonToSyncCmd(QByteArray data);

// The compact JSON text of a command. A type number without a class, or a command whose
// class is not the one its numbers name, is written with an empty data object.
QByteArray ConvertSyncCmdToJson(const BaseCmd *cmd);

// Rewrites the legacy course-file host names to the current one, in place.
void replaceUrl(QString &url);

} // namespace KX

Q_DECLARE_METATYPE(KX::AnswerCardSyncCmd)
Q_DECLARE_METATYPE(KX::ScoreSyncCmd)
Q_DECLARE_METATYPE(std::shared_ptr<KX::BaseCmd>)
