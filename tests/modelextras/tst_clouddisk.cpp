/*
 * Drives the shared PCloudDiskManager against a TestService and checks both ends of a request: the
 * JSON that arrives at the service and the typed answer that sigRequestFinished brings back. A
 * test sets its canned reply, attaches its signal spies, sends, and waits in the event loop for
 * the answer. Folder changes carry extra state, since the manager keeps the newest listing,
 * announces it with sigDataChange and hands it out through getCDInfo. The manager is one instance
 * for the whole run, so its listing outlives a test, while the service and home are reset before
 * each one.
 */
#include "http_wyx/wyxhttpaccount.h"
#include "klocale.h"
#include "logcapture.h"
#include "pclouddiskmanager.h"
#include "serverconfig.h"
#include "temphome.h"
#include "testservice.h"
#include "wyxlog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
using Send = std::function<QUuid(PCloudDiskManager *)>;

// A body that is not a JSON object comes back as an empty object, so comparing it with a non-empty
// expected body fails instead of crashing.
QJsonObject bodyOf(const TestService::Request &request) { return QJsonDocument::fromJson(request.body).object(); }

// Looks an answer up by request id rather than by position, because two requests in flight may
// finish in either order. Without a match the result is a default FinishData, so a caller should
// check the uuid or a field that a default value cannot satisfy.
WYXHttp::FinishData finishOf(const QSignalSpy &spy, const QUuid &id)
{
    for (const QList<QVariant> &args : spy) {
        const auto data = args.first().value<WYXHttp::FinishData>();
        if (data.uuid == id)
            return data;
    }
    return {};
}

// The answer to "dir/cd" for a folder: two sub-folders and one file.
QByteArray listing(const QString &path)
{
    // Folder and file paths are built from the argument, so listing("/org") yields "/org/lessons",
    // "/org/exams" and "/org/a.pdf". Two listings can thus be told apart by path, although their
    // ids are the same.
    const QJsonArray dirs{
        QJsonObject{{"dir_id", "d1"}, {"dir", path + "/lessons"}, {"public_mode", 1}, {"create_time", 1700000000}},
        QJsonObject{{"dir_id", "d2"}, {"dir", path + "/exams"}, {"public_mode", 1}, {"create_time", 1700000100}},
    };
    const QJsonArray files{QJsonObject{
        {"file_id", "f1"},
        {"file_url", "https://files.example/a.pdf"},
        {"file_path", path + "/a.pdf"},
        {"file_md5", "0cc175b9c0f1b6a831c399e269772661"},
        {"file_size", 2048},
        {"file_create_time", 1700000200},
        {"file_upload_status", 1},
        {"trans_status", 2},
        {"public_mode", 1},
        {"dir", path},
    }};
    const QJsonObject data{{"path", path}, {"public_mode", 1}, {"dirs", dirs}, {"files", files}};
    // The msg text matters as well: onlyLatestFolderChangeCounts expects "ok" as the answer of the
    // request that was overtaken.
    return QJsonDocument(QJsonObject{{"code", 0}, {"msg", "ok"}, {"data", data}}).toJson(QJsonDocument::Compact);
}
} // namespace

// Qt Test stores table cells as QVariant, so a std::function needs a metatype before addColumn and
// QFETCH can use it. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Send)

class TestCloudDisk : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void requests_data();
    void requests();
    void listingParsesIntoRecords();
    void onlyLatestFolderChangeCounts();
    void failedFolderChangeKeepsListing();
    void answers_data();
    void answers();

private:
    // One service runs for all tests; init() clears it, so replies and recorded requests do not
    // leak from row to row.
    TestService m_service;
    std::unique_ptr<TempHome> m_home;
};

void TestCloudDisk::initTestCase()
{
    // The service has to be running before httpsUrl() is read below. A failed check in
    // initTestCase makes Qt Test skip the test functions.
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    KX::ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
    KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
}

// Qt Test runs this before each test function and, for the table tests, before each data row. Two
// rows use "/netdisk/del", and the check for exactly one recorded request holds for the second
// because of the clear() here.
void TestCloudDisk::init()
{
    m_home = std::make_unique<TempHome>();
    QVERIFY(m_home->isValid());
    m_service.clear();
}

