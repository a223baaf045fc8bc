/*
 * Builds the requests about courses, from creating and listing them to the classroom tools. A
 * create function gets a fresh action from make(), stores its arguments in the members and returns
 * it. Later postData() picks the members that belong to the type and apiPath() picks the path,
 * both by the type number. Members are shared between types, so a value means only what the type's
 * case in postData() makes of it. A new type needs a create function, a path and, if it sends
 * anything, a body case.
 */
#include "pcourserequestaction.h"

namespace {
using Action = PCourseRequestAction;

// Common start of the create functions. Types that concern no single course leave course_id empty,
// and their body cases do not send it. The action has no parent, so no QObject parent will delete
// it.
Action *make(int type, const QString &course_id = QString())
{
    auto *action = new Action(type);
    action->m_courseId = course_id;
    return action;
}

QJsonArray textArray(const QStringList &texts) { return QJsonArray::fromStringList(texts); }
} // namespace

PCourseRequestAction::PCourseRequestAction(int funType, QObject *parent) : PWyxBaseRequestAction(funType, parent) {}

Action *Action::createCreate() { return make(TYPE_CREATE); }

Action *Action::createFinish(const QString &course_id) { return make(TYPE_FINISH, course_id); }

// m_uids also serves createToolSheetEnd(), but here it is sent under "uids" and there under
// "user_list".
Action *Action::createGroupList(const QString &course_id, const QList<quint32> &uids)
{
    Action *action = make(TYPE_GROUP_LIST, course_id);
    action->m_uids = uids;
    return action;
}

// type is a filter value for the body and goes to m_listType; it is not the request type, which is
// TYPE_LIST.
Action *Action::createList(int type, int offset)
{
    Action *action = make(TYPE_LIST);
    action->m_listType = type;
    action->m_offset = offset;
    return action;
}

Action *Action::createInfo(const QString &course_id) { return make(TYPE_INFO, course_id); }

Action *Action::createRecordInfo(const QString &course_id) { return make(TYPE_RECORD_INFO, course_id); }

Action *Action::createRoomConnect(const QString &course_id, const QString &invitation_code)
{
    Action *action = make(TYPE_ROOM_CONNECT, course_id);
    action->m_invitationCode = invitation_code;
    return action;
}

// Progress comes before the id and both are int, so swapped arguments would compile without a
// warning.
Action *Action::createReplayReport(const QString &course_id, int replay_progress, int replay_id)
{
    Action *action = make(TYPE_REPLAY_REPORT, course_id);
    action->m_replayProgress = replay_progress;
    action->m_replayId = replay_id;
    return action;
}

Action *Action::createRoomEchoReport(const QString &course_id, bool headset)
{
    Action *action = make(TYPE_ROOM_ECHO_REPORT, course_id);
    action->m_headset = headset;
    return action;
}

Action *Action::createMemberList(const QString &course_id) { return make(TYPE_MEMBER_LIST, course_id); }

// Unlike the other create functions with a course id, this one takes operate_type first. course_id
// and path are both QString, so the compiler cannot catch a swap.
Action *Action::createCoursewareUpdate(int operate_type, const QString &course_id, const QString &path,
                                       int public_mode)
{
    Action *action = make(TYPE_COURSEWARE_UPDATE, course_id);
    action->m_operateType = operate_type;
    action->m_path = path;
    action->m_publicMode = public_mode;
    return action;
}

Action *Action::createMonitorAddr() { return make(TYPE_MONITOR_ADDR); }

Action *Action::createMonitorList(int org_id)
{
    Action *action = make(TYPE_MONITOR_LIST);
    action->m_orgId = org_id;
    return action;
}

// Shares m_orgId and the body case with createMonitorList(); only the path tells the two requests
// apart.
Action *Action::createOrgConfig(int org_id)
{
    Action *action = make(TYPE_ORG_CONFIG);
    action->m_orgId = org_id;
    return action;
}

Action *Action::createPraiseGive(const QString &course_id, quint32 uid)
{
    Action *action = make(TYPE_PRAISE_GIVE, course_id);
    action->m_uid = uid;
    return action;
}

Action *Action::createPraiseInfo(const QString &course_id) { return make(TYPE_PRAISE_INFO, course_id); }

Action *Action::createExternalSource() { return make(TYPE_EXTERNAL_SOURCE); }

Action *Action::createTool(const QString &course_id) { return make(TYPE_TOOL, course_id); }

Action *Action::createToolDestroy(const QString &course_id, int tool_type)
{
    Action *action = make(TYPE_TOOL_DESTROY, course_id);
    action->m_toolType = tool_type;
    return action;
}

Action *Action::createToolCardInfo(const QString &course_id) { return make(TYPE_TOOL_CARD_INFO, course_id); }

