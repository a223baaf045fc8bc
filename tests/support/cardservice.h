#pragma once

#include "testservice.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

// The service's answer card on a TestService: a prepared card, the students' answers stored under
// the committing request's "kx-uid", the end and close of the card, and the card info built from
// them. Requests it refuses answer with a non-zero code, as the service does.
class CardService
{
public:
    struct Commit
    {
        quint32 uid = 0;
        int sequence = 0;
        QString answer;
        bool stored = false;
    };

    // Installs the four card paths on the service (again after TestService::clear()).
    explicit CardService(TestService &service);
    void install();
    void reset();

    // A card as if the teacher had prepared it: status 1 (answering) or 2 (ended).
    void setCard(int status, const QStringList &options, const QStringList &results);
    // The answers of a student so far, topic after topic.
    void setAnswers(quint32 uid, const QStringList &answers, const QString &nick = QString());
    void setNickName(quint32 uid, const QString &nick) { m_nicks[uid] = nick; }
    // The next count commit requests are refused (code 500) and stored nowhere.
    void refuseCommits(int count) { m_refuseCommits = count; }
    // The server's clock in milliseconds as the card info reports it.
    void setServerTime(qint64 ms) { m_serverTime = ms; }

    int status() const { return m_status; }
    QStringList options() const { return m_options; }
    QStringList results() const { return m_results; }
    QStringList answersOf(quint32 uid) const;
    // Every commit request in arrival order, refused ones too.
    QList<Commit> commits() const { return m_commits; }
    QList<int> destroyedTools() const { return m_destroyed; }

    QJsonObject cardInfo() const;

private:
    TestService::Reply prepare(const TestService::Request &request);
    TestService::Reply commit(const TestService::Request &request);
    TestService::Reply destroy(const TestService::Request &request);

    struct Answer
    {
        qint64 time = 0;
        QString result;
    };

    TestService &m_service;
    int m_status = 0;
    QStringList m_options;
    QStringList m_results;
    qint64 m_startTime = 0;
    qint64 m_serverTime = 0;
    // By uid, then by sequence (topic number from 1).
    QMap<quint32, QMap<int, Answer>> m_answers;
    QHash<quint32, QString> m_nicks;
    QList<Commit> m_commits;
    QList<int> m_destroyed;
    int m_refuseCommits = 0;
};
