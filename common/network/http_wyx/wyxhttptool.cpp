/*
 * Reads the replies about classroom tools, praise, replays and external sources from JSON into
 * plain records. Each reader starts from a default record, fills it key by key through the Json
 * helpers and returns it by value, with no separate sign of failure. Larger replies are read from
 * the top down: a reply takes its own fields and hands nested objects or arrays to the reader of
 * the inner record. Nothing is kept between calls, so the readers may run in any order.
 */
#include "wyxhttptool.h"

#include "wyxhttpjson.h"

namespace WYXHttp {

using namespace Json;

CounterInfo CounterInfo::fromJson(const QJsonObject &obj)
{
    CounterInfo r;
    r.remain_duration = int64(obj, QStringLiteral("remain_duration"));
    r.counter_value = int32(obj, QStringLiteral("counter_value"));
    return r;
}

DiceInfo DiceInfo::fromJson(const QJsonObject &obj)
{
    DiceInfo r;
    r.dice_value = int32(obj, QStringLiteral("dice_value"));
    return r;
}

// The three durations are read as 64-bit numbers, the ids and the status as 32-bit ones, matching
// the fields they go into.
BuzzerInfo BuzzerInfo::fromJson(const QJsonObject &obj)
{
    BuzzerInfo r;
    r.countdown_duration = int64(obj, QStringLiteral("countdown_duration"));
    r.total_duration = int64(obj, QStringLiteral("total_duration"));
    r.remain_duration = int64(obj, QStringLiteral("remain_duration"));
    r.uid_list = toInt32List(value(obj, QStringLiteral("uid_list")));
    r.choice_uid = int32(obj, QStringLiteral("choice_uid"));
    r.choice_status = int32(obj, QStringLiteral("choice_status"));
    return r;
}

RspCourseTool RspCourseTool::fromJson(const QJsonObject &obj)
{
    RspCourseTool r;
    // toObject() gives an empty object when the value is absent or not an object, so the gadget's
    // reader runs in either case. What its fields then hold is decided by the Json helpers, since
    // the reader assigns them all. The same goes for the two gadgets below.
    r.counter = CounterInfo::fromJson(value(obj, QStringLiteral("counter")).toObject());
    r.dice = DiceInfo::fromJson(value(obj, QStringLiteral("dice")).toObject());
    r.buzzer = BuzzerInfo::fromJson(value(obj, QStringLiteral("buzzer")).toObject());
    return r;
}

AnswerInfo AnswerInfo::fromJson(const QJsonObject &obj)
{
    AnswerInfo r;
    r.answer_time = int64(obj, QStringLiteral("answer_time"));
    r.answer_result = text(obj, QStringLiteral("answer_result"));
    return r;
}

// The argument type picks the overload: an object gives one record, an array gives a list. The
// record type must be named in the call because the array alone does not reveal it.
QList<AnswerInfo> AnswerInfo::fromJson(const QJsonArray &arr)
{
    return toRecordList<AnswerInfo>(arr);
}

CardUserAnswer CardUserAnswer::fromJson(const QJsonObject &obj)
{
    CardUserAnswer r;
    r.uid = int32(obj, QStringLiteral("uid"));
    r.nick_name = text(obj, QStringLiteral("nick_name"));
    r.answer_status = int32(obj, QStringLiteral("answer_status"));
    // Here the helper gets the raw value under the key, not a QJsonArray as in the array
    // overloads.
    r.answer_list = toRecordList<AnswerInfo>(value(obj, QStringLiteral("answer_list")));
    return r;
}

QList<CardUserAnswer> CardUserAnswer::fromJson(const QJsonArray &arr)
{
    return toRecordList<CardUserAnswer>(arr);
}

// The deepest reply here: the card holds students, and each student holds a list of answers, so
// one call fills three levels of records.
RspCardInfo RspCardInfo::fromJson(const QJsonObject &obj)
{
    RspCardInfo r;
    r.card_status = int32(obj, QStringLiteral("card_status"));
    // Options and results are lists of texts, under the same two keys that the course action's
    // card prepare request sends.
    r.card_option = toTextList(value(obj, QStringLiteral("card_option")));
    r.card_result = toTextList(value(obj, QStringLiteral("card_result")));
    r.start_time = int64(obj, QStringLiteral("start_time"));
    r.server_time = int64(obj, QStringLiteral("server_time"));
    r.user_answer_list =
        toRecordList<CardUserAnswer>(value(obj, QStringLiteral("user_answer_list")));
    return r;
}

SheetUserInfo SheetUserInfo::fromJson(const QJsonObject &obj)
{
    SheetUserInfo r;
    r.uid = int32(obj, QStringLiteral("uid"));
    r.name = text(obj, QStringLiteral("name"));
    r.nick_name = text(obj, QStringLiteral("nick_name"));
    r.phone = text(obj, QStringLiteral("phone"));
    r.group_id = int32(obj, QStringLiteral("group_id"));
    r.group_name = text(obj, QStringLiteral("group_name"));
    return r;
}

QList<SheetUserInfo> SheetUserInfo::fromJson(const QJsonArray &arr)
{
    return toRecordList<SheetUserInfo>(arr);
}

// The user records carry the group id and name in each entry, so students of one group repeat
// them; there is no separate group list.
RspSheetInfo RspSheetInfo::fromJson(const QJsonObject &obj)
{
    RspSheetInfo r;
    r.max_online_count = int32(obj, QStringLiteral("max_online_count"));
    r.user_list = toRecordList<SheetUserInfo>(value(obj, QStringLiteral("user_list")));
    return r;
}

PraiseUserInfo PraiseUserInfo::fromJson(const QJsonObject &obj)
{
    PraiseUserInfo r;
    r.uid = int32(obj, QStringLiteral("uid"));
    r.name = text(obj, QStringLiteral("name"));
    r.nick_name = text(obj, QStringLiteral("nick_name"));
    r.photo = text(obj, QStringLiteral("photo"));
    r.group_name = text(obj, QStringLiteral("group_name"));
    r.praise_cnt = int32(obj, QStringLiteral("praise_cnt"));
    return r;
}

QList<PraiseUserInfo> PraiseUserInfo::fromJson(const QJsonArray &arr)
{
    return toRecordList<PraiseUserInfo>(arr);
}

// The three counts are taken as sent; none is worked out from the others or from the length of
// praise_list.
RspPraiseInfo RspPraiseInfo::fromJson(const QJsonObject &obj)
{
    RspPraiseInfo r;
    r.total_cnt = int32(obj, QStringLiteral("total_cnt"));
    r.given_cnt = int32(obj, QStringLiteral("given_cnt"));
    r.remain_cnt = int32(obj, QStringLiteral("remain_cnt"));
    r.praise_list = toRecordList<PraiseUserInfo>(value(obj, QStringLiteral("praise_list")));
    return r;
}

RspReplayReport RspReplayReport::fromJson(const QJsonObject &obj)
{
    RspReplayReport r;
    r.replay_id = int32(obj, QStringLiteral("replay_id"));
    r.replay_progress = int32(obj, QStringLiteral("replay_progress"));
    return r;
}

ExternalSource ExternalSource::fromJson(const QJsonObject &obj)
{
    ExternalSource r;
    r.url = text(obj, QStringLiteral("url"));
    r.name = text(obj, QStringLiteral("name"));
    r.checked_icon = text(obj, QStringLiteral("checked_icon"));
    r.normal_icon = text(obj, QStringLiteral("normal_icon"));
    return r;
}

QList<ExternalSource> ExternalSource::fromJson(const QJsonArray &arr)
{
    return toRecordList<ExternalSource>(arr);
}

// The reply is an object with the array under "list", so this reader unwraps it and leaves the
// entries to ExternalSource.
RspExternalSource RspExternalSource::fromJson(const QJsonObject &obj)
{
    RspExternalSource r;
    r.list = toRecordList<ExternalSource>(value(obj, QStringLiteral("list")));
    return r;
}

} // namespace WYXHttp
