/*
 * Answers the demo service's API requests from a path table that the constructor fills group by
 * group. A request goes through handle, which finds the route, applies the scenario's switch for
 * that path, checks the session and runs the handler, whose Result is then wrapped in the JSON
 * envelope. The handlers share two stores: the scenario, which holds the accounts and other data,
 * and the token table, which ties a session to a uid. A sign-in opens the session that the later
 * calls name in their "kx-token" header.
 */
#include "demoapi.h"

#include "democlouddisk.h"
#include "democlouduploads.h"
#include "democourselists.h"
#include "demopeek.h"
#include "demosupervision.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {
constexpr int kWrongCredentials = 1001;
constexpr int kUnknownPhone = 1002;
constexpr int kWrongCode = 1003;
constexpr int kBadRequest = 1004;

// The digest is lower-case hex of the UTF-8 bytes. The sign-in compares it as plain text, so a
// client's hash in upper case does not match.
QString md5Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QByteArray envelope(const DemoApi::Result &r)
{
    QJsonObject obj{{QStringLiteral("code"), r.code}, {QStringLiteral("msg"), r.msg}};
    // A failure carries no "data" key at all, whatever r.data holds.
    if (r.code == 0)
        obj.insert(QStringLiteral("data"), r.data);
    return QJsonDocument(obj).toJson(QJsonDocument::Compact);
}
} // namespace

DemoApi::Result DemoApi::Result::fail(int code, const QString &msg)
{
    Result r;
    r.code = code;
    r.msg = msg;
    r.data = QJsonValue();
    return r;
}

DemoApi::DemoApi(DemoScenario &scenario) : m_scenario(scenario)
{
    // addRoute replaces an earlier handler of the same path, so the order counts: a later group
    // wins, and one that wants to fetch an existing handler must come after the group that adds
    // it. The handlers keep this and the scenario by reference, so both must stay in place as long
    // as the table is used.
    addSignIn();
    addAccount();
    addClient();
    DemoSupervision::addRoutes(*this, m_scenario);
    DemoPeek::addRoutes(*this, m_scenario);
    DemoCloudDisk::addRoutes(*this, m_scenario);
    DemoCloudUploads::addRoutes(*this, m_scenario);
    addCourse();
    addTools();
    DemoCourseLists::addRoutes(*this, m_scenario);
}

void DemoApi::addRoute(const QByteArray &path, bool needsSession, const Handler &handler)
{
    m_routes.insert(path, Route{needsSession, handler});
}

QString DemoApi::openSession(int uid)
{
    // Uid 0 stands for the scenario's own account and is resolved here, so the token table holds
    // the real uid.
    if (uid == 0)
        uid = m_scenario.account().value(QStringLiteral("uid")).toInt();
    quint32 words[4];
    // Four 32-bit words from the system's random source give a token of 32 hex digits.
    QRandomGenerator::system()->fillRange(words);
    const QString token = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
    // Earlier tokens of the same uid stay in the table, so one account can have several sessions
    // at once.
    m_tokens.insert(token, uid);
    return token;
}

// Falls back to the demo account in two cases: the header names no known session, or the session's
// uid no longer has an account in the scenario.
QJsonObject DemoApi::accountOf(const Call &call) const
{
    const QString token = QString::fromUtf8(call.request.header("kx-token"));
    const auto it = m_tokens.constFind(token);
    if (!token.isEmpty() && it != m_tokens.constEnd()) {
        const QJsonObject account = m_scenario.accountByUid(it.value());
        if (!account.isEmpty())
            return account;
    }
    return m_scenario.account();
}

DemoHttp::Reply DemoApi::handle(const DemoHttp::Request &request)
{
    auto it = m_routes.constFind(request.path);
    if (it == m_routes.constEnd())
        return DemoHttp::Reply::json(envelope(Result::fail(404, QStringLiteral("no such path"))), 404);
    if (request.method != "POST")
        return DemoHttp::Reply::json(envelope(Result::fail(405, QStringLiteral("POST only"))), 405);
    // Looked up only for a known path called with POST, so a switch does not alter the 404 and 405
    // answers above. The order below sets what wins: a forced HTTP status, then a bad session,
    // then a forced failure code, then the handler.
    const DemoScenario::Switch s = m_scenario.switchFor(request.path);
    DemoHttp::Reply reply;
    if (s.httpStatus != 0) {
        // Just the status is set here; the reply gets no JSON envelope.
        reply.status = s.httpStatus;
    } else if (it->needsSession && !isSessionToken(QString::fromUtf8(request.header("kx-token")))) {
        reply = DemoHttp::Reply::json(envelope(Result::fail(kSessionEnded, QStringLiteral("登录已失效，请重新登录"))));
    } else if (s.failCode != 0) {
        // The handler is not run for a forced failure, so the scenario's data stays as it was.
        reply = DemoHttp::Reply::json(envelope(Result::fail(s.failCode, s.failMsg)));
    } else {
        // A body that is not a JSON object becomes an empty one, so handlers read missing fields
        // as "" or 0. The call refers to the request without copying it and must not be kept after
        // the handler returns.
        const Call call{request, QJsonDocument::fromJson(request.body).object()};
        reply = DemoHttp::Reply::json(envelope(it->handler(call)));
    }
    // Set last because the branches above replace the whole reply; the delay and the drop thus
    // apply to forced errors too.
    reply.delayMs = s.delayMs;
    reply.drop = s.drop;
    return reply;
}

