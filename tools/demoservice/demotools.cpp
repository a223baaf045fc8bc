// The classroom tools of the demo service: the course's tool state that a client reads on
// entering ("course/tool") and the requests that change it (the dice, the race, the countdown and
// closing a tool). The state lives in the scenario item "course_tools", one object per course id,
// so a scenario can begin with a tool running; times are kept as points in time and answered as
// the seconds that remain.
#include "demoapi.h"

#include <QDateTime>
#include <QJsonArray>

#include <cmath>

namespace {
constexpr int kNoSuchCourse = 1101;
constexpr int kNotHost = 1201;
constexpr int kNoRace = 1202;
constexpr int kBadValue = 1203;

// Tool types of "tool/destroy".
constexpr int kTimerTool = 1;
constexpr int kRaceTool = 2;
constexpr int kDiceTool = 5;

constexpr int kRaceSeconds = 5;        // the answering window
constexpr int kRaceCountdownSeconds = 3; // before it
constexpr int kMaxCounterSeconds = 99 * 60 + 59;

const QString kTools = QStringLiteral("course_tools");

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// Whole seconds left until the given point in time, at least 0.
int secondsUntil(qint64 endMs)
{
    const qint64 left = endMs - nowMs();
    return left <= 0 ? 0 : int((left + 999) / 1000);
}

// A number of a request body, or the fallback when it is none or out of the int range.
int intOf(const QJsonObject &body, const char *key, int fallback)
{
    const QJsonValue value = body.value(QLatin1String(key));
    if (!value.isDouble())
        return fallback;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::floor(number) || number < -2147483648.0 || number > 2147483647.0)
        return fallback;
    return int(number);
}
} // namespace

