// Request bodies of the demo's course tools, from the host and from a student: whatever comes,
// the course's tools read back as a valid state (a dice face or none, seconds that are not
// negative, or -1 for a tool that is not running).
#include "demoapi.h"
#include "demoscenario.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdint>

namespace {
QJsonObject call(DemoApi &api, const QString &token, const QByteArray &path, const QByteArray &body)
{
    DemoHttp::Request request;
    request.method = "POST";
    request.path = path;
    request.headers.append({"kx-token", token.toLatin1()});
    request.body = body;
    const DemoHttp::Reply reply = api.handle(request);
    return QJsonDocument::fromJson(reply.body).object();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static DemoScenario *scenario = [] {
        auto *s = new DemoScenario;
        QString error;
        if (!s->load(QString(), &error))
            __builtin_trap();
        return s;
    }();
    DemoApi api(*scenario);
    const QString host = api.openSession();
    const QString student = api.openSession(scenario->accounts().at(1).toObject().value(QStringLiteral("uid")).toInt());
    // The first byte picks the path and the caller; the rest is the body.
    static const QByteArray paths[] = {"/course/tool/dice/start",   "/course/tool/counter/start",
                                       "/course/tool/buzzer/commit", "/course/tool/buzzer/choice",
                                       "/course/tool/destroy",       "/course/room/connect"};
    const QByteArray path = paths[data[0] % 6];
    const QByteArray body(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    call(api, (data[0] & 0x80) ? student : host, path, body);
    // The same body again for the course the demo's tests use, so the state changes often.
    QJsonObject named = QJsonDocument::fromJson(body).object();
    named.insert(QStringLiteral("course_id"), QStringLiteral("c-1002"));
    call(api, (data[0] & 0x40) ? student : host, path, QJsonDocument(named).toJson(QJsonDocument::Compact));

    const QJsonObject tools =
        call(api, host, "/course/tool", R"({"course_id":"c-1002"})").value(QStringLiteral("data")).toObject();
    const int dice = tools.value(QStringLiteral("dice")).toObject().value(QStringLiteral("dice_value")).toInt(-2);
    if (dice < -1 || dice > 6)
        __builtin_trap();
    for (const char *tool : {"counter", "buzzer"}) {
        const QJsonValue remain = tools.value(QLatin1String(tool)).toObject().value(QStringLiteral("remain_duration"));
        if (!remain.isDouble() || remain.toDouble() < -1)
            __builtin_trap();
    }
    return 0;
}