// The sign-in answer: who the user is, the organisation and the session token.
DemoApi::Result DemoApi::signedIn(const QString &token, const QJsonObject &account) const
{
    QJsonObject data;
    // The fields are picked by name so that the account's password and SMS code stay out of the
    // answer. A field the account lacks is left out, since inserting an undefined value adds no
    // key.
    for (const char *key : {"uid", "phone", "nick_name", "photo_url", "monitor", "org_id", "trial_course_status"})
        data.insert(QLatin1String(key), account.value(QLatin1String(key)));
    const int orgId = account.value(QStringLiteral("org_id")).toInt();
    // Without a matching organisation the answer has no "org_name".
    for (const QJsonValue &org : m_scenario.item(QStringLiteral("organisations")).toArray())
        if (org.toObject().value(QStringLiteral("org_id")).toInt() == orgId)
            data.insert(QStringLiteral("org_name"), org.toObject().value(QStringLiteral("org_name")));
    data.insert(QStringLiteral("token"), token);
    Result r;
    r.data = data;
    return r;
}

void DemoApi::addSignIn()
{
    // These helpers are copied into the handlers below by [=], which is needed because the
    // handlers outlive this method. An unknown phone shows up as an empty account.
    const auto accountOfPhone = [this](const QJsonObject &body) {
        return m_scenario.accountByPhone(body.value(QStringLiteral("phone")).toString());
    };
    const auto password = [](const QJsonObject &account) {
        // A reset stores the hash the client sent; the scenario holds the readable password.
        const QString hash = account.value(QStringLiteral("password_md5")).toString();
        return hash.isEmpty() ? md5Hex(account.value(QStringLiteral("password")).toString()) : hash;
    };
    const auto smsCode = [](const QJsonObject &account) { return account.value(QStringLiteral("sms_code")).toString(); };
    const auto uidOf = [](const QJsonObject &account) { return account.value(QStringLiteral("uid")).toInt(); };

    addRoute("/user/auth/login/pwd", false, [=](const Call &c) {
        const QJsonObject account = accountOfPhone(c.body);
        // An unknown phone and a wrong password get the same answer here, unlike in the SMS
        // sign-in below.
        if (account.isEmpty() || c.body.value(QStringLiteral("pwd")).toString() != password(account))
            return Result::fail(kWrongCredentials, QStringLiteral("手机号或密码错误"));
        return signedIn(openSession(uidOf(account)), account);
    });
    addRoute("/user/auth/login/msg", false, [=](const Call &c) {
        const QJsonObject account = accountOfPhone(c.body);
        if (account.isEmpty())
            return Result::fail(kUnknownPhone, QStringLiteral("该手机号未注册"));
        if (c.body.value(QStringLiteral("code")).toString() != smsCode(account))
            return Result::fail(kWrongCode, QStringLiteral("验证码错误"));
        return signedIn(openSession(uidOf(account)), account);
    });
    addRoute("/user/auth/login/token", false, [=](const Call &c) {
        const QJsonObject account = accountOfPhone(c.body);
        const QString token = c.body.value(QStringLiteral("token")).toString();
        // A token signs in only the account whose session it is.
        if (account.isEmpty() || !isSessionToken(token) || m_tokens.value(token) != uidOf(account))
            return Result::fail(kSessionEnded, QStringLiteral("登录已失效，请重新登录"));
        // The same token goes back and no new session is opened.
        return signedIn(token, account);
    });
    addRoute("/user/auth/msg/code", false, [=](const Call &c) {
        if (accountOfPhone(c.body).isEmpty())
            return Result::fail(kUnknownPhone, QStringLiteral("该手机号未注册"));
        // No code is made here: the one to enter is the account's "sms_code" from the scenario.
        // The answer gives only the "cd_secs" value.
        Result r;
        r.data = QJsonObject{{QStringLiteral("cd_secs"), 60}};
        return r;
    });
    addRoute("/user/auth/reset/pwd", false, [=](const Call &c) {
        QJsonObject account = accountOfPhone(c.body);
        if (account.isEmpty())
            return Result::fail(kUnknownPhone, QStringLiteral("该手机号未注册"));
        if (c.body.value(QStringLiteral("code")).toString() != smsCode(account))
            return Result::fail(kWrongCode, QStringLiteral("验证码错误"));
        const QString pwd = c.body.value(QStringLiteral("pwd")).toString();
        // An empty hash must not be stored: the password helper takes it as "no reset yet" and
        // would go back to the readable password.
        if (pwd.isEmpty())
            return Result::fail(kBadRequest, QStringLiteral("密码不能为空"));
        account.insert(QStringLiteral("password_md5"), pwd);
        m_scenario.updateAccount(account);
        return Result();
    });
    addRoute("/user/auth/keepalive", true, [](const Call &c) {
        Result r;
        r.data = QJsonObject{{QStringLiteral("token"), QString::fromUtf8(c.request.header("kx-token"))},
                             {QStringLiteral("server_now_ts"), double(QDateTime::currentSecsSinceEpoch())}};
        return r;
    });
}

