#pragma once

#include "pushtestserver.h"
#include "pwebsocketmanager.h"
#include "websocketlistener.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

// The program's own push channel, connected to a loopback push server.
namespace ProgramPush {

// Starts the server, points the program's push channel at it and waits for the channel's login.
inline bool connect(PushTestServer &server)
{
    if (!server.listen())
        return false;
    PWebSocketManager *pushes = PWebSocketManager::getInstance();
    pushes->listener()->setEndpoint(QStringLiteral("127.0.0.1:%1").arg(server.port()));
    pushes->initConnection();
    return QTest::qWaitFor([&server] { return !server.framesWithId(100).isEmpty(); }, 15000);
}

// Sends one message; back once the push channel has raised `told` for it to its listeners.
template <typename Signal> bool send(PushTestServer &server, quint16 id, const QJsonObject &body, Signal told)
{
    QSignalSpy spy(PWebSocketManager::getInstance(), told);
    server.sendFrame(id, QJsonDocument(body).toJson(QJsonDocument::Compact));
    return QTest::qWaitFor([&spy] { return !spy.isEmpty(); }, 10000);
}

} // namespace ProgramPush
