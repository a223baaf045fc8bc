// The upload service against the demo's file service, run as a process: files arrive whole,
// resume after a cut, and every way a transfer ends is reported exactly once.
#include "demoserviceprocess.h"
#include "temphome.h"
#include "uploadservice.h"

#include <QCryptographicHash>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QtTest>

#include <atomic>
#include <sys/stat.h>

namespace {
// One call of the progress callback: a percentage up to 100, or -1 when the transfer failed.
struct Report
{
    QString path;
    int percent;
};

QMutex g_mutex;
// Grows over the whole run and isn't cleared between tests, so a test needs file names of its own
// to count reports exactly.
QList<Report> g_reports;
// Raised just before upload_destory() is called, so a report made while the service shuts down is
// counted in g_afterDestroy as well.
std::atomic<bool> g_destroyed{false};
std::atomic<int> g_afterDestroy{0};

// The callback given to the service. It does no checking itself, only records under the lock; the
// tests poll the record from their own thread.
void onProgress(const char *path, int percent, void *user)
{
    (void)user;
    if (g_destroyed)
        ++g_afterDestroy;
    QMutexLocker lock(&g_mutex);
    g_reports.append({QString::fromUtf8(path), percent});
}

// Copies the path's percentages, in order of arrival, under the lock, so the caller can examine
// them while further reports come in.
QList<int> reportsFor(const QString &path)
{
    QMutexLocker lock(&g_mutex);
    QList<int> out;
    for (const Report &r : qAsConst(g_reports))
        if (r.path == path)
            out << r.percent;
    return out;
}

int lastFor(const QString &path)
{
    const QList<int> all = reportsFor(path);
    // -2 stands for no report yet. It has to differ from -1, or waiting for a failure would
    // succeed before the transfer had begun.
    return all.isEmpty() ? -2 : all.last();
}

// Reads the file through the hash, not into memory. A failure gives an empty array, while an empty
// file still gives a real digest.
QByteArray md5Of(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QByteArray();
    return hash.result().toHex();
}

// Lower case, as the demo's log keeps header names.
const char *const kIdentity[] = {"x-key-uid", "x-key-telephone", "x-key-filekey", "x-brisko-uid"};
} // namespace

// Calls the upload service's C-style functions directly and compares three witnesses: the progress
// reports, the demo's request log and the file in the demo's store. The service is started once
// and shared by the tests; those that stop it have to start it again and register the callback
// anew. init() resets the demo before each data row. Some tests leave the service out and talk to
// the demo over sockets, to pin down the rules the service relies on.
class TestUploadService : public QObject
{
    Q_OBJECT
private:
    TempHome m_home;
    DemoServiceProcess m_demo;
    QTemporaryDir m_files;