// Destroys the home before the next init() builds another. Assigning a new pointer there without
// this reset would construct the second TempHome while the first still existed.
void TestCloudDisk::cleanup() { m_home.reset(); }

// A row pairs a call on the manager with the path and JSON body it must produce. The bool for the
// public disk has to arrive as the number 1 or 0 in public_mode.
void TestCloudDisk::requests_data()
{
    QTest::addColumn<Send>("send");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QJsonObject>("body");

    // The lambda is wrapped in Send because the stream operator deduces the cell type from its
    // argument; a bare lambda would not match the declared column type.
    QTest::newRow("change folder, public")
        << Send([](PCloudDiskManager *m) { return m->requestChangeDir(QStringLiteral("/lessons"), true); })
        << QByteArray("/netdisk/dir/cd")
        << QJsonObject{{"path", "/lessons"}, {"public_mode", 1}};
    QTest::newRow("create folder, own disk")
        << Send([](PCloudDiskManager *m) { return m->requestCreateDir(QStringLiteral("/lessons/new"), false); })
        << QByteArray("/netdisk/dir/create") << QJsonObject{{"path", "/lessons/new"}, {"public_mode", 0}};
    // Entries are id, path, public_mode and file_mode. QJsonObject comparison ignores key order
    // but QJsonArray comparison does not, so "f9" before "d2" would fail if the manager sorted by
    // id.
    QTest::newRow("delete keeps entry order")
        << Send([](PCloudDiskManager *m) {
               return m->requestDelete({{QStringLiteral("f9"), QStringLiteral("/b.pdf"), 0, 1},
                                        {QStringLiteral("d2"), QStringLiteral("/old"), 1, 0}});
           })
        << QByteArray("/netdisk/del")
        << QJsonObject{{"list", QJsonArray{QJsonObject{{"id", "f9"}, {"path", "/b.pdf"}, {"public_mode", 0},
                                                       {"file_mode", 1}},
                                           QJsonObject{{"id", "d2"}, {"path", "/old"}, {"public_mode", 1},
                                                       {"file_mode", 0}}}}};
    // An empty selection is still sent, with "list" present as an empty array rather than left
    // out.
    QTest::newRow("delete nothing")
        << Send([](PCloudDiskManager *m) { return m->requestDelete({}); }) << QByteArray("/netdisk/del")
        << QJsonObject{{"list", QJsonArray()}};
    QTest::newRow("file info")
        << Send([](PCloudDiskManager *m) { return m->requestFileInfo(QStringLiteral("/a.pdf"), true); })
        << QByteArray("/netdisk/file/info") << QJsonObject{{"path", "/a.pdf"}, {"public_mode", 1}};
    // Both paths come first, then both flags. The flags differ (false, true), so swapping source
    // and destination would show up as src_public 1 and dest_public 0.
    QTest::newRow("move between disks")
        << Send([](PCloudDiskManager *m) {
               return m->requestMoveFile(QStringLiteral("/mine/a.pdf"), QStringLiteral("/org/a.pdf"), false, true);
           })
        << QByteArray("/netdisk/file/move")
        << QJsonObject{{"src_public", 0}, {"src_path", "/mine/a.pdf"}, {"dest_public", 1}, {"dest_path", "/org/a.pdf"}};
    QTest::newRow("rename")
        << Send([](PCloudDiskManager *m) {
               return m->requestRename(QStringLiteral("f1"), QStringLiteral("/b.pdf"), true, 1);
           })
        << QByteArray("/netdisk/rename")
        << QJsonObject{{"id", "f1"}, {"path", "/b.pdf"}, {"public_mode", 1}, {"file_mode", 1}};
}

void TestCloudDisk::requests()
{
    QFETCH(Send, send);
    QFETCH(QByteArray, path);
    QFETCH(QJsonObject, body);

    // The reply must be in place before the request leaves, and the spy below must be attached
    // before it too, or the answer could be missed.
    m_service.setReply(path, TestService::Reply::json(R"({"code":0,"msg":"done","data":{}})"));
    PCloudDiskManager *manager = PCloudDiskManager::getInstance();
    QSignalSpy finished(manager, &PCloudDiskManager::sigRequestFinished);
    const QUuid id = send(manager);
    // A null id is ruled out first, so that a default FinishData from finishOf cannot pass the
    // uuid comparison further down.
    QVERIFY(!id.isNull());
    // QTRY_COMPARE keeps the event loop turning until the value matches or its time-out ends; a
    // plain QCOMPARE would run before the network had delivered anything.
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finishOf(finished, id).uuid, id);

    const QList<TestService::Request> sent = m_service.requests(path);
    // Exactly one request may have reached the path, which also shows that a successful answer
    // triggers no resend.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().method, QByteArray("POST"));
    QVERIFY(sent.first().tls);
    QVERIFY(!sent.first().header("kx-version").isEmpty());
    QCOMPARE(bodyOf(sent.first()), body);
}

