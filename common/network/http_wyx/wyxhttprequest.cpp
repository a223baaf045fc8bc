/*
 * Converts request records to JSON objects and, for the sign-in, reset and code records, reads
 * them back. A toJson() and its fromJson() share the same keys, so a key renamed in one must be
 * renamed in the other. The contest result is built from the inside out: each group makes its own
 * object, and the array of these goes into the outer one.
 */
#include "wyxhttprequest.h"

#include "wyxhttpjson.h"

#include <QJsonArray>

namespace WYXHttp {

using namespace Json;

ReqLoginPwd ReqLoginPwd::fromJson(const QJsonObject &obj)
{
    ReqLoginPwd r;
    r.phone = text(obj, QStringLiteral("phone"));
    r.pwd = text(obj, QStringLiteral("pwd"));
    return r;
}

// pwd goes out exactly as held; no hashing happens here, so it must have its final form before
// this call.
QJsonObject ReqLoginPwd::toJson() const
{
    return QJsonObject{{QStringLiteral("phone"), phone}, {QStringLiteral("pwd"), pwd}};
}

ReqLoginMsg ReqLoginMsg::fromJson(const QJsonObject &obj)
{
    ReqLoginMsg r;
    r.phone = text(obj, QStringLiteral("phone"));
    r.code = text(obj, QStringLiteral("code"));
    return r;
}

QJsonObject ReqLoginMsg::toJson() const
{
    return QJsonObject{{QStringLiteral("phone"), phone}, {QStringLiteral("code"), code}};
}

ReqLoginToken ReqLoginToken::fromJson(const QJsonObject &obj)
{
    ReqLoginToken r;
    r.phone = text(obj, QStringLiteral("phone"));
    r.token = text(obj, QStringLiteral("token"));
    return r;
}

QJsonObject ReqLoginToken::toJson() const
{
    return QJsonObject{{QStringLiteral("phone"), phone}, {QStringLiteral("token"), token}};
}

ReqResetPwd ReqResetPwd::fromJson(const QJsonObject &obj)
{
    ReqResetPwd r;
    r.phone = text(obj, QStringLiteral("phone"));
    r.code = text(obj, QStringLiteral("code"));
    r.pwd = text(obj, QStringLiteral("pwd"));
    return r;
}

QJsonObject ReqResetPwd::toJson() const
{
    return QJsonObject{{QStringLiteral("phone"), phone},
                       {QStringLiteral("code"), code},
                       {QStringLiteral("pwd"), pwd}};
}

ReqMsgCode ReqMsgCode::fromJson(const QJsonObject &obj)
{
    ReqMsgCode r;
    r.phone = text(obj, QStringLiteral("phone"));
    r.biz_type = text(obj, QStringLiteral("biz_type"));
    return r;
}

QJsonObject ReqMsgCode::toJson() const
{
    return QJsonObject{{QStringLiteral("phone"), phone}, {QStringLiteral("biz_type"), biz_type}};
}

// Every field is written even if nobody set it: an untouched record gives 0 and empty strings, not
// missing keys.
QJsonObject ReqEventReport::toJson() const
{
    return QJsonObject{
        {QStringLiteral("event_id"), event_id},
        {QStringLiteral("uid"), uid},
        {QStringLiteral("room_id"), room_id},
        {QStringLiteral("course_id"), course_id},
        {QStringLiteral("param1"), param1},
        {QStringLiteral("param2"), param2},
        {QStringLiteral("param3"), param3},
        {QStringLiteral("extra_data"), extra_data},
    };
}

// The value is an array even for one entry: "a" and "b" give {"key": ["a", "b"]}.
QJsonObject ReqUrlConfig::toJson() const
{
    return QJsonObject{{QStringLiteral("key"), QJsonArray::fromStringList(key)}};
}

QJsonObject PKResultGroupInfo::toJson() const
{
    QJsonArray users;
    // QJsonValue has no quint32 constructor, so each id is widened to qint64. That also keeps
    // large ids positive: 4000000000 as a 32-bit int would be -294967296.
    for (quint32 uid : user_list)
        users.append(qint64(uid));
    return QJsonObject{
        {QStringLiteral("group_id"), group_id},
        {QStringLiteral("group_name"), group_name},
        {QStringLiteral("pk_result"), pk_result},
        {QStringLiteral("user_list"), users},
    };
}

QJsonObject PKResultInfo::toJson() const
{
    QJsonArray groups;
    // List order is kept; without groups an empty array is still sent.
    for (const PKResultGroupInfo &group : group_list)
        groups.append(group.toJson());
    return QJsonObject{
        {QStringLiteral("course_id"), course_id},
        {QStringLiteral("start_time"), start_time},
        {QStringLiteral("end_time"), end_time},
        {QStringLiteral("group_list"), groups},
    };
}

} // namespace WYXHttp