void DemoApi::addAccount()
{
    addRoute("/user/update", true, [this](const Call &c) {
        const QString name = c.body.value(QStringLiteral("nick_name")).toString().trimmed();
        if (name.isEmpty())
            return Result::fail(kBadRequest, QStringLiteral("昵称不能为空"));
        // accountOf gives a copy, so a change takes hold only through updateAccount.
        QJsonObject account = accountOf(c);
        account.insert(QStringLiteral("nick_name"), name);
        m_scenario.updateAccount(account);
        return Result();
    });
    addRoute("/user/org/list", true, [this](const Call &) {
        Result r;
        r.data = QJsonObject{{QStringLiteral("org_list"), m_scenario.item(QStringLiteral("organisations"))}};
        return r;
    });
    addRoute("/user/org/update", true, [this](const Call &c) {
        // Only an organisation listed in the scenario can be chosen; the loop ends at the first
        // match.
        const int orgId = c.body.value(QStringLiteral("org_id")).toInt();
        for (const QJsonValue &org : m_scenario.item(QStringLiteral("organisations")).toArray()) {
            if (org.toObject().value(QStringLiteral("org_id")).toInt() == orgId) {
                QJsonObject account = accountOf(c);
                account.insert(QStringLiteral("org_id"), orgId);
                m_scenario.updateAccount(account);
                return Result();
            }
        }
        return Result::fail(kBadRequest, QStringLiteral("没有这个机构"));
    });
    // The picture's bytes are the body; it is served under its key from the files port.
    addRoute("/user/photo/upload", true, [this](const Call &c) {
        const QString key = QString::fromUtf8(c.request.header("X-Key-Filekey"));
        // The key must be a single file name with one dot, because it becomes part of a path and
        // of a URL: "a_1.png" passes, "a/b.png" and "a.tar.gz" do not.
        static const QRegularExpression plainKey(QStringLiteral("^[A-Za-z0-9_-]+\\.[A-Za-z0-9]{1,8}$"));
        if (!plainKey.match(key).hasMatch() || c.request.body.isEmpty())
            return Result::fail(kBadRequest, QStringLiteral("头像文件无效"));
        QJsonObject files = m_scenario.item(QStringLiteral("files")).toObject();
        // A second upload under the same key replaces the first picture.
        files.insert(QStringLiteral("/photos/") + key,
                     QJsonObject{{QStringLiteral("type"), QStringLiteral("application/octet-stream")},
                                 {QStringLiteral("base64"), QString::fromLatin1(c.request.body.toBase64())}});
        m_scenario.setItem(QStringLiteral("files"), files);
        // The key is simply appended, so "photo_base" has to end with its own separator.
        const QString url = m_scenario.item(QStringLiteral("photo_base")).toString() + key;
        QJsonObject account = accountOf(c);
        account.insert(QStringLiteral("photo_url"), url);
        m_scenario.updateAccount(account);
        Result r;
        r.data = QJsonObject{{QStringLiteral("photo_url"), url}};
        return r;
    });
}

void DemoApi::addClient()
{
    // Asked before any sign-in: no session needed.
    addRoute("/client/upgrade/check", false, [this](const Call &) {
        Result r;
        r.data = m_scenario.item(QStringLiteral("upgrade")).toObject();
        return r;
    });
    addRoute("/client/url/config", true, [this](const Call &c) {
        const QJsonObject known = m_scenario.item(QStringLiteral("url_config")).toObject();
        QJsonArray list;
        // The answer follows the order of the keys asked for; unknown keys are skipped without an
        // error.
        for (const QJsonValue &key : c.body.value(QStringLiteral("key")).toArray())
            if (known.contains(key.toString()))
                list << QJsonObject{{QStringLiteral("key"), key}, {QStringLiteral("url"), known.value(key.toString())}};
        Result r;
        r.data = QJsonObject{{QStringLiteral("list"), list}};
        return r;
    });
    // Reports are accepted and dropped.
    addRoute("/event/report", true, [](const Call &) { return Result(); });
}