void TestCloudDisk::listingParsesIntoRecords()
{
    m_service.setReply("/netdisk/dir/cd", TestService::Reply::json(listing(QStringLiteral("/org"))));
    PCloudDiskManager *manager = PCloudDiskManager::getInstance();
    QSignalSpy finished(manager, &PCloudDiskManager::sigRequestFinished);
    QSignalSpy changed(manager, &PCloudDiskManager::sigDataChange);
    const QUuid id = manager->requestChangeDir(QStringLiteral("/org"), true);
    QTRY_COMPARE(finished.size(), 1);

    const WYXHttp::FinishData data = finishOf(finished, id);
    QVERIFY(data.success);
    // The type is checked before value() is used, because value() on a variant of an unrelated
    // type silently gives a default-constructed record.
    QVERIFY(data.data.canConvert<WYXHttp::RspCDInfo>());
    const auto info = data.data.value<WYXHttp::RspCDInfo>();
    QCOMPARE(info.path, QStringLiteral("/org"));
    QCOMPARE(info.public_mode, 1);
    QCOMPARE(info.dirs.size(), 2);
    QCOMPARE(info.dirs.at(0).dir_id, QStringLiteral("d1"));
    QCOMPARE(info.dirs.at(0).dir, QStringLiteral("/org/lessons"));
    QCOMPARE(info.dirs.at(0).create_time, 1700000000);
    QCOMPARE(info.dirs.at(1).dir, QStringLiteral("/org/exams"));
    QCOMPARE(info.files.size(), 1);
    const WYXHttp::FileInfo &file = info.files.first();
    QCOMPARE(file.file_id, QStringLiteral("f1"));
    QCOMPARE(file.file_path, QStringLiteral("/org/a.pdf"));
    QCOMPARE(file.file_url, QStringLiteral("https://files.example/a.pdf"));
    QCOMPARE(file.file_md5, QStringLiteral("0cc175b9c0f1b6a831c399e269772661"));
    QCOMPARE(file.file_size, 2048);
    QCOMPARE(file.trans_status, 2);

    // The listing is kept and announced before the request's own answer goes out.
    QCOMPARE(changed.size(), 1);
    // The change signal carries the id that requestChangeDir returned, so a listener can match a
    // listing to its request.
    QCOMPARE(changed.first().at(0).toUuid(), id);
    QCOMPARE(changed.first().at(1).toInt(), 0);
    QCOMPARE(changed.first().at(2).value<WYXHttp::RspCDInfo>().files.first().file_id, QStringLiteral("f1"));
    QCOMPARE(manager->getCDInfo().path, QStringLiteral("/org"));
    QCOMPARE(manager->getCDInfo().dirs.size(), 2);
}

