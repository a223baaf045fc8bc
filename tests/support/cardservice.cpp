/*
 * Keeps one answer card in memory and serves it through handlers on a TestService. Prepare starts
 * a card with status 1, commits store answers by user and topic while it runs, and destroy first
 * ends it and then clears it. Tests can set the same state directly, and cardInfo() builds its
 * report from that state at each call. The handlers hold a pointer to this object, so it must
 * outlive their use.
 */
#include "cardservice.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

TestService::Reply answer(int code, const QString &msg, const QJsonObject &data = {})
{
    return TestService::Reply::json(
        QJsonDocument(QJsonObject{{"code", code}, {"msg", msg}, {"data", data}}).toJson(QJsonDocument::Compact));
}

// A body that is not a JSON object reads as an empty one; a commit then has sequence 0 and is
// refused.
QJsonObject bodyOf(const TestService::Request &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// A value that is no array gives an empty list. Elements that are not strings become empty
// strings, so the count is kept.
QStringList strings(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &v : value.toArray())
        list << v.toString();
    return list;
}

} // namespace

CardService::CardService(TestService &service) : m_service(service) { install(); }

void CardService::install()
{
    m_service.setHandler("/course/tool/card/prepare", [this](const TestService::Request &r) { return prepare(r); });
    m_service.setHandler("/course/tool/card/commit", [this](const TestService::Request &r) { return commit(r); });
    m_service.setHandler("/course/tool/destroy", [this](const TestService::Request &r) { return destroy(r); });
    m_service.setHandler("/course/tool/card/info",
                         [this](const TestService::Request &) { return answer(0, QString(), cardInfo()); });
}

void CardService::reset()
{
    m_status = 0;
    m_options.clear();
    m_results.clear();
    m_startTime = 0;
    m_serverTime = 0;
    m_answers.clear();
    m_nicks.clear();
    m_commits.clear();
    m_destroyed.clear();
    m_refuseCommits = 0;
}

// A new card drops the old answers but keeps nicknames, the commit log and any pending refusals.
void CardService::setCard(int status, const QStringList &options, const QStringList &results)
{
    m_status = status;
    m_options = options;
    m_results = results;
    m_startTime = QDateTime::currentMSecsSinceEpoch();
    m_answers.clear();
}

void CardService::setAnswers(quint32 uid, const QStringList &answers, const QString &nick)
{
    QMap<int, Answer> &mine = m_answers[uid];
    mine.clear();
    // Topics count from 1 and lie a second apart: with a start of 5000, two answers get the times
    // 6000 and 7000. Call setCard() first, as it sets the start and clears answers.
    for (int i = 0; i < answers.size(); ++i)
        mine.insert(i + 1, Answer{m_startTime + 1000 * (i + 1), answers.at(i)});
    if (!nick.isEmpty())
        m_nicks[uid] = nick;
}

QStringList CardService::answersOf(quint32 uid) const
{
    QStringList list;
    // In topic order, with unanswered topics left out: answers to 1 and 3 give two entries.
    for (const Answer &a : m_answers.value(uid))
        list << a.result;
    return list;
}

QJsonObject CardService::cardInfo() const
{
    QJsonArray users;
    for (auto it = m_answers.constBegin(); it != m_answers.constEnd(); ++it) {
        QJsonArray list;
        for (const Answer &a : it.value())
            list.append(QJsonObject{{"answer_time", a.time}, {"answer_result", a.result}});
        // Two answers to three results give status 0. Without results it stays 0, although 0 >= 0
        // would hold.
        const bool all = !m_results.isEmpty() && it.value().size() >= m_results.size();
        users.append(QJsonObject{{"uid", qint64(it.key())},
                                 {"nick_name", m_nicks.value(it.key(), QStringLiteral("s%1").arg(it.key()))},
                                 {"answer_status", all ? 1 : 0},
                                 {"answer_list", list}});
    }
    // Zero means no fixed time was set, so the real clock is used.
    const qint64 now = m_serverTime ? m_serverTime : QDateTime::currentMSecsSinceEpoch();
    return QJsonObject{{"card_status", m_status},
                       {"card_option", QJsonArray::fromStringList(m_options)},
                       {"card_result", QJsonArray::fromStringList(m_results)},
                       {"start_time", m_startTime},
                       {"server_time", now},
                       {"user_answer_list", users}};
}

TestService::Reply CardService::prepare(const TestService::Request &request)
{
    const QJsonObject body = bodyOf(request);
    const QStringList options = strings(body.value("card_option"));
    const QStringList results = strings(body.value("card_result"));
    // Checked before setCard(), so a refused request leaves the current card as it was.
    if (results.isEmpty() || options.size() != results.size())
        return answer(400, QStringLiteral("bad card"));
    setCard(1, options, results);
    return answer(0, QString());
}

TestService::Reply CardService::commit(const TestService::Request &request)
{
    const QJsonObject body = bodyOf(request);
    Commit c;
    c.uid = request.header("kx-uid").toUInt();
    c.sequence = body.value("sequence").toInt();
    c.answer = body.value("answer_result").toString();
    // Comes before the validity check, so an invalid commit uses up a refusal too.
    if (m_refuseCommits > 0) {
        --m_refuseCommits;
        m_commits << c;
        return answer(500, QStringLiteral("busy"));
    }
    // A missing or non-numeric uid header reads as 0 and is refused.
    if (m_status != 1 || c.uid == 0 || c.sequence < 1 || c.sequence > m_results.size()) {
        m_commits << c;
        return answer(400, QStringLiteral("no card to answer"));
    }
    // Answering a topic again replaces the earlier answer and its time.
    m_answers[c.uid].insert(c.sequence, Answer{QDateTime::currentMSecsSinceEpoch(), c.answer});
    c.stored = true;
    m_commits << c;
    return answer(0, QString());
}

TestService::Reply CardService::destroy(const TestService::Request &request)
{
    const int tool = bodyOf(request).value("tool_type").toInt();
    m_destroyed << tool;
    // Tool 3 ends a running card and keeps its answers for cardInfo(); tool 4 clears the card in
    // any status. Other tools are only recorded.
    if (tool == 3) {
        if (m_status != 1)
            return answer(400, QStringLiteral("no card running"));
        m_status = 2;
    } else if (tool == 4) {
        m_status = 0;
        m_options.clear();
        m_results.clear();
        m_answers.clear();
    }
    return answer(0, QString());
}