void DemoApi::addTools()
{
    // The host uid of a course of the scenario, -1 when there is no such course.
    const auto hostOf = [this](const QString &courseId) {
        for (const char *list : {"courses", "monitored_courses"}) {
            for (const QJsonValue &value : m_scenario.item(QLatin1String(list)).toArray()) {
                QJsonObject base = value.toObject();
                if (base.contains(QStringLiteral("course_base_info")))
                    base = base.value(QStringLiteral("course_base_info")).toObject();
                if (!courseId.isEmpty() && base.value(QStringLiteral("course_id")).toString() == courseId)
                    return base.value(QStringLiteral("host_uid")).toInt();
            }
        }
        return -1;
    };
    const auto stateOf = [this](const QString &courseId) {
        return m_scenario.item(kTools).toObject().value(courseId).toObject();
    };
    const auto setState = [this](const QString &courseId, const QJsonObject &state) {
        QJsonObject all = m_scenario.item(kTools).toObject();
        all.insert(courseId, state);
        m_scenario.setItem(kTools, all);
    };
    const auto uidOf = [this](const Call &c) { return accountOf(c).value(QStringLiteral("uid")).toInt(); };
    const auto courseIdOf = [](const Call &c) { return c.body.value(QStringLiteral("course_id")).toString(); };
    // Runs a change of the course's tools for its host only.
    const auto hostChange = [=](const Call &c, const std::function<Result(QJsonObject &state)> &change) {
        const int host = hostOf(courseIdOf(c));
        if (host < 0)
            return Result::fail(kNoSuchCourse, QStringLiteral("会议不存在"));
        if (host != uidOf(c))
            return Result::fail(kNotHost, QStringLiteral("只有主持人可以使用此工具"));
        QJsonObject state = stateOf(courseIdOf(c));
        const Result r = change(state);
        if (r.code == 0)
            setState(courseIdOf(c), state);
        return r;
    };

    addRoute("/course/tool", true, [=](const Call &c) {
        if (hostOf(courseIdOf(c)) < 0)
            return Result::fail(kNoSuchCourse, QStringLiteral("会议不存在"));
        const QJsonObject state = stateOf(courseIdOf(c));
        const QJsonObject dice = state.value(QStringLiteral("dice")).toObject();
        const QJsonObject counter = state.value(QStringLiteral("counter")).toObject();
        const QJsonObject race = state.value(QStringLiteral("buzzer")).toObject();
        const bool counting = counter.contains(QStringLiteral("end_ms"));
        const bool racing = race.contains(QStringLiteral("end_ms"));
        const int choice = race.value(QStringLiteral("choice_uid")).toInt();
        Result r;
        r.data = QJsonObject{
            {QStringLiteral("dice"), QJsonObject{{QStringLiteral("dice_value"), dice.value(QStringLiteral("dice_value")).toInt(-1)}}},
            {QStringLiteral("counter"),
             QJsonObject{{QStringLiteral("counter_value"), counter.value(QStringLiteral("counter_value")).toInt()},
                         {QStringLiteral("remain_duration"),
                          counting ? secondsUntil(qint64(counter.value(QStringLiteral("end_ms")).toDouble())) : -1}}},
            {QStringLiteral("buzzer"),
             QJsonObject{{QStringLiteral("total_duration"), kRaceSeconds},
                         {QStringLiteral("countdown_duration"), kRaceCountdownSeconds},
                         {QStringLiteral("remain_duration"),
                          !racing ? -1 : choice != 0 ? 0 : secondsUntil(qint64(race.value(QStringLiteral("end_ms")).toDouble()))},
                         {QStringLiteral("uid_list"), race.value(QStringLiteral("uid_list")).toArray()},
                         {QStringLiteral("choice_uid"), choice},
                         {QStringLiteral("choice_status"), choice != 0 ? 1 : 0}}}};
        return r;
    });

    addRoute("/course/tool/dice/start", true, [=](const Call &c) {
        return hostChange(c, [&c](QJsonObject &state) {
            // 0 opens the dice, 1 to 6 is a roll; the answer is the value that counts.
            const int value = intOf(c.body, "dice_value", -1);
            if (value < 0 || value > 6)
                return Result::fail(kBadValue, QStringLiteral("骰子点数无效"));
            state.insert(QStringLiteral("dice"), QJsonObject{{QStringLiteral("dice_value"), value}});
            Result r;
            r.data = QJsonObject{{QStringLiteral("dice_value"), value}};
            return r;
        });
    });

    addRoute("/course/tool/counter/start", true, [=](const Call &c) {
        return hostChange(c, [&c](QJsonObject &state) {
            const int seconds = intOf(c.body, "counter_value", -1);
            if (seconds <= 0 || seconds > kMaxCounterSeconds)
                return Result::fail(kBadValue, QStringLiteral("倒计时时长无效"));
            state.insert(QStringLiteral("counter"),
                         QJsonObject{{QStringLiteral("counter_value"), seconds},
                                     {QStringLiteral("end_ms"), double(nowMs() + qint64(seconds) * 1000)}});
            return Result();
        });
    });

    addRoute("/course/tool/buzzer/commit", true, [=](const Call &c) {
        // 0: the host starts a race; 1: a participant presses the race button.
        if (intOf(c.body, "user_role", -1) == 0) {
            return hostChange(c, [](QJsonObject &state) {
                const qint64 end = nowMs() + qint64(kRaceCountdownSeconds + kRaceSeconds) * 1000;
                state.insert(QStringLiteral("buzzer"), QJsonObject{{QStringLiteral("end_ms"), double(end)},
                                                                   {QStringLiteral("uid_list"), QJsonArray()},
                                                                   {QStringLiteral("choice_uid"), 0}});
                return Result();
            });
        }
        if (intOf(c.body, "user_role", -1) != 1)
            return Result::fail(kBadValue, QStringLiteral("角色无效"));
        const QString courseId = courseIdOf(c);
        if (hostOf(courseId) < 0)
            return Result::fail(kNoSuchCourse, QStringLiteral("会议不存在"));
        QJsonObject state = stateOf(courseId);
        QJsonObject race = state.value(QStringLiteral("buzzer")).toObject();
        if (!race.contains(QStringLiteral("end_ms")) || race.value(QStringLiteral("choice_uid")).toInt() != 0)
            return Result::fail(kNoRace, QStringLiteral("抢答未开始"));
        QJsonArray pressed = race.value(QStringLiteral("uid_list")).toArray();
        const int uid = uidOf(c);
        if (!pressed.contains(uid))
            pressed.append(uid);
        race.insert(QStringLiteral("uid_list"), pressed);
        state.insert(QStringLiteral("buzzer"), race);
        setState(courseId, state);
        return Result();
    });

    addRoute("/course/tool/buzzer/choice", true, [=](const Call &c) {
        return hostChange(c, [&c](QJsonObject &state) {
            QJsonObject race = state.value(QStringLiteral("buzzer")).toObject();
            if (!race.contains(QStringLiteral("end_ms")))
                return Result::fail(kNoRace, QStringLiteral("抢答未开始"));
            // 0: nobody pressed; a winner is one of those who did.
            const int winner = intOf(c.body, "uid", -1);
            if (winner != 0 && !race.value(QStringLiteral("uid_list")).toArray().contains(winner))
                return Result::fail(kBadValue, QStringLiteral("该成员没有抢答"));
            race.insert(QStringLiteral("choice_uid"), winner);
            state.insert(QStringLiteral("buzzer"), race);
            return Result();
        });
    });

    addRoute("/course/tool/destroy", true, [=](const Call &c) {
        return hostChange(c, [&c](QJsonObject &state) {
            switch (intOf(c.body, "tool_type", 0)) {
            case kTimerTool: {
                // The value stays: it is the host's next default.
                QJsonObject counter = state.value(QStringLiteral("counter")).toObject();
                counter.remove(QStringLiteral("end_ms"));
                state.insert(QStringLiteral("counter"), counter);
                break;
            }
            case kRaceTool:
                state.remove(QStringLiteral("buzzer"));
                break;
            case kDiceTool:
                state.remove(QStringLiteral("dice"));
                break;
            default:
                // The answer card and sheet have their own state, which the demo does not keep.
                break;
            }
            return Result();
        });
    });
}