// Sends two folder changes without waiting between them and checks that the manager adopts the
// listing of the newer request alone, whichever answer arrives last.
void TestCloudDisk::onlyLatestFolderChangeCounts()
{
    // The first answer comes late, after the second request was answered.
    TestService::Reply slow = TestService::Reply::json(listing(QStringLiteral("/first")));
    // The delay belongs to the first reply handed out, not to a particular request, so the request
    // that arrives first is the one held back for 400 ms.
    slow.delayMs = 400;
    const QList<TestService::Reply> replies{slow, TestService::Reply::json(listing(QStringLiteral("/second")))};
    m_service.setReplies("/netdisk/dir/cd", replies);

    PCloudDiskManager *manager = PCloudDiskManager::getInstance();
    QSignalSpy finished(manager, &PCloudDiskManager::sigRequestFinished);
    QSignalSpy changed(manager, &PCloudDiskManager::sigDataChange);
    const QUuid first = manager->requestChangeDir(QStringLiteral("/first"), true);
    const QUuid second = manager->requestChangeDir(QStringLiteral("/second"), true);
    // Both answers are awaited, so the late one has also been processed by the time the listing is
    // checked.
    QTRY_COMPARE(finished.size(), 2);

    // Replies are handed out in arrival order; find the one the newer request got.
    const QList<TestService::Request> sent = m_service.requests("/netdisk/dir/cd");
    QCOMPARE(sent.size(), 2);
    // The two requests may reach the service in either order. Normally sent[0] asks for "/first",
    // secondArrival is 1 and the newer request received the "/second" listing. If "/second"
    // arrived first, secondArrival is 0 and it received the delayed "/first" listing, which the
    // manager must then hold.
    const int secondArrival = bodyOf(sent.at(0)).value("path").toString() == QLatin1String("/second") ? 0 : 1;
    const QString secondListing = secondArrival == 0 ? QStringLiteral("/first") : QStringLiteral("/second");

    // One change signal for two successful answers: the overtaken listing is neither stored nor
    // announced.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toUuid(), second);
    QCOMPARE(manager->getCDInfo().path, secondListing);

    // The older caller still gets its answer, as text.
    const WYXHttp::FinishData old = finishOf(finished, first);
    QVERIFY(old.success);
    // The overtaken answer counts as a success but carries the reply's msg as a QString instead of
    // a parsed RspCDInfo. Code that reads data must therefore check its type and not rely on
    // success alone.
    QCOMPARE(old.data.userType(), int(QMetaType::QString));
    QCOMPARE(old.data.toString(), QStringLiteral("ok"));
    QVERIFY(finishOf(finished, second).data.canConvert<WYXHttp::RspCDInfo>());
}

void TestCloudDisk::failedFolderChangeKeepsListing()
{
    m_service.setReplies("/netdisk/dir/cd",
                         {TestService::Reply::json(listing(QStringLiteral("/kept"))),
                          TestService::Reply::json(R"({"code":31,"msg":"folder is gone","data":{}})")});
    PCloudDiskManager *manager = PCloudDiskManager::getInstance();
    QSignalSpy finished(manager, &PCloudDiskManager::sigRequestFinished);
    manager->requestChangeDir(QStringLiteral("/kept"), false);
    // Waiting here makes sure that the first reply of the pair is used up by "/kept" before
    // "/gone" is sent.
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(manager->getCDInfo().path, QStringLiteral("/kept"));

    // Attached after the first listing has arrived, so the later count of 0 covers the failed
    // request alone.
    QSignalSpy changed(manager, &PCloudDiskManager::sigDataChange);
    // The level is lowered and the capture set up before the second request, since the log line
    // checked at the end is written while its answer is handled.
    WYX::setLogMinLevel(WYX::LOG_LEVEL_DEBUG);
    LogCapture log;
    const QUuid id = manager->requestChangeDir(QStringLiteral("/gone"), false);
    // The spy still holds the first answer, hence 2 and not 1.
    QTRY_COMPARE(finished.size(), 2);

    const WYXHttp::FinishData data = finishOf(finished, id);
    QVERIFY(!data.success);
    QCOMPARE(data.code, 31);
    QCOMPARE(data.data.toString(), QStringLiteral("folder is gone"));
    QCOMPARE(changed.size(), 0);
    QCOMPARE(manager->getCDInfo().path, QStringLiteral("/kept"));
    QCOMPARE(manager->getCDInfo().files.size(), 1);
    const QString idText = id.toString();
    // arg() replaces both %1 markers with the same id. The match therefore also proves that the
    // manager had already made the failed request its current folder change, even though the old
    // listing stayed.
    QVERIFY(log.contains(QStringLiteral("data.ok=false,m_cdId.uuid=%1,data.replayData.requestInfo.id.uuid=%1")
                             .arg(idText)));
}

