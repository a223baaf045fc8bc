/*
 * Declares one action class for the whole family of course requests instead of a class per
 * request. The enum names the kinds, and every kind has a static factory that spells out the
 * arguments it needs. The three overrides take no arguments, so the verb, path and body of a
 * request have to come from the object's own state, and the public fields give that state a place.
 * A new kind therefore needs an enumerator, a factory and, for a new argument, a field.
 */
#pragma once

#include "http_wyx/wyxhttprequest.h"
#include "pwyxbaserequestaction.h"

#include <QStringList>

// Courses, classrooms and classroom tools, under "course/".
class PCourseRequestAction : public PWyxBaseRequestAction
{
    Q_OBJECT
public:
    enum Type {
        TYPE_CREATE = 1,
        // The values are written out one by one, so inserting or removing a kind does not renumber
        // the ones after it.
        TYPE_FINISH = 2,
        TYPE_GROUP_LIST = 3,
        TYPE_LIST = 4,
        TYPE_INFO = 5,
        TYPE_RECORD_INFO = 6,
        TYPE_ROOM_CONNECT = 7,
        TYPE_REPLAY_REPORT = 8,
        TYPE_ROOM_ECHO_REPORT = 9,
        TYPE_MEMBER_LIST = 10,
        TYPE_COURSEWARE_UPDATE = 11,
        TYPE_MONITOR_ADDR = 12,
        TYPE_MONITOR_LIST = 13,
        TYPE_ORG_CONFIG = 14,
        // 15 is left out, so the values are not contiguous: a loop or a table indexed by kind has
        // to allow for the gap.
        TYPE_PRAISE_GIVE = 16,
        TYPE_PRAISE_INFO = 17,
        TYPE_EXTERNAL_SOURCE = 18,
        TYPE_TOOL = 19,
        TYPE_TOOL_DESTROY = 20,
        TYPE_TOOL_CARD_INFO = 21,
        TYPE_TOOL_CARD_PREPARE = 22,
        TYPE_TOOL_CARD_COMMIT = 23,
        TYPE_TOOL_SHEET_INFO = 24,
        TYPE_TOOL_SHEET_START = 25,
        TYPE_TOOL_SHEET_END = 26,
        TYPE_TOOL_BUZZER_COMMIT = 27,
        TYPE_TOOL_BUZZER_CHOICE = 28,
        TYPE_TOOL_COUNTER_START = 29,
        TYPE_TOOL_DICE_START = 30,
        TYPE_TOOL_PK = 31,
    };

    // The kind comes in as a plain int, so the compiler does not check that it is one of the
    // enumerators. Constructing directly leaves the fields below at their defaults.
    explicit PCourseRequestAction(int funType, QObject *parent = nullptr);

    // The factories take no parent, unlike the constructor, so the call itself names no owner for
    // the raw pointer it returns.
    static PCourseRequestAction *createCreate();
    static PCourseRequestAction *createFinish(const QString &course_id);
    static PCourseRequestAction *createGroupList(const QString &course_id, const QList<quint32> &uids);
    // Here type is an ordinary int argument and not a value of the enum Type above.
    static PCourseRequestAction *createList(int type, int offset);
    static PCourseRequestAction *createInfo(const QString &course_id);
    static PCourseRequestAction *createRecordInfo(const QString &course_id);
    static PCourseRequestAction *createRoomConnect(const QString &course_id, const QString &invitation_code);
    static PCourseRequestAction *createReplayReport(const QString &course_id, int replay_progress, int replay_id);
    static PCourseRequestAction *createRoomEchoReport(const QString &course_id, bool headset);
    static PCourseRequestAction *createMemberList(const QString &course_id);
    static PCourseRequestAction *createCoursewareUpdate(int operate_type, const QString &course_id,
                                                        const QString &path, int public_mode);
    static PCourseRequestAction *createMonitorAddr();
    static PCourseRequestAction *createMonitorList(int org_id);
    static PCourseRequestAction *createOrgConfig(int org_id);
    static PCourseRequestAction *createPraiseGive(const QString &course_id, quint32 uid);
    static PCourseRequestAction *createPraiseInfo(const QString &course_id);
    static PCourseRequestAction *createExternalSource();
    static PCourseRequestAction *createTool(const QString &course_id);
    static PCourseRequestAction *createToolDestroy(const QString &course_id, int tool_type);
    static PCourseRequestAction *createToolCardInfo(const QString &course_id);
    static PCourseRequestAction *createToolCardPrepare(const QString &course_id, const QStringList &card_option,
                                                       const QStringList &card_result);
    static PCourseRequestAction *createToolCardCommit(const QString &course_id, int sequence,
                                                      const QString &answer_result);
    static PCourseRequestAction *createToolSheetInfo(const QString &course_id);
    static PCourseRequestAction *createToolSheetStart(const QString &course_id);
    static PCourseRequestAction *createToolSheetEnd(const QString &course_id, const QList<quint32> &user_list);
    static PCourseRequestAction *createToolBuzzerCommit(const QString &course_id, int user_role);
    static PCourseRequestAction *createToolBuzzerChoice(const QString &course_id, quint32 uid);
    static PCourseRequestAction *createToolCounterStart(const QString &course_id, int counter_value);
    static PCourseRequestAction *createToolDiceStart(const QString &course_id, int dice_value);
    static PCourseRequestAction *createToolPk(const WYXHttp::PKResultInfo &pk);

    int httpType() const override;
    QByteArray postData() override;
    QString apiPath() override;

    // The numeric and boolean fields have initializers, so a field that a kind does not use holds
    // a defined value rather than garbage.
    QString m_courseId;
    QList<quint32> m_uids;
    int m_listType = 0;
    int m_offset = 0;
    QString m_invitationCode;
    int m_replayProgress = 0;
    int m_replayId = 0;
    bool m_headset = false;
    int m_operateType = 0;
    QString m_path;
    int m_publicMode = 0;
    int m_orgId = 0;
    quint32 m_uid = 0;
    int m_toolType = 0;
    QStringList m_cardOption;
    QStringList m_cardResult;
    int m_sequence = 0;
    QString m_answerResult;
    int m_userRole = 0;
    // This and the dice value start at -1 where the other integers start at 0, so an unset value
    // differs from a real 0.
    int m_counterValue = -1;
    int m_diceValue = -1;
    // Held by value, which needs the complete type and so the include of wyxhttprequest.h.
    WYXHttp::PKResultInfo m_pk;
};
