/*
 * Runs the demo service as a child process and sends it HTTPS requests for the tests. start()
 * launches it in the temporary folder, polls until its JSON description file exists, then keeps
 * the parsed description and the first certificate of the authority it names. The addresses, the
 * control token and the extra trusted certificate come from that state, so the request helpers
 * need a start() that returned true. Requests go through post(): control() adds the token to it,
 * logEntries() filters what control() returns, and signIn() turns a password into a session token.
 */
#include "demoserviceprocess.h"

#include "roompuppet.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>

#include <csignal>

#ifndef DEMOSERVICE_PROGRAM
#error "DEMOSERVICE_PROGRAM must come from the build"
#endif

namespace {
constexpr int kStartMs = 30000;
constexpr int kRequestMs = 15000;
} // namespace

DemoServiceProcess::DemoServiceProcess()
{
    m_process.setProgram(QStringLiteral(DEMOSERVICE_PROGRAM));
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

// Waits here, before the members are destroyed, so that the service has ended when m_dir removes
// the folder it works in. The worst case is about 8 seconds: 5 after SIGTERM, 3 after SIGKILL.
DemoServiceProcess::~DemoServiceProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_process.processId()), SIGTERM);
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QString DemoServiceProcess::descriptionFile() const { return m_dir.filePath(QStringLiteral("service.json")); }

bool DemoServiceProcess::start(const QStringList &options)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    // The folder is the first argument and the caller's options come last. A caller's key must be
    // given as "--ticket-key" in a list item of its own, since only an exact match keeps the
    // tests' key out.
    QStringList arguments{m_dir.path(), QStringLiteral("--exit-with-parent")};
    if (!options.contains(QStringLiteral("--ticket-key"))) {
        // The service signs room tickets with the tests' key, so that the rooms of this process
        // (and a room server of with_roomd.sh) admit the program as they admit the puppets.
        const QString keyPath = m_dir.filePath(QStringLiteral("tests-ticket.key"));
        QFile key(keyPath);
        const QByteArray bytes = RoomPuppet::ticketKey();
        // The permissions are narrowed while the file is still empty, so the key bytes are never
        // in a file with wider ones.
        if (!key.open(QIODevice::WriteOnly) || !key.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
            || key.write(bytes) != bytes.size()) {
            m_error = QStringLiteral("cannot write %1").arg(keyPath);
            return false;
        }
        // Flushes the buffered bytes, so that the service finds the whole key when it starts.
        key.close();
        arguments << QStringLiteral("--ticket-key") << keyPath;
    }
    m_process.setArguments(arguments + options);
    m_process.start();
    if (!m_process.waitForStarted(5000)) {
        m_error = QStringLiteral("demoservice did not start: %1").arg(m_process.errorString());
        return false;
    }
    QDeadlineTimer deadline(kStartMs);
    while (!QFile::exists(descriptionFile())) {
        // Serves as the pause between two looks at the folder, at most 50 ms, and also notices a
        // service that ends early, which saves waiting out the 30 seconds.
        if (m_process.waitForFinished(50)) {
            m_error = QStringLiteral("demoservice ended with %1").arg(m_process.exitCode());
            return false;
        }
        if (deadline.hasExpired()) {
            m_error = QStringLiteral("no description file after %1 ms").arg(kStartMs);
            return false;
        }
    }
    QFile file(descriptionFile());
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return false;
    }
    // Text that is not valid JSON gives an empty object, which the check for an empty API address
    // below turns into an error.
    m_description = QJsonDocument::fromJson(file.readAll()).object();
    const QList<QSslCertificate> cas =
        QSslCertificate::fromPath(m_description.value(QStringLiteral("authority")).toString());
    if (cas.isEmpty() || apiUrl().isEmpty()) {
        m_error = QStringLiteral("the description file names no authority or API");
        return false;
    }
    m_authority = cas.first();
    return true;
}

// Exit code 0 counts only with a normal exit: a service that simply dies of the signal gives
// false. After a timeout it is left running, and the destructor deals with it.
bool DemoServiceProcess::terminate()
{
    if (m_process.state() == QProcess::NotRunning)
        return false;
    ::kill(pid_t(m_process.processId()), SIGTERM);
    if (!m_process.waitForFinished(5000))
        return false;
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

QString DemoServiceProcess::pushHost() const
{
    const QString push = m_description.value(QStringLiteral("push")).toString();
    return push.left(push.lastIndexOf(QLatin1Char(':')));
}

quint16 DemoServiceProcess::pushPort() const
{
    const QString push = m_description.value(QStringLiteral("push")).toString();
    return quint16(push.mid(push.lastIndexOf(QLatin1Char(':')) + 1).toUInt());
}

// Blocks the caller in a nested event loop, so other timers and signals of the test still run
// meanwhile. The path is appended to the API address as it is, so the address must end with the
// slash.
QJsonObject DemoServiceProcess::post(const QString &path, const QJsonObject &body,
                                     const QList<QPair<QByteArray, QByteArray>> &headers, int *httpStatus) const
{
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(apiUrl() + path));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(tls.caCertificates() << m_authority);
    request.setSslConfiguration(tls);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    for (const auto &h : headers)
        request.setRawHeader(h.first, h.second);
    QNetworkReply *reply = manager.post(request, QJsonDocument(body).toJson());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // After 15 seconds the loop ends with the reply unfinished; the result is then an empty object
    // and, with no status received, *httpStatus is 0.
    QTimer::singleShot(kRequestMs, &loop, &QEventLoop::quit);
    loop.exec();
    if (httpStatus)
        *httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QJsonObject result = reply->isFinished() ? QJsonDocument::fromJson(reply->readAll()).object() : QJsonObject();
    reply->abort();
    delete reply;
    return result;
}

QJsonObject DemoServiceProcess::control(const QString &op, const QJsonObject &body, int *httpStatus) const
{
    return post(QStringLiteral("control/") + op, body,
                {{"X-Demo-Control", m_description.value(QStringLiteral("control_token")).toString().toLatin1()}},
                httpStatus);
}

// Fetches the log anew on each call. A failed request also gives an empty array, so it looks the
// same as no match.
QJsonArray DemoServiceProcess::logEntries(const QString &path) const
{
    QJsonArray found;
    const QJsonArray all =
        control(QStringLiteral("log")).value(QStringLiteral("data")).toObject().value(QStringLiteral("requests")).toArray();
    for (const QJsonValue &entry : all)
        if (entry.toObject().value(QStringLiteral("path")).toString() == path)
            found << entry;
    return found;
}

// Sends the MD5 of the UTF-8 password as lower-case hex, not the password itself. A missing "data"
// or "token" in the reply falls through to an empty string.
QString DemoServiceProcess::signIn(const QJsonObject &account) const
{
    const QByteArray hash =
        QCryptographicHash::hash(account.value(QStringLiteral("password")).toString().toUtf8(), QCryptographicHash::Md5)
            .toHex();
    const QJsonObject reply = post(QStringLiteral("user/auth/login/pwd"),
                                   {{QStringLiteral("phone"), account.value(QStringLiteral("phone"))},
                                    {QStringLiteral("pwd"), QString::fromLatin1(hash)}});
    return reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("token")).toString();
}