// The expected column is a small code that answers() branches on: "upload" and "file" name a typed
// record, while "text:" is followed by the exact message.
void TestCloudDisk::answers_data()
{
    QTest::addColumn<Send>("send");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("expected");

    QTest::newRow("upload announcement")
        << Send([](PCloudDiskManager *m) {
               return m->requestUploadFile(QStringLiteral("/new/folder"), QStringLiteral("a.png"),
                                           QStringLiteral("0cc175b9c0f1b6a831c399e269772661"), 4096, true);
           })
        << QByteArray("/netdisk/file/upload")
        << QByteArray(R"({"code":0,"msg":"ok","data":{"path":"/new/folder/a.png","public_mode":1}})")
        << "upload";
    // The file record sits one level down, under data.file, and must come out as a bare FileInfo.
    // The line break inside the raw string is insignificant white space in JSON.
    QTest::newRow("file info")
        << Send([](PCloudDiskManager *m) { return m->requestFileInfo(QStringLiteral("/a.pptx"), false); })
        << QByteArray("/netdisk/file/info")
        << QByteArray(R"({"code":0,"msg":"ok","data":{"file":{"file_id":"f7","file_path":"/a.pptx",
              "trans_status":3,"trans_url":"https://files.example/a/","trans_result_code":0}}})")
        << "file";
    // On failure the answer is the msg text, not an upload record, although the same call yields
    // RspUploadInfo on success.
    QTest::newRow("failed upload announcement")
        << Send([](PCloudDiskManager *m) {
               return m->requestUploadFile(QStringLiteral("/x"), QStringLiteral("a.png"), QStringLiteral("m"), 1,
                                           false);
           })
        << QByteArray("/netdisk/file/upload") << QByteArray(R"({"code":40,"msg":"disk is full","data":{}})")
        << "text:disk is full";
    // The reply's data object holds an id, yet the caller receives only the msg text.
    QTest::newRow("rename answers its message")
        << Send([](PCloudDiskManager *m) { return m->requestRename("f1", "/b.pdf", false, 1); })
        << QByteArray("/netdisk/rename") << QByteArray(R"({"code":0,"msg":"renamed","data":{"id":"f1"}})")
        << "text:renamed";
}

void TestCloudDisk::answers()
{
    QFETCH(Send, send);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, reply);
    QFETCH(QString, expected);

    m_service.setReply(path, TestService::Reply::json(reply));
    PCloudDiskManager *manager = PCloudDiskManager::getInstance();
    QSignalSpy finished(manager, &PCloudDiskManager::sigRequestFinished);
    QSignalSpy changed(manager, &PCloudDiskManager::sigDataChange);
    const QUuid id = send(manager);
    QTRY_COMPARE(finished.size(), 1);
    const WYXHttp::FinishData data = finishOf(finished, id);
    // None of these calls may touch the folder listing, not even a successful rename or upload.
    QCOMPARE(changed.size(), 0);

    if (expected == QLatin1String("upload")) {
        // The service creates a missing target folder only when asked to.
        const QJsonValue create = bodyOf(m_service.requests(path).first()).value("auto_create_dir");
        // QJsonValue(true) and QJsonValue(1) are unequal because their JSON types differ, so both
        // accepted spellings are listed.
        QVERIFY2(create == QJsonValue(true) || create == QJsonValue(1), qPrintable(WYX::debugString(create)));
        QVERIFY(data.data.canConvert<WYXHttp::RspUploadInfo>());
        const auto info = data.data.value<WYXHttp::RspUploadInfo>();
        QCOMPARE(info.path, QStringLiteral("/new/folder/a.png"));
        QCOMPARE(info.public_mode, 1);
    } else if (expected == QLatin1String("file")) {
        QVERIFY(data.data.canConvert<WYXHttp::FileInfo>());
        const auto file = data.data.value<WYXHttp::FileInfo>();
        QCOMPARE(file.file_id, QStringLiteral("f7"));
        QCOMPARE(file.file_path, QStringLiteral("/a.pptx"));
        QCOMPARE(file.trans_status, 3);
        QCOMPARE(file.trans_url, QStringLiteral("https://files.example/a/"));
    } else {
        QCOMPARE(data.data.userType(), int(QMetaType::QString));
        // Drops the five characters of "text:", so "text:disk is full" is compared as "disk is
        // full".
        QCOMPARE(data.data.toString(), expected.mid(5));
    }
}

// Creates a QCoreApplication, which supplies the event loop for the network and the waiting macros
// without needing a display.
QTEST_GUILESS_MAIN(TestCloudDisk)
#include "tst_clouddisk.moc"
