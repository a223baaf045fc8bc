/*
 * Adds the routes of a running class to the demo's API; each handler reads scenario items and
 * answers with a Result. Most begin with checked, which finds the course and, where asked,
 * requires the caller to be its host, and they pass its failure on unchanged. State is read as a
 * JSON copy, altered and written back whole, so a change takes effect only with that last write.
 * The connect route records who came in, and the roster, the answer card and the answer sheet are
 * built from that record.
 */
#include "demolesson.h"

#include "demoapi.h"
#include "democourselists.h"
#include "demopush.h"
#include "demoroomserver.h"
#include "demoscenario.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

namespace {
// Codes of failing Results; handlers take 0 as success. kBadValue serves for refused input of many
// kinds, so the message tells the cases apart.
constexpr int kNoSuchCourse = 1101;
constexpr int kCourseOver = 1102;
constexpr int kNotHost = 1201;
constexpr int kBadValue = 1203;
constexpr int kNoCard = 1204;
// The course_status of a course that has ended, at which /course/finish refuses to end it again.
constexpr int kCourseOverStatus = 3;
// The roster's identity values; everybody who is not the course's host is listed as kStudent.
constexpr int kStudent = 6;
constexpr int kTeacher = 9;

// The answer card's states on the service, and the tool types that end and close it.
constexpr int kCardAnswering = 1;
constexpr int kCardEnded = 2;
constexpr int kEndCard = 3;
constexpr int kCloseCard = 4;
constexpr int kSheetTool = 6;
constexpr int kMaxTopics = 5;
// The limit is shared by all students of the course; it is not a limit for each student.
constexpr int kPraisesPerClass = 100;

// Callers store this as a double, the number type of JSON. Present-day milliseconds are far below
// 2^53, so they are kept exactly.
qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// A missing course_id or one that is not a string gives an empty string, for which baseOf finds no
// course.
QString courseIdOf(const DemoApi::Call &c) { return c.body.value(QStringLiteral("course_id")).toString(); }

// Accepts only a JSON number that is whole and fits an int. 2.5, the string "3" and 3000000000 all
// give the fallback, so callers choose a fallback their own checks refuse or one that is harmless.
int intOf(const QJsonObject &body, const char *key, int fallback)
{
    const QJsonValue value = body.value(QLatin1String(key));
    if (!value.isDouble())
        return fallback;
    const double number = value.toDouble();
    // The range has to be tested before the cast, because converting a double that does not fit an
    // int is undefined behaviour.
    if (!std::isfinite(number) || number != std::floor(number) || std::fabs(number) > 2147483647.0)
        return fallback;
    return int(number);
}

// One course's object of a per-course state item, and writing it back.
QJsonObject stateOf(const DemoScenario &scenario, const char *item, const QString &courseId)
{
    // A missing item, course or wrong type gives an empty object at each step, so callers read
    // fields without checking first and get 0 or empty values. Presence and contest results are
    // arrays and would come out empty here, so they are read with toArray instead.
    return scenario.item(QLatin1String(item)).toObject().value(courseId).toObject();
}

// Rewrites the whole item with one course's entry changed, so the entries of other courses
// survive. Passing Undefined removes the course's entry, after which stateOf gives an empty object
// again.
void setState(DemoScenario &scenario, const char *item, const QString &courseId, const QJsonValue &state)
{
    QJsonObject all = scenario.item(QLatin1String(item)).toObject();
    if (state.isUndefined())
        all.remove(courseId);
    else
        all.insert(courseId, state);
    scenario.setItem(QLatin1String(item), all);
}

// The base record of a course of the schedule; empty when there is no such course.
QJsonObject baseOf(const DemoScenario &scenario, const QString &courseId)
{
    // Without this check a record lacking a course_id would match an empty id, since both read as
    // an empty string.
    if (courseId.isEmpty())
        return QJsonObject();
    for (const QJsonValue &value : scenario.item(QStringLiteral("courses")).toArray()) {
        const QJsonObject base = value.toObject().value(QStringLiteral("course_base_info")).toObject();
        if (base.value(QStringLiteral("course_id")).toString() == courseId)
            return base;
    }
    return QJsonObject();
}

// Everybody who may be in the course's class: the host and every other account of the demo.
QJsonArray accountsOf(const DemoScenario &scenario) { return scenario.accounts(); }

// The uids in order of first entry, or an empty array when nobody has come in.
QJsonArray presentOf(const DemoScenario &scenario, const QString &courseId)
{
    return scenario.item(QStringLiteral("course_presence")).toObject().value(courseId).toArray();
}

// The students of the course who entered its class, in the order they came.
QList<QJsonObject> studentsInClass(const DemoScenario &scenario, const QString &courseId)
{
    const int host = baseOf(scenario, courseId).value(QStringLiteral("host_uid")).toInt();
    QList<QJsonObject> students;
    for (const QJsonValue &uid : presentOf(scenario, courseId)) {
        // The host is in the presence list too, but takes no part in the card or the sheet.
        if (uid.toInt() == host)
            continue;
        const QJsonObject account = scenario.accountByUid(uid.toInt());
        // A uid without an account is skipped, so each entry has the fields the answers copy from
        // it.
        if (!account.isEmpty())
            students.append(account);
    }
    return students;
}

// A topic's letters: two to six options lettered from A, in order, without repeats.
bool validLetters(const QString &letters, QChar last)
{
    if (letters.isEmpty())
        return false;
    QChar previous;
    for (const QChar ch : letters) {
        // Requiring each letter to be greater than the one before rejects both wrong order and
        // repeats. With last D, AC passes, while CA, AA and E fail. The null previous lets the
        // first letter through this comparison.
        if (ch < QLatin1Char('A') || ch > last || (!previous.isNull() && ch <= previous))
            return false;
        previous = ch;
    }
    return true;
}

// With no card stored this still gives a full answer: card_status 0, empty options and results,
// start_time 0, and the students in class with no answers.
QJsonObject cardInfo(const DemoScenario &scenario, const QString &courseId)
{
    const QJsonObject card = stateOf(scenario, "course_cards", courseId);
    const QJsonObject answers = card.value(QStringLiteral("answers")).toObject();
    QJsonArray users;
    for (const QJsonObject &student : studentsInClass(scenario, courseId)) {
        // Answers are keyed by the uid as text, because JSON object keys are strings. One answered
        // topic is enough for answer_status 1, even when others are still open.
        const QJsonArray list = answers.value(QString::number(student.value(QStringLiteral("uid")).toInt())).toArray();
        users.append(QJsonObject{{QStringLiteral("uid"), student.value(QStringLiteral("uid"))},
                                 {QStringLiteral("nick_name"), student.value(QStringLiteral("nick_name"))},
                                 {QStringLiteral("answer_status"), list.isEmpty() ? 0 : 1},
                                 {QStringLiteral("answer_list"), list}});
    }
    // start_time and server_time come from the same clock, so their difference is the time the
    // card has been running, whatever the client's own clock shows.
    return QJsonObject{{QStringLiteral("card_status"), card.value(QStringLiteral("card_status")).toInt()},
                       {QStringLiteral("card_option"), card.value(QStringLiteral("card_option")).toArray()},
                       {QStringLiteral("card_result"), card.value(QStringLiteral("card_result")).toArray()},
                       {QStringLiteral("start_time"), card.value(QStringLiteral("start_time")).toDouble()},
                       {QStringLiteral("server_time"), double(nowMs())},
                       {QStringLiteral("user_answer_list"), users}};
}

// The host's uid is passed in so that the caller looks the course up once for the whole roster.
QJsonObject memberOf(const DemoScenario &scenario, const QJsonObject &account, const QString &courseId, int host)
{
    const int uid = account.value(QStringLiteral("uid")).toInt();
    // This one flag gives both attendance_status and online_status. Nothing in addRoutes takes a
    // single uid out of the presence list, so here both go back to 0 only when /course/finish
    // clears it.
    const bool present = presentOf(scenario, courseId).contains(uid);
    const int praise = stateOf(scenario, "course_praise", courseId).value(QString::number(uid)).toInt();
    return QJsonObject{{QStringLiteral("uid"), uid},
                       {QStringLiteral("name"), account.value(QStringLiteral("nick_name"))},
                       {QStringLiteral("nick_name"), account.value(QStringLiteral("nick_name"))},
                       {QStringLiteral("phone"), account.value(QStringLiteral("phone"))},
                       {QStringLiteral("photo"), account.value(QStringLiteral("photo_url"))},
                       {QStringLiteral("identity"), uid == host ? kTeacher : kStudent},
                       {QStringLiteral("attendance_status"), present ? 1 : 0},
                       {QStringLiteral("praise_count"), praise},
                       {QStringLiteral("online_status"), present ? 1 : 0},
                       {QStringLiteral("group_name"), QString()}};
}

} // namespace

