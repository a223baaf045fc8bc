#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// Request records: the action that owns one fills it and sends its toJson() as the body.
namespace WYXHttp {

struct ReqLoginPwd
{
    QString phone;
    QString pwd; // hexadecimal MD5 as the login manager prepares it, never the clear password

    static ReqLoginPwd fromJson(const QJsonObject &obj);
    QJsonObject toJson() const;
};

struct ReqLoginMsg
{
    QString phone;
    QString code;

    static ReqLoginMsg fromJson(const QJsonObject &obj);
    QJsonObject toJson() const;
};

struct ReqLoginToken
{
    QString phone;
    QString token;

    static ReqLoginToken fromJson(const QJsonObject &obj);
    QJsonObject toJson() const;
};

struct ReqResetPwd
{
    QString phone;
    QString code;
    QString pwd;

    static ReqResetPwd fromJson(const QJsonObject &obj);
    QJsonObject toJson() const;
};

struct ReqMsgCode
{
    QString phone;
    QString biz_type;

    static ReqMsgCode fromJson(const QJsonObject &obj);
    QJsonObject toJson() const;
};

struct ReqEventReport
{
    int event_id = 0;
    int uid = 0;
    int room_id = 0;
    QString course_id;
    QString param1;
    QString param2;
    QString param3;
    QString extra_data;

    QJsonObject toJson() const;
};

struct ReqUrlConfig
{
    QStringList key;

    QJsonObject toJson() const;
};

// One team of a two-team contest.
struct PKResultGroupInfo
{
    int group_id = 0;
    int pk_result = 0;
    QString group_name;
    QList<quint32> user_list;

    QJsonObject toJson() const;
};

// The result of a two-team contest.
struct PKResultInfo
{
    QString course_id;
    // Seconds since 1970, in 64 bits: 32 run out in 2038.
    qint64 start_time = 0;
    qint64 end_time = 0;
    QList<PKResultGroupInfo> group_list;

    QJsonObject toJson() const;
};

} // namespace WYXHttp