// Both lists go out as JSON arrays in the order given; nothing here checks that the results occur
// among the options.
Action *Action::createToolCardPrepare(const QString &course_id, const QStringList &card_option,
                                      const QStringList &card_result)
{
    Action *action = make(TYPE_TOOL_CARD_PREPARE, course_id);
    action->m_cardOption = card_option;
    action->m_cardResult = card_result;
    return action;
}

Action *Action::createToolCardCommit(const QString &course_id, int sequence, const QString &answer_result)
{
    Action *action = make(TYPE_TOOL_CARD_COMMIT, course_id);
    action->m_sequence = sequence;
    action->m_answerResult = answer_result;
    return action;
}

Action *Action::createToolSheetInfo(const QString &course_id) { return make(TYPE_TOOL_SHEET_INFO, course_id); }

Action *Action::createToolSheetStart(const QString &course_id) { return make(TYPE_TOOL_SHEET_START, course_id); }

Action *Action::createToolSheetEnd(const QString &course_id, const QList<quint32> &user_list)
{
    Action *action = make(TYPE_TOOL_SHEET_END, course_id);
    action->m_uids = user_list;
    return action;
}

Action *Action::createToolBuzzerCommit(const QString &course_id, int user_role)
{
    Action *action = make(TYPE_TOOL_BUZZER_COMMIT, course_id);
    action->m_userRole = user_role;
    return action;
}

// Sends the same body as createPraiseGive(), a course id and one uid, but to another path.
Action *Action::createToolBuzzerChoice(const QString &course_id, quint32 uid)
{
    Action *action = make(TYPE_TOOL_BUZZER_CHOICE, course_id);
    action->m_uid = uid;
    return action;
}

Action *Action::createToolCounterStart(const QString &course_id, int counter_value)
{
    Action *action = make(TYPE_TOOL_COUNTER_START, course_id);
    action->m_counterValue = counter_value;
    return action;
}

Action *Action::createToolDiceStart(const QString &course_id, int dice_value)
{
    Action *action = make(TYPE_TOOL_DICE_START, course_id);
    action->m_diceValue = dice_value;
    return action;
}

// The course id is held twice, in m_courseId and in m_pk. The body comes from m_pk alone, so a
// later change to m_courseId would not reach the server.
Action *Action::createToolPk(const WYXHttp::PKResultInfo &pk)
{
    Action *action = make(TYPE_TOOL_PK, pk.course_id);
    action->m_pk = pk;
    return action;
}

// Requests that only fetch something, such as info and list, are posted too, because their
// parameters travel in the JSON body.
int PCourseRequestAction::httpType() const { return PRequesDefines::HTTP_POST; }

// Fills the body with just the members the type needs. The order of the inserts does not matter,
// since QJsonObject sorts its keys.
QByteArray PCourseRequestAction::postData()
{
    const QString kCourseId = QStringLiteral("course_id");
    QJsonObject body;
    switch (m_data.requestInfo.id.funType) {
    // These types need nothing but the course id, so they share one case.
    case TYPE_FINISH:
    case TYPE_INFO:
    case TYPE_RECORD_INFO:
    case TYPE_MEMBER_LIST:
    case TYPE_PRAISE_INFO:
    case TYPE_TOOL:
    case TYPE_TOOL_CARD_INFO:
    case TYPE_TOOL_SHEET_INFO:
    case TYPE_TOOL_SHEET_START:
        body.insert(kCourseId, m_courseId);
        break;
    case TYPE_GROUP_LIST:
        body.insert(kCourseId, m_courseId);
        body.insert(QStringLiteral("uids"), uidArray(m_uids));
        break;
    case TYPE_LIST:
        body.insert(QStringLiteral("type"), m_listType);
        body.insert(QStringLiteral("offset"), m_offset);
        break;
    case TYPE_ROOM_CONNECT:
        body.insert(kCourseId, m_courseId);
        body.insert(QStringLiteral("invitation_code"), m_invitationCode);
        break;
    case TYPE_REPLAY_REPORT:
        body.insert(kCourseId, m_courseId);
        body.insert(QStringLiteral("replay_progress"), m_replayProgress);
        body.insert(QStringLiteral("replay_id"), m_replayId);
        break;
    case TYPE_ROOM_ECHO_REPORT:
        body.insert(kCourseId, m_courseId);
        // The flag sits one level down: with a headset the body holds "device_data": {"headset":
        // true}.
        body.insert(QStringLiteral("device_data"), QJsonObject{{QStringLiteral("headset"), m_headset}});
        break;
    case TYPE_COURSEWARE_UPDATE:
        body.insert(QStringLiteral("operate_type"), m_operateType);
        body.insert(kCourseId, m_courseId);
        body.insert(QStringLiteral("path"), m_path);
        body.insert(QStringLiteral("public_mode"), m_publicMode);
        break;
    case TYPE_MONITOR_LIST:
    case TYPE_ORG_CONFIG:
        body.insert(QStringLiteral("org_id"), m_orgId);
        break;
    case TYPE_PRAISE_GIVE:
    case TYPE_TOOL_BUZZER_CHOICE:
        body.insert(kCourseId, m_courseId);
        // QJsonValue has no constructor for quint32, and the plain value would be ambiguous
        // between the number types. qint64 holds every quint32 exactly.
        body.insert(QStringLiteral("uid"), static_cast<qint64>(m_uid));
        break;
    case TYPE_TOOL_DESTROY:
        body.insert(kCourseId, m_courseId);
        body.insert(QStringLiteral("tool_type"), m_toolType);
        break;
    case TYPE_TOOL_CARD_PREPARE:
        body.insert(kCourseId, m_courseId);
        body.insert(QStringLiteral("card_option"), textArray(m_cardOption));
        body.insert(QStringLiteral("card_result"), textArray(m_cardResult));
        break;
    case TYPE_TOOL_CARD_COMMIT:
        body.insert(kCourseId, m_courseId);
        body.insert(QStringLiteral("sequence"), m_sequence);
        body.insert(QStringLiteral("answer_result"), m_answerResult);
        break;
    case TYPE_TOOL_SHEET_END:
        body.insert(kCourseId, m_courseId);
        body.insert(QStringLiteral("user_list"), uidArray(m_uids));
        break;
    case TYPE_TOOL_BUZZER_COMMIT:
        body.insert(kCourseId, m_courseId);
        body.insert(QStringLiteral("user_role"), m_userRole);
        break;
    case TYPE_TOOL_COUNTER_START:
        body.insert(kCourseId, m_courseId);
        body.insert(QStringLiteral("counter_value"), m_counterValue);
        break;
    case TYPE_TOOL_DICE_START:
        body.insert(kCourseId, m_courseId);
        body.insert(QStringLiteral("dice_value"), m_diceValue);
        break;
    case TYPE_TOOL_PK:
        // Replaces the whole body instead of adding to it; the record writes its own course_id.
        body = m_pk.toJson();
        break;
    // A type with a path but no case here also ends up with an empty object, without any error.
    default:  // create, monitor/addr, external/source and unknown types
        break;
    }
    return jsonBody(body);
}