    // Writes a file with predictable contents and returns its path, or a null string if it can't
    // be opened.
    QString makeFile(const QString &name, int size)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        QByteArray bytes(size, Qt::Uninitialized);
        // 131 is odd, so the bytes run through all 256 values before repeating, and the size
        // shifts the start: with 1000 bytes the first is 1000 & 255 = 232 and the second (232 +
        // 131) & 255 = 107. A chunk stored at the wrong place usually changes the digest. i * 131
        // is an int product, so sizes have to stay below about 16 million.
        for (int i = 0; i < size; ++i)
            bytes[i] = char((i * 131 + size) & 0xff);
        file.write(bytes);
        return path;
    }
    static std::map<std::string, std::string> headers(const QString &key)
    {
        return {{"X-Key-Filekey", key.toStdString()}, {"X-Key-Uid", "42"}, {"X-Key-Telephone", "13800000042"},
                {"X-Brisko-Uid", "42"}};
    }
    // Where the demo puts a file once it is complete; the key is used as the file name.
    QString stored(const QString &key) const
    {
        return m_demo.description().value(QStringLiteral("filestore")).toString() + QLatin1Char('/') + key;
    }
    // The addresses come from the running demo, so this works only after m_demo.start(). The tests
    // build a fresh one for each start of the service.
    FileConfig config() const
    {
        const QString files = m_demo.filesUrl();
        FileConfig c;
        c.data_dir = QDir(m_home.path()).filePath(QStringLiteral("upload")).toStdString();
        c.auth_url = (files + QStringLiteral("filesys/ask_auth")).toStdString();
        c.check_url = (files + QStringLiteral("filesys/try_upload")).toStdString();
        c.upload_url = m_demo.description().value(QStringLiteral("upload")).toString().toStdString();
        c.meta_url = (files + QStringLiteral("filesys/fetch_meta")).toStdString();
        return c;
    }
    // An empty object puts the file service back to normal. The code defaults to -1, so an answer
    // without one fails instead of passing for 0.
    void setSwitches(const QJsonObject &s)
    {
        const QJsonObject r = m_demo.control(QStringLiteral("filesys"), s);
        QCOMPARE(r.value(QStringLiteral("code")).toInt(-1), 0);
    }
    // Counts by file key as well as path, so requests for a marker or another file don't disturb
    // the number.
    int countFor(const QString &path, const QString &key) const
    {
        int n = 0;
        for (const QJsonValue &v : m_demo.logEntries(path))
            if (v.toObject().value(QStringLiteral("headers")).toObject().value(QStringLiteral("x-key-filekey")).toString() == key)
                ++n;
        return n;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        QVERIFY2(m_demo.start(), qPrintable(m_demo.errorString()));
        // The service trusts what Qt's default TLS configuration trusts, as the program sets it up.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // The demo signs with its own authority, which is added to the system's list rather than
        // replacing it. This has to be in place before the service starts.
        tls.setCaCertificates(tls.caCertificates() << m_demo.authority());
        QSslConfiguration::setDefaultConfiguration(tls);
        // The tests build on these values: 3 resumes make the four authorisations in
        // retriesAreBounded(), and 64 * 1024 is the chunk size behind the sizes and offsets used
        // below.
        upload_set_timing(3, 20, 64 * 1024, 10000);
        QVERIFY(upload_init(config()));
        // Registered after upload_init(); the tests that start the service again repeat this step.
        upload_progress(&onProgress, nullptr);
    }
    void init()
    {
        // Switches of the file service and HTTP answers forced on a path are set through different
        // controls, so both are reset. The log is cleared last, so that counts begin at zero for
        // the test.
        setSwitches({});
        m_demo.control(QStringLiteral("switch"), {{QStringLiteral("path"), QStringLiteral("/filesys/try_upload")}});
        m_demo.control(QStringLiteral("log/clear"));
    }
    void cleanupTestCase() { upload_destory(); }

    void arrivesWhole_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("within one chunk") << 1000;
        // 5 * 65536 + 77 = 327757 bytes: five full chunks and a rest of 77.
        QTest::newRow("several chunks, last one short") << 5 * 64 * 1024 + 77;
    }
    void arrivesWhole()
    {
        QFETCH(int, size);
        const QString key = QStringLiteral("whole_%1.bin").arg(size);
        const QString path = makeFile(key, size);
        // 0 means that the file was accepted, not that it has arrived; the outcome comes later
        // through the callback.
        QCOMPARE(upload_file(path.toUtf8().constData(), headers(key)), 0);
        QTRY_COMPARE_WITH_TIMEOUT(lastFor(path), 100, 20000);
        QCOMPARE(md5Of(stored(key)), md5Of(path));
        const QList<int> reports = reportsFor(path);
        QCOMPARE(reports.count(100), 1);
        // Strictly rising: no percentage is reported twice and none goes back, so a listener can
        // show the values as they come.
        for (int i = 1; i < reports.size(); ++i)
            QVERIFY(reports.at(i) > reports.at(i - 1));
        if (size > 64 * 1024)
            QVERIFY(reports.size() > 2); // progress followed the acknowledged chunks

        // Sent again: the service holds it already, so it ends with 100 and no data.
        m_demo.control(QStringLiteral("log/clear"));
        QCOMPARE(upload_file(path.toUtf8().constData(), headers(key)), 0);
        // The record still holds the first run's 100, so the second run is over when there are
        // two.
        QTRY_COMPARE_WITH_TIMEOUT(reportsFor(path).count(100), 2, 20000);
        // Just the log of the second run is left here; an entry would mean that contents travelled
        // although the demo had them.
        QCOMPARE(m_demo.logEntries(QStringLiteral("/upload")).size(), 0);
        QCOMPARE(reportsFor(path).last(), 100);
    }

    void heldFileSendsNoData()
    {
        const QString key = QStringLiteral("held.bin");
        const QString path = makeFile(key, 3000);
        // Tells the demo to act as if it held the file. Key, size and digest all match the local
        // one, so the service can finish without sending.
        const QJsonObject r = m_demo.control(
            QStringLiteral("filesys"),
            {{QStringLiteral("hold"), QJsonObject{{QStringLiteral("key"), key},
                                                  {QStringLiteral("size"), 3000},
                                                  {QStringLiteral("md5"), QString::fromLatin1(md5Of(path))}}}});
        QCOMPARE(r.value(QStringLiteral("code")).toInt(-1), 0);
        QCOMPARE(upload_file(path.toUtf8().constData(), headers(key)), 0);
        QTRY_COMPARE_WITH_TIMEOUT(lastFor(path), 100, 20000);
        // The sole report is 100: with nothing to send there are no steps between.
        QCOMPARE(reportsFor(path), QList<int>{100});
        QCOMPARE(m_demo.logEntries(QStringLiteral("/upload")).size(), 0);
    }

    void cutConnectionResumes_data()
    {
        QTest::addColumn<int>("cuts");
        QTest::newRow("one cut") << 1;
        // More cuts than resumes allowed, but each after progress: the count starts again.
        QTest::newRow("five cuts, each after progress") << 5;
    }
    void cutConnectionResumes()
    {
        QFETCH(int, cuts);
        const QString key = QStringLiteral("cut_%1.bin").arg(cuts);
        const QString path = makeFile(key, 1024 * 1024);
        // The demo drops the connection after 150 KiB, as many times as the row says; the file is
        // 1 MiB, so it can't get through before the first cut.
        setSwitches({{QStringLiteral("cut_after"), 150 * 1024}, {QStringLiteral("cuts"), cuts}});
        QCOMPARE(upload_file(path.toUtf8().constData(), headers(key)), 0);
        QTRY_COMPARE_WITH_TIMEOUT(lastFor(path), 100, 20000);
        QCOMPARE(md5Of(stored(key)), md5Of(path));
        // A cut the service recovers from is its own affair; the caller must not see a failure for
        // it.
        QCOMPARE(reportsFor(path).count(-1), 0);
        // One authorisation more after each cut, and the data went on from what had arrived.
        QCOMPARE(countFor(QStringLiteral("/filesys/ask_auth"), key), cuts + 1);
        // Counts data requests that start off a 64 KiB boundary. A cut after 153600 bytes leaves
        // 153600 - 2 * 65536 = 22528 bytes of the third chunk, so going on from there gives such
        // an offset. Starting the chunk, or the file, again would give multiples only.
        int offsets = 0;
        for (const QJsonValue &v : m_demo.logEntries(QStringLiteral("/upload"))) {
            const qint64 offset = v.toObject().value(QStringLiteral("headers")).toObject()
                                      .value(QStringLiteral("x-upload-offset")).toString().toLongLong();
            if (offset % (64 * 1024) != 0)
                ++offsets;
        }
        QVERIFY(offsets > 0);
    }

    // Two ways for the service to learn that the upload can't succeed: it is refused, or the
    // confirmation doesn't fit the file. Both must end the same way for the caller.
    void endsWithOneFailure_data()
    {
        QTest::addColumn<QJsonObject>("switches");
        QTest::newRow("refused") << QJsonObject{{QStringLiteral("refuse_code"), 5}};
        QTest::newRow("wrong confirmation") << QJsonObject{{QStringLiteral("wrong_confirm"), true}};
    }
    void endsWithOneFailure()
    {
        QFETCH(QJsonObject, switches);
        // The key is made from the row's name with underscores for spaces, such as
        // fail_wrong_confirmation.bin, so each row has its own file and reports.
        const QString key = QStringLiteral("fail_%1.bin").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
        const QString path = makeFile(key, 100 * 1024);
        setSwitches(switches);
        QCOMPARE(upload_file(path.toUtf8().constData(), headers(key)), 0);
        QTRY_COMPARE_WITH_TIMEOUT(lastFor(path), -1, 20000);
        // The transfer is over: a marker upload of another file finishes after anything it sent.
        init();
        // init() has just lifted the switches, without which the marker would fail like the file
        // before it.
        const QString marker = makeFile(key + QStringLiteral(".marker"), 10);
        QCOMPARE(upload_file(marker.toUtf8().constData(), headers(key + QStringLiteral(".marker"))), 0);
        QTRY_COMPARE_WITH_TIMEOUT(lastFor(marker), 100, 20000);
        // Checked after the marker has finished, so that a second failure report, or a late 100,
        // would have had time to come.
        QCOMPARE(reportsFor(path).count(-1), 1);
        QCOMPARE(reportsFor(path).count(100), 0);
        QCOMPARE(reportsFor(path).last(), -1);
    }

    void retriesAreBounded()
    {
        const QString key = QStringLiteral("bounded.bin");
        const QString path = makeFile(key, 1000);
        // This step fails on each try, so no progress is ever made and the count of resumes is
        // never set back.
        m_demo.control(QStringLiteral("switch"), {{QStringLiteral("path"), QStringLiteral("/filesys/try_upload")},
                                                  {QStringLiteral("http_status"), 503}});
        QCOMPARE(upload_file(path.toUtf8().constData(), headers(key)), 0);
        QTRY_COMPARE_WITH_TIMEOUT(lastFor(path), -1, 20000);
        // One first try and three more: every new try begins with an authorisation of its own.
        QCOMPARE(countFor(QStringLiteral("/filesys/ask_auth"), key), 4);
        // The failed tries in between aren't reported; the caller hears of the failure once, when
        // the service gives up.
        QCOMPARE(reportsFor(path), QList<int>{-1});
    }

    void cancelStopsTheTransfer()
    {
        const QString key = QStringLiteral("cancel.bin");
        const QString path = makeFile(key, 1024 * 1024);
        // Slowed down so that the 1 MiB file is still on its way when the cancel comes.
        setSwitches({{QStringLiteral("throttle_bps"), 256 * 1024}});
        QCOMPARE(upload_file(path.toUtf8().constData(), headers(key)), 0);
        // The first report shows that the transfer is really running; a cancel before that would
        // test something else.
        QTRY_VERIFY_WITH_TIMEOUT(!reportsFor(path).isEmpty(), 20000);
        QCOMPARE(upload_cancel(path.toUtf8().constData()), 0);
        // Taken after upload_cancel() has returned: from then on the path may get no report,
        // neither 100 nor -1. The marker below gives a stray one time to appear.
        const int seen = reportsFor(path).size();
        setSwitches({});
        const QString marker = makeFile(QStringLiteral("cancel.marker"), 10);
        QCOMPARE(upload_file(marker.toUtf8().constData(), headers(QStringLiteral("cancel.marker"))), 0);
        QTRY_COMPARE_WITH_TIMEOUT(lastFor(marker), 100, 20000);
        QCOMPARE(reportsFor(path).size(), seen);
        // The part that had arrived must not turn into a stored file.
        QVERIFY(!QFile::exists(stored(key)));
        // Nothing runs for it any more, and a cancel of a path never sent is fine too.
        QCOMPARE(upload_cancel(path.toUtf8().constData()), 0);
        QCOMPARE(upload_cancel("/no/such/file"), 0);
    }

    void secondCallMakesOneTransfer()
    {
        const QString key = QStringLiteral("twice.bin");
        const QString path = makeFile(key, 200 * 1024);
        QCOMPARE(upload_file(path.toUtf8().constData(), headers(key)), 0);
        // The repeated call is accepted too, but joins the transfer already under way: one
        // authorisation and one final report for both calls.
        QCOMPARE(upload_file(path.toUtf8().constData(), headers(key)), 0);
        QTRY_COMPARE_WITH_TIMEOUT(lastFor(path), 100, 20000);
        QCOMPARE(countFor(QStringLiteral("/filesys/ask_auth"), key), 1);
        QCOMPARE(reportsFor(path).count(100), 1);
    }

    void noIdentityOnTheDataPort()
    {
        const QString key = QStringLiteral("identity.bin");
        // Several data requests, though they grow on a quick link.
        const QString path = makeFile(key, 500 * 1024);
        QCOMPARE(upload_file(path.toUtf8().constData(), headers(key)), 0);
        QTRY_COMPARE_WITH_TIMEOUT(lastFor(path), 100, 20000);
        const QJsonArray data = m_demo.logEntries(QStringLiteral("/upload"));
        // 500 KiB would be eight requests of 64 KiB. Larger chunks make it fewer, so just three
        // are asked for, enough for the checks on each request to mean something.
        QVERIFY(data.size() >= 3);
        for (const QJsonValue &v : data) {
            const QJsonObject h = v.toObject().value(QStringLiteral("headers")).toObject();
            // The ticket alone admits a data request. The headers naming the user were handed to
            // upload_file() as well, so the service has to hold them back on this port.
            QVERIFY(h.contains(QStringLiteral("x-upload-ticket")));
            for (const char *name : kIdentity)
                QVERIFY2(!h.contains(QLatin1String(name)), name);
            QVERIFY(!h.contains(QStringLiteral("cookie")));
        }
        // The HTTPS steps carried them.
        QCOMPARE(m_demo.logEntries(QStringLiteral("/filesys/ask_auth")).first().toObject()
                     .value(QStringLiteral("headers")).toObject().value(QStringLiteral("x-key-telephone")).toString(),
                 QStringLiteral("13800000042"));
        // Tickets are used once: every data request had its own.
        QSet<QString> tickets;
        // A set drops duplicates, so equal sizes mean that no ticket was seen twice.
        for (const QJsonValue &v : data)
            tickets << v.toObject().value(QStringLiteral("headers")).toObject().value(QStringLiteral("x-upload-ticket")).toString();
        QCOMPARE(tickets.size(), data.size());
    }

    // One request to the file service's HTTPS side for the key; the answer's data.
    QJsonObject fileService(const QString &path, const QByteArray &key, const QJsonObject &body) const
    {
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(m_demo.filesUrl() + path));
        request.setRawHeader("X-Key-Filekey", key);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply *reply = network.post(request, QJsonDocument(body).toJson());
        // finished() is sent from the event loop, which first runs in wait(), so the spy can't
        // miss it. If no usable answer has come after ten seconds, the parse gives an empty
        // object.
        QSignalSpy done(reply, &QNetworkReply::finished);
        done.wait(10000);
        reply->deleteLater();
        return QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("data")).toObject();
    }
    // Announces size and digest of the whole contents and returns the ticket for the first data
    // request, or an empty array if none was given.
    QByteArray askTicket(const QByteArray &key, const QByteArray &content) const
    {
        return fileService(QStringLiteral("filesys/ask_auth"), key,
                           {{QStringLiteral("size"), content.size()},
                            {QStringLiteral("md5"), QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex())}})
            .value(QStringLiteral("ticket")).toString().toLatin1();
    }
    // One data request on a connection of its own; the whole answer.
    QByteArray sendData(const QByteArray &ticket, int offset, const QByteArray &bytes, const QByteArray &extra = QByteArray()) const
    {
        const QUrl data(m_demo.description().value(QStringLiteral("upload")).toString());
        QTcpSocket socket;
        socket.connectToHost(data.host(), quint16(data.port()));
        if (!socket.waitForConnected(5000))
            return QByteArray();
        // Written by hand so that a test can send a ticket, offset or header the service itself
        // would never send. Anything in extra has to end with its own line break, because the
        // blank line that closes the headers follows directly.
        socket.write("POST /upload HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: "
                     + QByteArray::number(bytes.size()) + "\r\nX-Upload-Ticket: " + ticket
                     + "\r\nX-Upload-Offset: " + QByteArray::number(offset) + "\r\n" + extra + "\r\n" + bytes);
        QByteArray answer;
        // With Connection: close the end of the answer is the end of the connection, so the loop
        // reads until nothing more comes.
        while (socket.waitForReadyRead(5000))
            answer += socket.readAll();
        return answer + socket.readAll();
    }
    // The status follows the nine characters of "HTTP/1.1 ", so "HTTP/1.1 200 OK" gives 200. An
    // empty answer gives 0, which no test takes for success.
    static int statusOf(const QByteArray &answer) { return answer.mid(9, 3).toInt(); }
    // The answer to a data request brings the ticket for the next one. The body starts four
    // characters after the start of the blank-line separator.
    static QByteArray nextTicket(const QByteArray &answer)
    {
        return QJsonDocument::fromJson(answer.mid(answer.indexOf("\r\n\r\n") + 4)).object().value(QStringLiteral("data"))
            .toObject().value(QStringLiteral("ticket")).toString().toLatin1();
    }

    // The demo's side of the bargain: a ticket opens one data request, at the right offset only.
    void dataPortTicketsAreOneUse()
    {
        const QByteArray key = "ticket.bin";
        const QByteArray ticket = askTicket(key, "0123456789");
        QVERIFY(!ticket.isEmpty());
        // Half of the ten announced bytes: accepted, and the ticket is spent.
        QCOMPARE(statusOf(sendData(ticket, 0, "01234")), 200);
        // Offset 5 is the right one to go on from, so the refusal is down to the reused ticket
        // alone.
        QCOMPARE(statusOf(sendData(ticket, 5, "56789")), 403);          // used already
        QCOMPARE(statusOf(sendData("0000000000000000", 5, "56789")), 403); // never issued
        // Five of ten bytes were accepted, and an incomplete file must not appear in the store.
        QVERIFY(!QFile::exists(stored(QString::fromLatin1(key))));
    }

    // The file service's steps share one connection, as an upload makes three in a row; a request
    // that says close is the connection's last.
    void fileServiceKeepsTheConnection()
    {
        const QUrl files(m_demo.filesUrl());
        QSslSocket socket;
        // Verification passes because initTestCase() added the demo's authority to the default TLS
        // configuration.
        socket.setPeerVerifyMode(QSslSocket::VerifyPeer);
        socket.connectToHostEncrypted(files.host(), quint16(files.port()));
        QVERIFY(socket.waitForEncrypted(10000));
        // Sends one request on the shared socket and returns the raw answer. The connection
        // argument is a whole header line with its line break, or empty to leave the header out.
        const auto ask = [&socket](const QByteArray &path, const QByteArray &connection) {
            const QByteArray body = "{\"size\":10,\"md5\":\"" + QCryptographicHash::hash("0123456789", QCryptographicHash::Md5).toHex() + "\"}";
            socket.write("POST /filesys/" + path + " HTTP/1.1\r\nHost: x\r\nX-Key-Filekey: keep.bin\r\n" + connection
                         + "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                         + "\r\n\r\n" + body);
            QByteArray answer;
            // On a connection that stays open no end of stream marks the end of the answer, so the
            // loop reads until a JSON body has followed the headers and closed. After ten silent
            // seconds it gives back what it has, and the caller's checks fail with that text.
            while (!answer.contains("\r\n\r\n{") || !answer.endsWith('}')) {
                if (!socket.waitForReadyRead(10000))
                    break;
                answer += socket.readAll();
            }
            return answer;
        };
        QByteArray first = ask("ask_auth", QByteArray());
        QVERIFY2(first.startsWith("HTTP/1.1 200") && first.contains("Connection: keep-alive"), first.constData());
        QVERIFY(first.contains("\"ticket\""));
        QByteArray second = ask("fetch_meta", QByteArray());
        // The file was never sent, so the answer is an error in the body under status 200. Such an
        // answer must not cost the connection either.
        QVERIFY2(second.startsWith("HTTP/1.1 200") && second.contains("\"no such file\""), second.constData());
        QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
        QByteArray last = ask("ask_auth", "Connection: close\r\n");
        QVERIFY2(last.contains("Connection: close"), last.constData());
        // The close may already have been noticed while the answer was read; waitForDisconnected()
        // would then return false, so the state is looked at first.
        QVERIFY(socket.state() == QAbstractSocket::UnconnectedState || socket.waitForDisconnected(10000));
    }

    // A sender's word on the running digest state lets the demo hash chunks side by side; a false
    // word must not make it store the file under a digest other than its own.
    void falseDigestStateChangesNothing_data()
    {
        QTest::addColumn<int>("split");
        QTest::addColumn<QByteArray>("state");
        // MD5 works on blocks of 64 bytes, so a running state can exist at 128 or 64 but not at
        // 100, which is 64 + 36. The last row checks that a state sent there does no harm either.
        QTest::newRow("made-up state on a block boundary") << 128 << QByteArray(32, 'a');
        QTest::newRow("the starting state again") << 64 << QByteArray("0123456789abcdeffedcba9876543210");
        QTest::newRow("off a block boundary") << 100 << QByteArray(32, 'b');
    }
    void falseDigestStateChangesNothing()
    {
        QFETCH(int, split);
        QFETCH(QByteArray, state);
        // The split is part of the key, so no row finds a file that another row has stored.
        const QByteArray key = "state_" + QByteArray::number(split) + ".bin";
        QByteArray content(300, Qt::Uninitialized);
        for (int i = 0; i < content.size(); ++i)
            content[i] = char(i * 7);
        const QByteArray ticket = askTicket(key, content);
        const QByteArray first = sendData(ticket, 0, content.left(split));
        QCOMPARE(statusOf(first), 200);
        // The second part goes on with the ticket from the first answer and carries the false
        // state. The demo still accepts it; the claim must not matter for the result.
        QCOMPARE(statusOf(sendData(nextTicket(first), split, content.mid(split), "X-Upload-State: " + state + "\r\n")), 200);
        const QJsonObject meta = fileService(QStringLiteral("filesys/fetch_meta"), key, {{QStringLiteral("name"), QString::fromLatin1(key)}});
        // Both the digest the demo reports and the bytes it stored are compared with the true one,
        // since the report could be wrong while the file is right, or the reverse.
        QCOMPARE(meta.value(QStringLiteral("md5")).toString().toLatin1(), QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
        QCOMPARE(md5Of(stored(QString::fromLatin1(key))), QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
    }

    // Inputs that can be turned down before any request is made. For these the return value is the
    // whole answer and the callback stays silent.
    void refusedAtOnce_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("missing") << QStringLiteral("missing");
        QTest::newRow("fifo") << QStringLiteral("fifo");
        QTest::newRow("header with a line break") << QStringLiteral("header");
    }
    void refusedAtOnce()
    {
        QFETCH(QString, what);
        QString path = m_files.filePath(QStringLiteral("refused_") + what);
        auto h = headers(QStringLiteral("refused"));
        // Each kind is set up at the path; for "missing" no branch applies and nothing is created
        // there.
        if (what == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else if (what == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(path.toUtf8().constData(), 0600), 0);
        else if (what == QLatin1String("header")) {
            // A proper file, so that the header alone is the reason for the refusal. Sent as it
            // stands, the line break would end the value and begin a further header.
            path = makeFile(QStringLiteral("refused_header"), 10);
            h["X-Key-Telephone"] = "1\r\nX-Evil: 1";
        }
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(upload_file(path.toUtf8().constData(), h), -1);
        // Opening a fifo for reading normally blocks until someone writes to it, so the time limit
        // shows that the kind of file is checked before it is opened.
        QVERIFY(timer.elapsed() < 1000);
        QVERIFY(reportsFor(path).isEmpty());
    }

    // Last: it takes the service down and brings it back.
    void destroyDuringTransfer()
    {
        const QString key = QStringLiteral("destroy.bin");
        const QString path = makeFile(key, 1024 * 1024);
        setSwitches({{QStringLiteral("throttle_bps"), 256 * 1024}});
        QCOMPARE(upload_file(path.toUtf8().constData(), headers(key)), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!reportsFor(path).isEmpty(), 20000);
        // Set before the call and not after it, so a report that slips out during the shutdown
        // counts as well.
        g_destroyed = true;
        upload_destory();
        const int seen = reportsFor(path).size();
        QCOMPARE(g_afterDestroy.load(), 0);
        // Without a running service a file is refused at once, even one that was on its way a
        // moment ago.
        QCOMPARE(upload_file(path.toUtf8().constData(), headers(key)), -1);
        g_destroyed = false;

        // A new service starts clean and the file can be sent again in full.
        setSwitches({});
        // Callback and service go together: both are set up again, and the record keeps its
        // earlier entries, which is why the number of reports is compared with seen.
        QVERIFY(upload_init(config()));
        upload_progress(&onProgress, nullptr);
        QCOMPARE(upload_file(path.toUtf8().constData(), headers(key)), 0);
        QTRY_COMPARE_WITH_TIMEOUT(lastFor(path), 100, 20000);
        QVERIFY(reportsFor(path).size() > seen);
        // The first, broken attempt must leave nothing behind that could spoil the contents of the
        // second.
        QCOMPARE(md5Of(stored(key)), md5Of(path));
    }

    void initRefusesUnusableConfig_data()
    {
        QTest::addColumn<int>("broken");
        QTest::newRow("working folder is a file") << 0;
        QTest::newRow("authorisation over plain http") << 1;
        QTest::newRow("no data address") << 2;
    }
    void initRefusesUnusableConfig()
    {
        QFETCH(int, broken);
        // Starts from a working configuration and spoils a single field, so the refusal can be put
        // down to that field.
        FileConfig c = config();
        if (broken == 0) {
            c.data_dir = makeFile(QStringLiteral("plainfile"), 1).toStdString();
        } else if (broken == 1) {
            c.auth_url = "http://127.0.0.1:1/filesys/ask_auth";
        } else {
            c.upload_url.clear();
        }
        QVERIFY(!upload_init(c));
        const QString path = makeFile(QStringLiteral("after_refused_init"), 10);
        // A refused start leaves no service running, not even the one from before, so a file is
        // turned down at once.
        QCOMPARE(upload_file(path.toUtf8().constData(), headers(QStringLiteral("x"))), -1);
        // The next row and cleanupTestCase() expect a running service, so it is started again with
        // the good configuration.
        QVERIFY(upload_init(config()));
        upload_progress(&onProgress, nullptr);
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so the generated moc code has to be
// included after it, in the same file.
QTEST_MAIN(TestUploadService)
#include "tst_uploadservice.moc"
