/*
 * Runs the demo service on the loopback address: an API port, a files port, and the push, upload
 * and peek parts beside them, all sharing one scenario. start() builds these in the order they
 * depend on each other and ends by writing a description file that tells clients where everything
 * is. A request goes from onReadyRead() to the handler of its port and back out through send(),
 * which also carries out delays and dropped connections. Paths under /control/ change the running
 * service and need the token from the description. Requests and events from the other parts end up
 * in one log.
 */
#include "demoservice.h"

#include "demosamples.h"

#include "demofileservice.h"
#include "demoupdateoffers.h"
#include "demopush.h"
#include "demopeek.h"
#include "demoroomserver.h"
#include "democlouddisk.h"
#include "demolesson.h"
#include "democourselists.h"
#include "democlouduploads.h"
#include "demosupervision.h"
#include "tlstestserver.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSslSocket>
#include <QTimer>

namespace {
// When the log is full the oldest entry gives way to the new one, so a long run does not use ever
// more memory.
constexpr int kMaxLogEntries = 5000;
// Where the files port serves uploaded files back, each under its file key.
const QByteArray kUploadsPath = QByteArrayLiteral("/disk/uploads/");

// Compares without stopping at the first difference.
bool sameSecret(const QByteArray &a, const QByteArray &b)
{
    // Two empty values do not match, so a request without the header is refused even while no
    // token has been made.
    if (a.size() != b.size() || a.isEmpty())
        return false;
    unsigned char diff = 0;
    // Differing bits are collected over the whole length: 'a' against 'b' leaves 3, and no later
    // byte can clear it again.
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

} // namespace

DemoService::DemoService(QObject *parent) : QObject(parent) {}

DemoService::~DemoService() { stop(); }

// Ends with a slash, and callers append paths without one. Before start() the port reads as 0.
QString DemoService::apiUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1/").arg(m_apiServer ? m_apiServer->serverPort() : 0);
}

QString DemoService::filesUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1/").arg(m_filesServer ? m_filesServer->serverPort() : 0);
}

quint16 DemoService::pushPort() const { return m_push ? m_push->port() : 0; }