// Each case gives only the part after "course/". TYPE_TOOL_CARD_INFO, for example, becomes
// "course/tool/card/info".
QString PCourseRequestAction::apiPath()
{
    const char *path = nullptr;
    switch (m_data.requestInfo.id.funType) {
    case TYPE_CREATE: path = "create"; break;
    case TYPE_FINISH: path = "finish"; break;
    case TYPE_GROUP_LIST: path = "group/list"; break;
    case TYPE_LIST: path = "list"; break;
    case TYPE_INFO: path = "info"; break;
    case TYPE_RECORD_INFO: path = "record/info"; break;
    case TYPE_ROOM_CONNECT: path = "room/connect"; break;
    case TYPE_REPLAY_REPORT: path = "replay/report"; break;
    case TYPE_ROOM_ECHO_REPORT: path = "room/echo/report"; break;
    case TYPE_MEMBER_LIST: path = "member/list"; break;
    case TYPE_COURSEWARE_UPDATE: path = "courseware/update"; break;
    case TYPE_MONITOR_ADDR: path = "monitor/addr"; break;
    case TYPE_MONITOR_LIST: path = "monitor/list"; break;
    case TYPE_ORG_CONFIG: path = "org/config"; break;
    case TYPE_PRAISE_GIVE: path = "praise/give"; break;
    case TYPE_PRAISE_INFO: path = "praise/info"; break;
    case TYPE_EXTERNAL_SOURCE: path = "external/source"; break;
    case TYPE_TOOL: path = "tool"; break;
    case TYPE_TOOL_DESTROY: path = "tool/destroy"; break;
    case TYPE_TOOL_CARD_INFO: path = "tool/card/info"; break;
    case TYPE_TOOL_CARD_PREPARE: path = "tool/card/prepare"; break;
    case TYPE_TOOL_CARD_COMMIT: path = "tool/card/commit"; break;
    case TYPE_TOOL_SHEET_INFO: path = "tool/sheet/info"; break;
    case TYPE_TOOL_SHEET_START: path = "tool/sheet/start"; break;
    case TYPE_TOOL_SHEET_END: path = "tool/sheet/end"; break;
    case TYPE_TOOL_BUZZER_COMMIT: path = "tool/buzzer/commit"; break;
    case TYPE_TOOL_BUZZER_CHOICE: path = "tool/buzzer/choice"; break;
    case TYPE_TOOL_COUNTER_START: path = "tool/counter/start"; break;
    case TYPE_TOOL_DICE_START: path = "tool/dice/start"; break;
    case TYPE_TOOL_PK: path = "tool/pk"; break;
    // Returning here keeps a null path from reaching the line below, which would yield the bare
    // prefix.
    default: return QString();
    }
    return QStringLiteral("course/") + QLatin1String(path);
}