namespace DemoLesson {

void addRoutes(DemoApi &api, DemoScenario &scenario, DemoPush &push, DemoRoomServer &roomServer)
{
    using Call = DemoApi::Call;
    using Result = DemoApi::Result;
    // The handlers run after addRoutes has returned and hold plain pointers, so api, scenario,
    // push and roomServer must outlive the routes.
    DemoApi *apiPtr = &api;
    DemoScenario *s = &scenario;
    // Gives 0 when the caller's account has no uid.
    const auto uidOf = [apiPtr](const Call &c) { return apiPtr->accountOf(c).value(QStringLiteral("uid")).toInt(); };
    // The course of the call, checked: it exists, and for a change of the host's its caller hosts it.
    const auto checked = [s, uidOf](const Call &c, bool hostOnly, QJsonObject *base) {
        *base = baseOf(*s, courseIdOf(c));
        if (base->isEmpty())
            return Result::fail(kNoSuchCourse, QStringLiteral("会议不存在"));
        if (hostOnly && base->value(QStringLiteral("host_uid")).toInt() != uidOf(c))
            return Result::fail(kNotHost, QStringLiteral("只有主持人可以这样做"));
        // The default Result has code 0; handlers then put their data into this same object and
        // return it.
        return Result();
    };

    // Who entered the class: the roster's online state and the answer card's students.
    const DemoApi::Handler connect = api.handler("/course/room/connect");
    api.addRoute("/course/room/connect", true, [s, uidOf, connect](const Call &c) {
        // The earlier handler of this path, taken before the route is added again, decides first.
        // A refused connect leaves no trace in the presence list.
        Result r = connect(c);
        if (r.code != 0)
            return r;
        // The id is taken from the answer, not from the request. If a level of it is missing the
        // id is empty, and nothing below is recorded.
        const QString courseId = r.data.toObject()
                                     .value(QStringLiteral("course_info")).toObject()
                                     .value(QStringLiteral("course_base_info")).toObject()
                                     .value(QStringLiteral("course_id")).toString();
        // The class begins when its host first comes in, and the host's answer says so.
        const QJsonObject base = baseOf(*s, courseId);
        // A course_real_time that is missing or 0 means the class has not begun, so a host who
        // comes back does not move its start.
        if (!base.isEmpty() && base.value(QStringLiteral("host_uid")).toInt() == uidOf(c)
            && base.value(QStringLiteral("course_real_time")).toDouble() <= 0) {
            // This time is in seconds, unlike the milliseconds of nowMs used for the card.
            DemoCourseLists::markHeld(*s, courseId, QDateTime::currentSecsSinceEpoch());
            // The first answer was made before markHeld changed the course, so it is asked for
            // again. The earlier handler therefore runs twice for this one call and has to bear
            // that.
            r = connect(c);
            if (r.code != 0)
                return r;
        }
        QJsonArray present = presentOf(*s, courseId);
        // A user who connects again keeps the first place in the list. A second entry would show
        // the same student twice on the card and the sheet.
        if (!courseId.isEmpty() && !present.contains(uidOf(c))) {
            present.append(uidOf(c));
            setState(*s, "course_presence", courseId, present);
        }
        return r;
    });

    // The host ends the class: the course is over for everybody, which the push tells them, and
    // the room server tells everybody still in its room.
    DemoPush *pushPtr = &push;
    DemoRoomServer *room = &roomServer;
    api.addRoute("/course/finish", true, [s, checked, pushPtr, room](const Call &c) {
        QJsonObject base;
        Result r = checked(c, true, &base);
        if (r.code != 0)
            return r;
        // Refused before control is called, so a course already over is neither pushed nor has its
        // room ended again.
        if (base.value(QStringLiteral("course_status")).toInt() == kCourseOverStatus)
            return Result::fail(kCourseOver, QStringLiteral("会议已结束"));
        // A Reply starts with status 200, so only a different status set by control counts as a
        // failure.
        DemoHttp::Reply over;
        DemoCourseLists::control("course/over", QJsonObject{{QStringLiteral("course_id"), courseIdOf(c)}}, *s, *pushPtr,
                                 &over);
        if (over.status != 200)
            return Result::fail(kNoSuchCourse, QStringLiteral("会议不存在"));
        // Presence is cleared and the room ended only after control has succeeded; a failure
        // leaves the class as it was. Praise, card, sheet and contest results are not cleared
        // here.
        setState(*s, "course_presence", courseIdOf(c), QJsonValue::Undefined);
        // Read as a double because a room id may use all 32 bits: 3000000000 fits quint32, while
        // toInt would give 0.
        room->endRoom(quint32(base.value(QStringLiteral("room_id")).toDouble()));
        return Result();
    });

    // Open to any caller for an existing course. The list holds all accounts, host included,
    // whether or not they came in; the presence flags tell them apart.
    api.addRoute("/course/member/list", true, [s, checked](const Call &c) {
        QJsonObject base;
        Result r = checked(c, false, &base);
        if (r.code != 0)
            return r;
        const int host = base.value(QStringLiteral("host_uid")).toInt();
        QJsonArray members;
        for (const QJsonValue &account : accountsOf(*s))
            members.append(memberOf(*s, account.toObject(), courseIdOf(c), host));
        r.data = QJsonObject{{QStringLiteral("member_list"), members}};
        return r;
    });

    api.addRoute("/course/praise/give", true, [s, checked](const Call &c) {
        QJsonObject base;
        Result r = checked(c, true, &base);
        if (r.code != 0)
            return r;
        // A missing or malformed uid becomes 0, which the next check refuses together with unknown
        // accounts and the host.
        const int uid = intOf(c.body, "uid", 0);
        if (uid <= 0 || s->accountByUid(uid).isEmpty() || uid == base.value(QStringLiteral("host_uid")).toInt())
            return Result::fail(kBadValue, QStringLiteral("该成员不是本课的学生"));
        QJsonObject praise = stateOf(*s, "course_praise", courseIdOf(c));
        // The total is summed from the stored counts each time, so there is no separate counter to
        // keep in step. With 60 for one student and 40 for another, the next praise is refused.
        int given = 0;
        for (const QJsonValue &n : praise)
            given += n.toInt();
        if (given >= kPraisesPerClass)
            return Result::fail(kBadValue, QStringLiteral("本节课的点赞次数已用完"));
        // A student without an entry reads as 0, so the first praise stores 1.
        praise.insert(QString::number(uid), praise.value(QString::number(uid)).toInt() + 1);
        setState(*s, "course_praise", courseIdOf(c), praise);
        return r;
    });

    api.addRoute("/course/praise/info", true, [s, checked](const Call &c) {
        QJsonObject base;
        Result r = checked(c, false, &base);
        if (r.code != 0)
            return r;
        const QJsonObject praise = stateOf(*s, "course_praise", courseIdOf(c));
        const int host = base.value(QStringLiteral("host_uid")).toInt();
        QJsonArray list;
        int given = 0;
        for (const QJsonValue &value : accountsOf(*s)) {
            const QJsonObject account = value.toObject();
            const int uid = account.value(QStringLiteral("uid")).toInt();
            // The host cannot be praised and so gets no row.
            if (uid == host)
                continue;
            // Students never praised are listed too, with 0.
            const int count = praise.value(QString::number(uid)).toInt();
            given += count;
            list.append(QJsonObject{{QStringLiteral("uid"), uid},
                                    {QStringLiteral("name"), account.value(QStringLiteral("nick_name"))},
                                    {QStringLiteral("nick_name"), account.value(QStringLiteral("nick_name"))},
                                    {QStringLiteral("photo"), account.value(QStringLiteral("photo_url"))},
                                    {QStringLiteral("group_name"), QString()},
                                    {QStringLiteral("praise_cnt"), count}});
        }
        // The three counts fit together: with 37 given, total_cnt is 100 and remain_cnt 63.
        r.data = QJsonObject{{QStringLiteral("total_cnt"), kPraisesPerClass},
                             {QStringLiteral("given_cnt"), given},
                             {QStringLiteral("remain_cnt"), kPraisesPerClass - given},
                             {QStringLiteral("praise_list"), list}};
        return r;
    });

    // The answer card: the host prepares it, the students answer topic by topic, the host ends
    // answering (the results become public) and closes it.
    api.addRoute("/course/tool/card/info", true, [s, checked](const Call &c) {
        QJsonObject base;
        Result r = checked(c, false, &base);
        if (r.code != 0)
            return r;
        // Having no card is no failure here: the call succeeds with card_status 0.
        r.data = cardInfo(*s, courseIdOf(c));
        return r;
    });

    api.addRoute("/course/tool/card/prepare", true, [s, checked](const Call &c) {
        QJsonObject base;
        Result r = checked(c, true, &base);
        if (r.code != 0)
            return r;
        // The two arrays run in parallel: entry i of each belongs to topic i + 1, which is why
        // their sizes must match.
        const QJsonArray options = c.body.value(QStringLiteral("card_option")).toArray();
        const QJsonArray results = c.body.value(QStringLiteral("card_result")).toArray();
        if (results.isEmpty() || results.size() > kMaxTopics || options.size() != results.size())
            return Result::fail(kBadValue, QStringLiteral("题目数量无效"));
        for (int i = 0; i < results.size(); ++i) {
            const QString letters = options.at(i).toString();
            // back() must not be called on an empty string. The null character used instead is
            // below B and so fails the next check like any other bad option. With last D, a result
            // of BD passes and E does not; a last letter of A is refused, so a topic has at least
            // two options.
            const QChar last = letters.isEmpty() ? QChar() : letters.back();
            // ABCD and D both name the options A to D.
            if (last < QLatin1Char('B') || last > QLatin1Char('F') || !validLetters(results.at(i).toString(), last))
                return Result::fail(kBadValue, QStringLiteral("第%1题的选项或答案无效").arg(i + 1));
        }
        // Reached only when all topics are valid, so a refused request leaves the previous card
        // alone. An accepted one replaces any card of the course, ended or not, together with its
        // answers.
        setState(*s, "course_cards", courseIdOf(c),
                 QJsonObject{{QStringLiteral("card_status"), kCardAnswering},
                             {QStringLiteral("card_option"), options},
                             {QStringLiteral("card_result"), results},
                             {QStringLiteral("start_time"), double(nowMs())},
                             {QStringLiteral("answers"), QJsonObject()}});
        return r;
    });

    api.addRoute("/course/tool/card/commit", true, [s, checked, uidOf](const Call &c) {
        QJsonObject base;
        Result r = checked(c, false, &base);
        if (r.code != 0)
            return r;
        QJsonObject card = stateOf(*s, "course_cards", courseIdOf(c));
        // A card never prepared or already closed reads as status 0, so this one test covers those
        // cases as well as an ended card.
        if (card.value(QStringLiteral("card_status")).toInt() != kCardAnswering)
            return Result::fail(kNoCard, QStringLiteral("答题卡未开始或已结束"));
        const int uid = uidOf(c);
        if (uid == base.value(QStringLiteral("host_uid")).toInt())
            return Result::fail(kBadValue, QStringLiteral("主持人不能答题"));
        const QJsonArray options = card.value(QStringLiteral("card_option")).toArray();
        // A missing or fractional sequence becomes 0 and fails the range check below.
        const int sequence = intOf(c.body, "sequence", 0);
        const QString answer = c.body.value(QStringLiteral("answer_result")).toString();
        QJsonObject answers = card.value(QStringLiteral("answers")).toObject();
        QJsonArray mine = answers.value(QString::number(uid)).toArray();
        // Topics are answered in order; the latest topic may be answered again.
        if (sequence < 1 || sequence > options.size() || sequence > mine.size() + 1)
            return Result::fail(kBadValue, QStringLiteral("题号无效"));
        const QString letters = options.at(sequence - 1).toString();
        // back() needs a non-empty option here. The prepare route stores no empty ones, and a card
        // that a scenario starts with has to keep to the same rule.
        if (!validLetters(answer, letters.back()))
            return Result::fail(kBadValue, QStringLiteral("答案无效"));
        const QJsonObject entry{{QStringLiteral("answer_time"), double(nowMs())}, {QStringLiteral("answer_result"), answer}};
        // With two answers stored, sequence 1 or 2 overwrites that answer and its time, 3 appends,
        // and 4 has already been refused. The list therefore has no gaps, and position i always
        // holds topic i + 1.
        if (sequence <= mine.size())
            mine.replace(sequence - 1, entry);
        else
            mine.append(entry);
        // These are nested copies, so they are put back from the inside out: the list into
        // answers, answers into the card, the card into the scenario. Leaving out a step would
        // lose the answer.
        answers.insert(QString::number(uid), mine);
        card.insert(QStringLiteral("answers"), answers);
        setState(*s, "course_cards", courseIdOf(c), card);
        return r;
    });

    // Ending and closing the card and ending the sheet; the other tools stay with their own route.
    const DemoApi::Handler destroy = api.handler("/course/tool/destroy");
    api.addRoute("/course/tool/destroy", true, [s, checked, destroy](const Call &c) {
        // A missing tool_type becomes 0, which goes to the earlier handler like any other type not
        // dealt with here, before checked is run.
        const int type = intOf(c.body, "tool_type", 0);
        if (type != kEndCard && type != kCloseCard && type != kSheetTool)
            return destroy(c);
        QJsonObject base;
        Result r = checked(c, true, &base);
        if (r.code != 0)
            return r;
        // Only the running flag changes and the rest of the sheet stays. The sheet/end route
        // instead replaces the whole sheet and stores the user list with it.
        if (type == kSheetTool) {
            QJsonObject sheet = stateOf(*s, "course_sheets", courseIdOf(c));
            sheet.insert(QStringLiteral("running"), false);
            setState(*s, "course_sheets", courseIdOf(c), sheet);
            return r;
        }
        QJsonObject card = stateOf(*s, "course_cards", courseIdOf(c));
        // Neither ending nor closing works without a card, so closing twice fails the second time.
        // Ending twice does not: the card just keeps kCardEnded.
        if (card.isEmpty())
            return Result::fail(kNoCard, QStringLiteral("没有答题卡"));
        if (type == kCloseCard) {
            // Closing removes the card with its answers, and card/info then reports status 0.
            // Ending keeps options, results and answers readable and only stops further commits.
            setState(*s, "course_cards", courseIdOf(c), QJsonValue::Undefined);
        } else {
            card.insert(QStringLiteral("card_status"), kCardEnded);
            setState(*s, "course_cards", courseIdOf(c), card);
        }
        return r;
    });

    // The answer sheet: who is in class, and whom the host marked when it ended.
    api.addRoute("/course/tool/sheet/info", true, [s, checked](const Call &c) {
        QJsonObject base;
        Result r = checked(c, false, &base);
        if (r.code != 0)
            return r;
        // The list comes from the presence record alone and does not read the course_sheets item.
        // max_online_count is the number of students listed, without the host.
        const QList<QJsonObject> students = studentsInClass(*s, courseIdOf(c));
        QJsonArray users;
        for (const QJsonObject &student : students)
            users.append(QJsonObject{{QStringLiteral("uid"), student.value(QStringLiteral("uid"))},
                                     {QStringLiteral("name"), student.value(QStringLiteral("nick_name"))},
                                     {QStringLiteral("nick_name"), student.value(QStringLiteral("nick_name"))},
                                     {QStringLiteral("phone"), student.value(QStringLiteral("phone"))},
                                     {QStringLiteral("group_id"), 0},
                                     {QStringLiteral("group_name"), QString()}});
        r.data = QJsonObject{{QStringLiteral("max_online_count"), students.size()}, {QStringLiteral("user_list"), users}};
        return r;
    });
    // Starting replaces the course's earlier sheet, so a user list stored by a previous end is
    // gone.
    api.addRoute("/course/tool/sheet/start", true, [s, checked](const Call &c) {
        QJsonObject base;
        Result r = checked(c, true, &base);
        if (r.code == 0)
            setState(*s, "course_sheets", courseIdOf(c), QJsonObject{{QStringLiteral("running"), true}});
        return r;
    });
    api.addRoute("/course/tool/sheet/end", true, [s, checked](const Call &c) {
        QJsonObject base;
        Result r = checked(c, true, &base);
        if (r.code != 0)
            return r;
        // The user list is kept as the host sent it, without checking its entries; anything but an
        // array is stored as an empty one.
        setState(*s, "course_sheets", courseIdOf(c),
                 QJsonObject{{QStringLiteral("running"), false},
                             {QStringLiteral("user_list"), c.body.value(QStringLiteral("user_list")).toArray()}});
        return r;
    });

    // The team contest's result, kept by course as the host reports it.
    api.addRoute("/course/tool/pk", true, [s, checked](const Call &c) {
        QJsonObject base;
        Result r = checked(c, true, &base);
        if (r.code != 0)
            return r;
        const QJsonArray groups = c.body.value(QStringLiteral("group_list")).toArray();
        // All groups are checked before anything is stored, so one bad group refuses the whole
        // report. An empty or missing group_list passes and is recorded without groups.
        for (const QJsonValue &g : groups)
            if (!g.isObject() || !g.toObject().value(QStringLiteral("user_list")).isArray())
                return Result::fail(kBadValue, QStringLiteral("分组无效"));
        // Each report is appended, so a course with several contests keeps all of them in the
        // order they were reported.
        QJsonArray results = s->item(QStringLiteral("course_pk")).toObject().value(courseIdOf(c)).toArray();
        results.append(QJsonObject{{QStringLiteral("start_time"), c.body.value(QStringLiteral("start_time"))},
                                   {QStringLiteral("end_time"), c.body.value(QStringLiteral("end_time"))},
                                   {QStringLiteral("group_list"), groups}});
        setState(*s, "course_pk", courseIdOf(c), results);
        return r;
    });

    // Where each user stopped watching each replay; the answer is what is kept.
    api.addRoute("/course/replay/report", true, [s, uidOf](const Call &c) {
        // The key joins user and course, as in 7/c12, so users do not overwrite each other's
        // position. The course itself is not looked up.
        const QString key = QStringLiteral("%1/%2").arg(uidOf(c)).arg(courseIdOf(c));
        QJsonObject all = s->item(QStringLiteral("replay_progress")).toObject();
        // Missing, malformed and negative values are all kept as 0. A new report replaces the old
        // one even when its position is earlier.
        const QJsonObject kept{{QStringLiteral("replay_id"), qMax(0, intOf(c.body, "replay_id", 0))},
                               {QStringLiteral("replay_progress"), qMax(0, intOf(c.body, "replay_progress", 0))}};
        all.insert(key, kept);
        s->setItem(QStringLiteral("replay_progress"), all);
        Result r;
        r.data = kept;
        return r;
    });

    // Only checks that the course exists; the report itself is not stored.
    api.addRoute("/course/room/echo/report", true, [checked](const Call &c) {
        QJsonObject base;
        return checked(c, false, &base);
    });
    // The demo offers no extension sources.
    api.addRoute("/course/external/source", true, [](const Call &) {
        Result r;
        r.data = QJsonObject{{QStringLiteral("list"), QJsonArray()}};
        return r;
    });
}

} // namespace DemoLesson