// On failure m_error says why, and the parts already made stay until the object is destroyed. The
// ports must listen before the addresses are filled in, and the scenario must be complete before
// requests are handled.
bool DemoService::start(const QString &folder, const Options &options)
{
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        m_error = QStringLiteral("cannot make the folder %1").arg(folder);
        return false;
    }
    if (!m_scenario.load(options.scenarioPath, &m_error))
        return false;
    m_certs = std::make_unique<TestCertificates>(
        TestCertificates::createIn(QDir(folder).absolutePath(), QStringLiteral("Tavrin Demo Authority")));
    if (!m_certs->isValid()) {
        m_error = m_certs->error();
        return false;
    }
    // Made absolute because the path is passed on in the description, whose reader may run in
    // another folder.
    const QString keyPath = options.ticketKeyPath.isEmpty()
                                ? QDir(folder).absoluteFilePath(QLatin1String(DemoRoomTicket::kKeyFile))
                                : QFileInfo(options.ticketKeyPath).absoluteFilePath();
    if (!m_roomTickets.open(keyPath, &m_error))
        return false;
    m_api = std::make_unique<DemoApi>(m_scenario);
    m_api->setRoomTickets(&m_roomTickets);
    m_apiServer = new TlsTestServer(*m_certs, this);
    m_filesServer = new TlsTestServer(*m_certs, this);
    // The token check goes through m_api when a client signs on, so the API object has to stay for
    // as long as the push part does.
    m_push = new DemoPush(
        *m_certs, [this](const QString &token) { return m_api->isSessionToken(token); }, this);
    m_fileService = new DemoFileService(
        QDir(folder).absoluteFilePath(QStringLiteral("filestore")),
        [this](const QString &kind, const DemoHttp::Request &r) { logRequest(kind, r); }, this);
    // No port is given, so the system picks free ones. The chain stops at the first failure; as it
    // does not say which part that was, the message joins the error texts of all four.
    if (!m_apiServer->listen(QHostAddress::LocalHost) || !m_filesServer->listen(QHostAddress::LocalHost)
        || !m_push->listen() || !m_fileService->listen()) {
        m_error = QStringLiteral("cannot listen: %1 %2 %3")
                      .arg(m_apiServer->errorString(), m_filesServer->errorString(), m_push->errorString())
                  + QLatin1Char(' ') + m_fileService->errorString();
        return false;
    }
    m_fileService->setConfirmedHandler([this](const DemoHttp::Request &r, qint64 size, const QByteArray &md5) {
        // In the folder as still processed, and told to the client as a cloud-disk state push.
        const QByteArray key = r.header("X-Key-Filekey");
        // The path loses its leading slash because filesUrl() ends with one. The key is encoded
        // whole, so "a/b.pdf" becomes "a%2Fb.pdf"; filesReply() decodes it again.
        const QString url = filesUrl() + QLatin1String(kUploadsPath.mid(1)) + QString::fromLatin1(key.toPercentEncoding());
        const QJsonObject record = DemoCloudUploads::transferConfirmed(m_scenario, r, size, md5, url);
        // An empty record means that there is nothing to tell, and no push goes out.
        if (!record.isEmpty())
            m_push->send(166, QJsonDocument(QJsonObject{{QStringLiteral("file"), record}}).toJson(QJsonDocument::Compact));
    });
    m_roomServer = new DemoRoomServer(m_roomTickets, this);
    // An empty option is passed on as empty and not turned into a path.
    m_roomServer->setSocket(options.roomServerSocket.isEmpty() ? QString()
                                                                : QFileInfo(options.roomServerSocket).absoluteFilePath());
    // Entered as a made-up request, so that the log holds the end of a room in order among the
    // HTTP requests. The peek and push handlers below do the same.
    connect(m_roomServer, &DemoRoomServer::roomEnded, this, [this](quint32 roomId, int result, int told) {
        DemoHttp::Request entry;
        entry.method = "END";
        entry.path = "/room/end";
        entry.body = QJsonDocument(QJsonObject{{QStringLiteral("room_id"), double(roomId)},
                                               {QStringLiteral("result"), result},
                                               {QStringLiteral("told"), told}})
                         .toJson(QJsonDocument::Compact);
        logRequest(QStringLiteral("room"), entry);
    });
    // The routes take the push part and the room server by reference, so both have to exist by
    // now.
    DemoLesson::addRoutes(*m_api, m_scenario, *m_push, *m_roomServer);
    m_peek = new DemoPeek(*m_certs, m_scenario, this);
    if (!m_peek->listen()) {
        m_error = QStringLiteral("cannot listen: %1").arg(m_peek->errorString());
        return false;
    }
    connect(m_peek, &DemoPeek::messageReceived, this, [this](const QByteArray &what, const QByteArray &json) {
        DemoHttp::Request message;
        message.method = "PEEK";
        message.path = what;
        message.body = json;
        logRequest(QStringLiteral("peek"), message);
    });
    connect(m_push, &DemoPush::frameReceived, this, [this](quint16 id, const QByteArray &body) {
        DemoHttp::Request frame;
        frame.method = "PUSH";
        frame.path = QByteArray::number(id);
        frame.body = body;
        logRequest(QStringLiteral("push"), frame);
    });
    // Both ports are known from here on. Filling in comes before the samples are installed, which
    // bring finished addresses of their own, so their encoded bytes need not be walked through.
    m_scenario.resolveAddresses(apiUrl(), filesUrl());
    m_samples = new DemoSamples(m_scenario, QDir(folder).absoluteFilePath(QStringLiteral("samples")), this);
    m_samples->install(filesUrl());
    // Set after the peek part listens, as its port is not known earlier.
    m_scenario.setItem(QStringLiteral("monitor_addr"), QStringLiteral("127.0.0.1:%1").arg(m_peek->port()));
    for (const auto &s : options.switches)
        m_scenario.setSwitch(s.first, s.second);
    // Handlers are attached only now, when addresses, samples and switches are in place, so no
    // request is answered from a half-built scenario.
    serve(m_apiServer, QStringLiteral("api"), [this](const DemoHttp::Request &r) { return apiReply(r); });
    serve(m_filesServer, QStringLiteral("files"), [this](const DemoHttp::Request &r) { return filesReply(r); });

    // Four words of 32 bits from the system's random source make 16 bytes, or 32 hex digits.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    m_controlToken = QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex();
    if (!DemoUpdateOffers::install(*this, QDir(folder).absolutePath(), options.updateOffer, &m_error))
        return false;
    // Comes last, so that the file's presence tells a waiting client that the service is ready.
    return writeDescription(QDir(folder).absolutePath());
}

