#pragma once

#include "demohttp.h"
#include "demoscenario.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>

// The API of the demo service: the JSON envelope {"code", "msg", "data"} on the request
// catalogue's paths. Handlers are kept by path in one table; every path but the few that come
// before a session wants the session token it issued in "kx-token", and a wrong one gets code 7.
// A session belongs to the account that signed in; the paths about the user answer for it.
class DemoRoomTicket;

class DemoApi
{
public:
    struct Result
    {
        int code = 0;
        QString msg = QStringLiteral("ok");
        QJsonValue data = QJsonObject();

        static Result fail(int code, const QString &msg);
    };
    struct Call
    {
        const DemoHttp::Request &request;
        QJsonObject body; // the request body read as a JSON object (empty when it is none)
    };
    using Handler = std::function<Result(const Call &call)>;

    static constexpr int kSessionEnded = 7;

    explicit DemoApi(DemoScenario &scenario);

    // Adds or replaces the handler of a path such as "/user/auth/login/pwd".
    void addRoute(const QByteArray &path, bool needsSession, const Handler &handler);
    bool hasRoute(const QByteArray &path) const { return m_routes.contains(path); }
    // The handler of a path, empty when there is none; a route that adds to another's work
    // calls it from its own.
    Handler handler(const QByteArray &path) const { return m_routes.value(path).handler; }

    DemoHttp::Reply handle(const DemoHttp::Request &request);

    bool isSessionToken(const QString &token) const { return !token.isEmpty() && m_tokens.contains(token); }
    // A new session for the account of that uid (0: the demo account); its token.
    QString openSession(int uid = 0);
    void closeSession(const QString &token) { m_tokens.remove(token); }
    // The account whose session the call carries; the demo account for a call without one.
    QJsonObject accountOf(const Call &call) const;
    // What signs the room data of the room-connect answers; without it no room is entered.
    void setRoomTickets(const DemoRoomTicket *tickets) { m_roomTickets = tickets; }

private:
    struct Route
    {
        bool needsSession = true;
        Handler handler;
    };

    void addSignIn();
    void addAccount();
    void addClient();
    void addCourse(); // democourseapi.cpp
    void addTools(); // demotools.cpp
    Result signedIn(const QString &token, const QJsonObject &account) const;

    DemoScenario &m_scenario;
    const DemoRoomTicket *m_roomTickets = nullptr;
    QHash<QByteArray, Route> m_routes;
    QHash<QString, int> m_tokens; // session token -> uid of its account
};
