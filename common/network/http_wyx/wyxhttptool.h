#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

namespace WYXHttp {

// The timer gadget.
struct CounterInfo
{
    qint64 remain_duration = 0;
    int counter_value = -1; // -1 until read: no timer state received

    static CounterInfo fromJson(const QJsonObject &obj);
};

// The dice gadget.
struct DiceInfo
{
    int dice_value = -1; // -1 until read: nothing thrown yet

    static DiceInfo fromJson(const QJsonObject &obj);
};

// The race gadget, in which students race to answer.
struct BuzzerInfo
{
    qint64 countdown_duration = 0;
    qint64 total_duration = 0;
    qint64 remain_duration = 0;
    QList<int> uid_list;
    int choice_uid = 0;
    int choice_status = 0;

    static BuzzerInfo fromJson(const QJsonObject &obj);
};

// The tools' state on entering the room.
struct RspCourseTool
{
    CounterInfo counter;
    DiceInfo dice;
    BuzzerInfo buzzer;

    static RspCourseTool fromJson(const QJsonObject &obj);
};

// One answer of a student.
struct AnswerInfo
{
    qint64 answer_time = 0;
    QString answer_result;

    static AnswerInfo fromJson(const QJsonObject &obj);
    static QList<AnswerInfo> fromJson(const QJsonArray &arr);
};

// One student's answers to the answer card.
struct CardUserAnswer
{
    int uid = 0;
    QString nick_name;
    int answer_status = 0;
    QList<AnswerInfo> answer_list;

    static CardUserAnswer fromJson(const QJsonObject &obj);
    static QList<CardUserAnswer> fromJson(const QJsonArray &arr);
};

// The answer card with every student's answers.
struct RspCardInfo
{
    int card_status = 0;
    QStringList card_option;
    QStringList card_result;
    qint64 start_time = 0;
    qint64 server_time = 0;
    QList<CardUserAnswer> user_answer_list;

    static RspCardInfo fromJson(const QJsonObject &obj);
};

// One student of the answer sheet.
struct SheetUserInfo
{
    int uid = 0;
    QString name;
    QString nick_name;
    QString phone;
    int group_id = 0;
    QString group_name;

    static SheetUserInfo fromJson(const QJsonObject &obj);
    static QList<SheetUserInfo> fromJson(const QJsonArray &arr);
};

// The answer sheet.
struct RspSheetInfo
{
    int max_online_count = 0;
    QList<SheetUserInfo> user_list;

    static RspSheetInfo fromJson(const QJsonObject &obj);
};

// One student of the praise ranking.
struct PraiseUserInfo
{
    int uid = 0;
    QString name;
    QString nick_name;
    QString photo;
    QString group_name;
    int praise_cnt = 0;

    static PraiseUserInfo fromJson(const QJsonObject &obj);
    static QList<PraiseUserInfo> fromJson(const QJsonArray &arr);
};

// The likes of a course.
struct RspPraiseInfo
{
    int total_cnt = 0;
    int given_cnt = 0;
    int remain_cnt = 0;
    QList<PraiseUserInfo> praise_list;

    static RspPraiseInfo fromJson(const QJsonObject &obj);
};

// Progress report of a replay.
struct RspReplayReport
{
    int replay_progress = 0;
    int replay_id = 0;

    static RspReplayReport fromJson(const QJsonObject &obj);
};

// One external courseware source.
struct ExternalSource
{
    QString url;
    QString name;
    QString checked_icon;
    QString normal_icon;

    static ExternalSource fromJson(const QJsonObject &obj);
    static QList<ExternalSource> fromJson(const QJsonArray &arr);
};

// The external courseware sources offered.
struct RspExternalSource
{
    QList<ExternalSource> list;

    static RspExternalSource fromJson(const QJsonObject &obj);
};

} // namespace WYXHttp

Q_DECLARE_METATYPE(WYXHttp::RspCourseTool)
Q_DECLARE_METATYPE(WYXHttp::RspCardInfo)
Q_DECLARE_METATYPE(WYXHttp::RspSheetInfo)
Q_DECLARE_METATYPE(WYXHttp::RspPraiseInfo)
Q_DECLARE_METATYPE(WYXHttp::RspReplayReport)
Q_DECLARE_METATYPE(WYXHttp::ExternalSource)
Q_DECLARE_METATYPE(WYXHttp::RspExternalSource)
