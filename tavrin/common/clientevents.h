#pragma once

#include "http_wyx/wyxhttprequest.h"

namespace WYXHttp {

// One usage event of the classroom, as "event/report" sends it.
using EventData = ReqEventReport;

// What happened, as the service counts it. The values are fixed by the service.
enum EventId {
    // A participant's flag set / cleared by the room wrapper.
    EVENT_STAGE_ON = 10000,
    EVENT_STAGE_OFF = 10001,
    EVENT_MIC_ON = 10002,
    EVENT_MIC_OFF = 10003,
    EVENT_AUTH_ON = 10004,
    EVENT_AUTH_OFF = 10005,
    EVENT_PEN_ON = 10006,
    EVENT_PEN_OFF = 10007,
    EVENT_GROUP_STAGE_ON = 10008,
    EVENT_GROUP_STAGE_OFF = 10009,
    // param1: the message text.
    EVENT_CHAT_MESSAGE_SENT = 10010,
    // The chat flag: 10012 when set, 10011 when cleared.
    EVENT_CHAT_OFF = 10011,
    EVENT_CHAT_ON = 10012,
    EVENT_ROOM_CHAT_FORBIDDEN = 10013,
    EVENT_ROOM_CHAT_ALLOWED = 10014,
    EVENT_HAND_UP = 10015,
    EVENT_KICK_OUT = 10016,
    EVENT_STAGE_ROTATION_ON = 10017,
    EVENT_STAGE_ROTATION_OFF = 10018,
    EVENT_COURSEWARE_OPENED = 10020,
    // param1: the courseware's URL; not reported for web pages.
    EVENT_COURSEWARE_CLOSED = 10021,
    // param1: "1" or "0".
    EVENT_CANVAS_TOGGLE_BUTTON = 10022,
    EVENT_SCREEN_SHARE = 10023,
    EVENT_CANVAS_RECORD_STARTED = 10024,
    // extra_data: JSON object text with "resolution" and "format".
    EVENT_LOCAL_RECORD_STARTED = 10035,
    // extra_data: the same object with "stop_reason".
    EVENT_LOCAL_RECORD_STOPPED = 10037,
    EVENT_ALL_MIC_OFF = 10040,
    EVENT_ALL_MIC_ON = 10041,
    EVENT_ALL_OFF_STAGE = 10042,
    EVENT_BOARD_FILE_LOADED = 10044,
    EVENT_BOARD_SAVED = 10045,
    EVENT_BOARD_MEDIA_PLAYED = 10049,
    EVENT_BOARD_MEDIA_PAUSED = 10050,
    EVENT_REPLAY_OPENED = 10051,
    EVENT_ROOM_LEFT_WITH_COURSE_FLAG = 10052,
    EVENT_CLASSROOM_SWITCH_ON = 10053,
    EVENT_CLASSROOM_SWITCH_OFF = 10054,
    EVENT_HAND_UP_SETTING_ON = 10055,
    EVENT_HAND_UP_SETTING_OFF = 10056,
    EVENT_CLASS_ENTER_DATA = 10057,
    // param1: the reason number in decimal.
    EVENT_CLASSROOM_NOTIFICATION = 10058,
};

} // namespace WYXHttp