bool DemoService::writeDescription(const QString &folder)
{
    const QJsonObject account = m_scenario.account();
    // Picks out what a client needs to sign in; the other fields of an account stay out of the
    // file.
    const auto signInOf = [](const QJsonObject &a) {
        return QJsonObject{{QStringLiteral("phone"), a.value(QStringLiteral("phone"))},
                           {QStringLiteral("password"), a.value(QStringLiteral("password"))},
                           {QStringLiteral("sms_code"), a.value(QStringLiteral("sms_code"))},
                           {QStringLiteral("uid"), a.value(QStringLiteral("uid"))},
                           {QStringLiteral("nick_name"), a.value(QStringLiteral("nick_name"))}};
    };
    QJsonObject description{
        {QStringLiteral("api"), apiUrl()},
        {QStringLiteral("files"), filesUrl()},
        {QStringLiteral("upload"), m_fileService->dataUrl()},
        {QStringLiteral("filestore"), m_fileService->storeFolder()},
        {QStringLiteral("cdn"), filesUrl() + QStringLiteral("cdn/")},
        {QStringLiteral("tracking"), apiUrl() + QStringLiteral("track")},
        {QStringLiteral("push"), QStringLiteral("127.0.0.1:%1").arg(pushPort())},
        {QStringLiteral("authority"), m_certs->caFile()},
        {QStringLiteral("control_token"), QString::fromLatin1(m_controlToken)},
        {QStringLiteral("room_ticket_key"), m_roomTickets.keyPath()},
        {QStringLiteral("pid"), double(QCoreApplication::applicationPid())},
        {QStringLiteral("account"), signInOf(account)}};
    // The further accounts, such as a student of the demo account's courses.
    QJsonArray others;
    // Starts at 1 because accounts() puts the demo account, already described above, at index 0.
    for (int i = 1; i < m_scenario.accounts().size(); ++i)
        others.append(signInOf(m_scenario.accounts().at(i).toObject()));
    if (!others.isEmpty())
        description.insert(QStringLiteral("other_accounts"), others);
    // Written whole or not at all: a reader never sees half a file.
    const QString path = folder + QLatin1Char('/') + QLatin1String(kDescriptionFile);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    // Set before anything is written, as the file holds passwords and the control token that only
    // its owner should read.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(description).toJson());
    // The data goes to a temporary file until this call puts it in the place of the old one;
    // errors of the write above show up here too.
    if (!file.commit()) {
        m_error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    // Remembered only after success, so stop() does not remove a file that this service did not
    // write.
    m_descriptionPath = path;
    return true;
}

// Takes back only the description; the ports stay open until the object is destroyed. A second
// call, such as the destructor's, does nothing.
void DemoService::stop()
{
    if (!m_descriptionPath.isEmpty()) {
        QFile::remove(m_descriptionPath);
        m_descriptionPath.clear();
    }
}

void DemoService::serve(TlsTestServer *server, const QString &kind, const Handler &handler)
{
    connect(server, &QTcpServer::newConnection, this, [this, server, kind, handler] {
        // One signal can stand for several waiting connections, so they are taken until none is
        // left.
        while (QTcpSocket *socket = server->nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this,
                    [this, socket, kind, handler] { onReadyRead(socket, kind, handler); });
            // The socket deletes itself once the connection is over; code that holds it for longer
            // needs a guard, as send() has.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

// Collects bytes until a request is complete, then logs it, has it answered and sends the answer.
// It runs again for each part that arrives.
void DemoService::onReadyRead(QTcpSocket *socket, const QString &kind, const Handler &handler)
{
    // A request may come in several parts. The bytes so far are kept on the socket itself, and
    // whatever takeRequest() leaves in the buffer is stored again for the next round.
    QByteArray buffer = socket->property("demo_buffer").toByteArray() + socket->readAll();
    DemoHttp::Request request;
    const DemoHttp::Parse parsed = DemoHttp::takeRequest(buffer, request);
    socket->setProperty("demo_buffer", buffer);
    if (parsed == DemoHttp::Parse::Incomplete)
        return;
    if (parsed == DemoHttp::Parse::Bad) {
        // No next step is passed, so the connection closes after this answer. The request does not
        // reach the log.
        send(socket, DemoHttp::Reply::json(DemoHttp::envelope(400, QStringLiteral("bad request")), 400), false);
        return;
    }
    // One request per connection: the answer closes it. The file service's steps keep theirs, as
    // an upload makes three in a row; nothing more is read until the answer is out.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    // Control requests stay out of the log, so reading or clearing it does not add to it.
    const bool control = request.path.startsWith("/control/");
    if (!control)
        logRequest(kind, request);
    DemoHttp::Reply reply = handler(request);
    // Kept open only for /filesys/ on the files port, and only if the client does not ask to
    // close: "Connection: Close" ends it in any spelling of case, and a download under /disk/
    // always closes.
    reply.keepAlive = kind == QLatin1String("files") && request.path.startsWith("/filesys/")
                      && request.header("Connection").compare("close", Qt::CaseInsensitive) != 0;
    std::function<void()> next;
    if (reply.keepAlive)
        next = [this, socket, kind, handler] {
            // Listening starts again first. Bytes that came in meanwhile raise no new signal, so
            // they are handled by hand; otherwise a client that sent its next request early would
            // wait forever.
            connect(socket, &QTcpSocket::readyRead, this,
                    [this, socket, kind, handler] { onReadyRead(socket, kind, handler); });
            if (!socket->property("demo_buffer").toByteArray().isEmpty() || socket->bytesAvailable() > 0)
                onReadyRead(socket, kind, handler);
        };
    send(socket, reply, request.method == "HEAD", next);
}

// Writes the answer, at once or after its delay, and then either goes on to the next request or
// closes the connection.
void DemoService::send(QTcpSocket *socket, const DemoHttp::Reply &reply, bool headOnly, const std::function<void()> &next)
{
    // During a delay the client may leave and the socket be deleted; the guard is then null and
    // nothing is written.
    QPointer<QTcpSocket> guard(socket);
    auto write = [guard, reply, headOnly, next] {
        if (!guard)
            return;
        if (reply.drop) {
            // Aborting cuts the connection at once, while disconnectFromHost() below first lets
            // the written bytes go out.
            guard->abort();
            return;
        }
        guard->write(reply.toBytes(headOnly));
        if (reply.keepAlive && next)
            next();
        else
            guard->disconnectFromHost();
    };
    // The delay runs on a timer, so other connections are served meanwhile.
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, this, write);
    else
        write();
}

// Tracking calls get a plain success and change nothing, but onReadyRead() has logged them by
// then. Everything else goes to the API, switches included in what it may apply.
DemoHttp::Reply DemoService::apiReply(const DemoHttp::Request &request)
{
    if (request.path.startsWith("/control/"))
        return controlReply(request);
    if (request.path == "/track")
        return DemoHttp::Reply::json(DemoHttp::envelope(0, QStringLiteral("ok")));
    return m_api->handle(request);
}

// The file service comes before the check of the method, since its requests are not limited to GET
// and HEAD. Answers of 404 and 405 made here do not pass through switched(), so they come without
// delay or drop.
DemoHttp::Reply DemoService::filesReply(const DemoHttp::Request &request)
{
    if (request.path.startsWith("/filesys/"))
        return switched(request.path, m_fileService->handle(request));
    if (request.method != "GET" && request.method != "HEAD")
        return DemoHttp::Reply::json(DemoHttp::envelope(405, QStringLiteral("GET and HEAD only")), 405);
    QByteArray content;
    QByteArray type;
    if (request.path.startsWith(kUploadsPath)) {
        // Uploaded files are fetched back under their file key.
        const QByteArray key = QByteArray::fromPercentEncoding(request.path.mid(kUploadsPath.size()));
        if (!m_fileService->storedFile(key, &content))
            return DemoHttp::Reply::json(DemoHttp::envelope(404, QStringLiteral("no such file")), 404);
        return switched(request.path, DemoHttp::fileReply(request, content, "application/octet-stream"));
    }
    if (!m_scenario.file(request.path, &content, &type))
        return DemoHttp::Reply::json(DemoHttp::envelope(404, QStringLiteral("no such file")), 404);
    return switched(request.path, DemoHttp::fileReply(request, content, type));
}

// Applied to an answer that is already made, so the work behind it has been done even if the
// connection is then dropped. A status of 503 gives a 503 with an empty body. The fail code and
// its message have no effect here. Without a switch the defaults leave the body and status alone.
DemoHttp::Reply DemoService::switched(const QByteArray &path, DemoHttp::Reply reply) const
{
    const DemoScenario::Switch s = m_scenario.switchFor(path);
    reply.delayMs = s.delayMs;
    reply.drop = s.drop;
    if (s.httpStatus != 0) {
        reply.status = s.httpStatus;
        reply.body.clear();
    }
    return reply;
}

// Checks the token before it looks at the operation, then tries the operations known here and
// after them those of the other parts.
DemoHttp::Reply DemoService::controlReply(const DemoHttp::Request &request)
{
    if (!sameSecret(request.header(kControlHeader), m_controlToken))
        return DemoHttp::Reply::json(DemoHttp::envelope(403, QStringLiteral("wrong control token")), 403);
    // A body that is no JSON object becomes an empty one, so each operation then works with its
    // defaults.
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QByteArray op = request.path.mid(int(qstrlen("/control/")));
    if (op == "log")
        return DemoHttp::Reply::json(DemoHttp::envelope(0, QStringLiteral("ok"), QJsonObject{{QStringLiteral("requests"), m_log}}));
    if (op == "log/clear") {
        m_log = QJsonArray();
        return DemoHttp::Reply::json(DemoHttp::envelope(0, QStringLiteral("ok")));
    }
    if (op == "push") {
        // A missing id becomes -1 and is refused. Ids from 0 to 65519 pass.
        const int id = body.value(QStringLiteral("id")).toInt(-1);
        if (id < 0 || id >= 0xFFF0)
            return DemoHttp::Reply::json(DemoHttp::envelope(400, QStringLiteral("no valid message id")), 400);
        // A string is sent as it stands, so a test can also push text that is no JSON; anything
        // that is not an object goes out as {}.
        const QJsonValue message = body.value(QStringLiteral("body"));
        const QByteArray bytes = message.isString() ? message.toString().toUtf8()
                                                    : QJsonDocument(message.toObject()).toJson(QJsonDocument::Compact);
        const int delivered = m_push->send(quint16(id), bytes);
        return DemoHttp::Reply::json(
            DemoHttp::envelope(0, QStringLiteral("ok"), QJsonObject{{QStringLiteral("delivered"), delivered}}));
    }
    if (op == "switch") {
        // Compared byte for byte with the path of a request, so an encoded path has to be given in
        // its encoded form.
        const QByteArray path = body.value(QStringLiteral("path")).toString().toUtf8();
        if (!path.startsWith('/'))
            return DemoHttp::Reply::json(DemoHttp::envelope(400, QStringLiteral("no path")), 400);
        DemoScenario::Switch s;
        // At most ten minutes. A body with only a path leaves all fields at their defaults, which
        // removes the switch.
        s.delayMs = qBound(0, body.value(QStringLiteral("delay_ms")).toInt(), 600000);
        s.failCode = body.value(QStringLiteral("fail_code")).toInt();
        s.failMsg = body.value(QStringLiteral("fail_msg")).toString();
        s.httpStatus = body.value(QStringLiteral("http_status")).toInt();
        s.drop = body.value(QStringLiteral("drop")).toBool();
        m_scenario.setSwitch(path, s);
        return DemoHttp::Reply::json(DemoHttp::envelope(0, QStringLiteral("ok")));
    }
    if (op == "filesys") {
        QString error;
        const QJsonObject state = m_fileService->control(body, &error);
        if (!error.isEmpty())
            return DemoHttp::Reply::json(DemoHttp::envelope(400, error), 400);
        return DemoHttp::Reply::json(DemoHttp::envelope(0, QStringLiteral("ok"), state));
    }
    if (op == "item") {
        const QString name = body.value(QStringLiteral("name")).toString();
        // The accounts were checked at load; sessions and sign-in rely on them.
        if (name.isEmpty() || name == QLatin1String("account") || name == QLatin1String("accounts"))
            return DemoHttp::Reply::json(DemoHttp::envelope(400, QStringLiteral("no item name")), 400);
        // Replaces the whole item. Placeholders were filled in at start, so a value set here needs
        // its full addresses.
        m_scenario.setItem(name, body.value(QStringLiteral("value")));
        return DemoHttp::Reply::json(DemoHttp::envelope(0, QStringLiteral("ok")));
    }
    // Each part returns true when the operation is its own and has then filled in the reply; the
    // first to do so ends the search.
    DemoHttp::Reply cloudDisk;
    if (DemoCloudDisk::control(op, body, m_scenario, *m_push, &cloudDisk))
        return cloudDisk;
    DemoHttp::Reply courseOver;
    if (DemoCourseLists::control(op, body, m_scenario, *m_push, &courseOver))
        return courseOver;
    DemoHttp::Reply peek;
    if (m_peek->control(op, body, &peek))
        return peek;
    DemoHttp::Reply supervision;
    if (DemoSupervision::control(op, body, m_scenario, *m_push, &supervision))
        return supervision;
    return DemoHttp::Reply::json(DemoHttp::envelope(404, QStringLiteral("no such control")), 404);
}

// Header names are put in lower case, and of a repeated header only the last value is kept. The
// body is stored as UTF-8 text, so binary content cannot be recovered from the log.
void DemoService::logRequest(const QString &kind, const DemoHttp::Request &request)
{
    QJsonObject headers;
    for (const auto &h : request.headers)
        headers.insert(QString::fromLatin1(h.first).toLower(), QString::fromUtf8(h.second));
    const QJsonObject entry{{QStringLiteral("kind"), kind},
                            {QStringLiteral("method"), QString::fromLatin1(request.method)},
                            {QStringLiteral("path"), QString::fromUtf8(request.path)},
                            {QStringLiteral("headers"), headers},
                            {QStringLiteral("body"), QString::fromUtf8(request.body)},
                            {QStringLiteral("time_ms"), double(QDateTime::currentMSecsSinceEpoch())}};
    if (m_log.size() >= kMaxLogEntries)
        m_log.removeFirst();
    m_log.append(entry);
    emit requestLogged(entry);
}
