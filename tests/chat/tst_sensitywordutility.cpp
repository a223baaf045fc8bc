// The sensitive-word filter against a real HTTPS service: the served list, the built-in list
// when the fetch fails, a list already in the cache, and stopping a long load.
#include "logcapture.h"
#include "otherdownload.h"
#include "pdownloadmanager.h"
#include "ppathmanager.h"
#include "sensitywordutility.h"
#include "serverconfig.h"
#include "temphome.h"
#include "testservice.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using KX::SensityWordUtility;

namespace {
const QByteArray kListPath = "/client/sensi_words.txt";

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QString cachedListPath()
{
    return PPathManager::getInstance()->joinCachePath(SensityWordUtility::kListFileName);
}
} // namespace

class TestSensityWordUtility : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void servedListFoundWordByWord();
    void failedDownloadLoadsBuiltInList();
    void cachedListUsedWithoutRequest();
    void oversizedListKeepsBuiltInList_data();
    void oversizedListKeepsBuiltInList();
    void stopBeforeFirstLineLoadsNothing();
    void destroyingOwnerDuringLongLoadReturns();

private:
    // Starts the filter under a fresh owner and waits until its load thread has ended.
    bool loadUnder(QObject *owner, SensityWordUtility *&utility);

    TestService m_service;
    QTemporaryDir m_serviceDir;
    std::unique_ptr<TempHome> m_home;
};

void TestSensityWordUtility::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    QVERIFY(m_serviceDir.isValid());
    // Endpoint 55 comes from the server configuration; a description file moves it here.
    const TestCertificates &certs = TestCertificates::get(TestCertificates::Trusted);
    QVERIFY(writeFile(m_serviceDir.filePath("ca.pem"), certs.caCertificate().toPem()));
    const QString base = m_service.httpsUrl();
    const QJsonObject description{{"api", base},        {"files", base},
                                  {"upload", base + "upload"}, {"cdn", base},
                                  {"tracking", base + "track"}, {"push", "127.0.0.1:9"},
                                  {"authority", "ca.pem"}};
    const QString file = m_serviceDir.filePath("service.json");
    QVERIFY(writeFile(file, QJsonDocument(description).toJson()));
    qputenv("TAVRIN_SERVICE_FILE", file.toUtf8());
    QCOMPARE(KX::ServerConfig::GetInstance().GetUrl(55), base + "client/sensi_words.txt");
    PDownloadManager::install();
}

void TestSensityWordUtility::init()
{
    m_home = std::make_unique<TempHome>();
    QVERIFY(m_home->isValid());
    m_service.clear();
}

void TestSensityWordUtility::cleanup() { m_home.reset(); }

bool TestSensityWordUtility::loadUnder(QObject *owner, SensityWordUtility *&utility)
{
    utility = new SensityWordUtility(owner);
    QSignalSpy finished(utility, &QThread::finished);
    utility->StartDownload();
    return finished.wait(30000) && utility->IsLoaded();
}

void TestSensityWordUtility::servedListFoundWordByWord()
{
    // CR LF ends, an empty line, and a last line without its end.
    m_service.setFile(kListPath, QByteArray("赌博\r\n加微信\r\n\r\nfree money\r\nlast word"));
    // The list is held back until another download has ended.
    bool holdList = true;
    m_service.setFileHook(kListPath, [&holdList](const TestService::Request &, TestService::Reply &reply) {
        reply.held = holdList;
    });
    m_service.setFile("/other.txt", QByteArray("赌博\n"));
    QObject owner;
    auto *utility = new SensityWordUtility(&owner);
    QSignalSpy finished(utility, &QThread::finished);
    utility->StartDownload();
    // Until the load ends every text passes.
    QVERIFY(utility->CheckText(QStringLiteral("来赌博吗")).isEmpty());
    // The end of some other download starts nothing.
    QVERIFY(downloadOtherFile(m_service.httpsUrl() + "other.txt", cachedListPath() + ".other"));
    QVERIFY(!utility->isRunning());
    QVERIFY(utility->ListPath().isEmpty());
    holdList = false;
    m_service.releaseHeld();
    QVERIFY(finished.wait(30000));
    QVERIFY(utility->IsLoaded());
    QCOMPARE(utility->ListPath(), cachedListPath());
    QVERIFY(QFileInfo::exists(cachedListPath()));

    QCOMPARE(utility->CheckText(QStringLiteral("来赌博吗")), QStringLiteral("赌博"));
    QCOMPARE(utility->CheckText(QStringLiteral("加微信领资料")), QStringLiteral("加微信"));
    QCOMPARE(utility->CheckText(QStringLiteral("get FREE MONEY now")), QStringLiteral("free money"));
    QCOMPARE(utility->CheckText(QStringLiteral("the last word")), QStringLiteral("last word"));
    // The empty line must not make every message a hit.
    QVERIFY(utility->CheckText(QStringLiteral("老师好，我听懂了")).isEmpty());
    QVERIFY(utility->CheckText(QString()).isEmpty());
}

void TestSensityWordUtility::failedDownloadLoadsBuiltInList()
{
    m_service.setReply(kListPath, TestService::Reply::json("{}", 404));
    QObject owner;
    SensityWordUtility *utility = nullptr;
    QVERIFY(loadUnder(&owner, utility));
    QCOMPARE(utility->ListPath(), SensityWordUtility::kBuiltInListPath);
    QVERIFY(!m_service.requests(kListPath).isEmpty());
    QCOMPARE(utility->CheckText(QStringLiteral("一起去赌博吧")), QStringLiteral("赌博"));
    QCOMPARE(utility->CheckText(QStringLiteral("please add my WeChat")), QStringLiteral("add my wechat"));
    QVERIFY(utility->CheckText(QStringLiteral("老师，第三题怎么做？")).isEmpty());
    // Nothing of the failed reply stays in the cache to be taken for a list next time.
    QVERIFY(!QFileInfo::exists(cachedListPath()));
}

void TestSensityWordUtility::cachedListUsedWithoutRequest()
{
    QVERIFY(writeFile(cachedListPath(), QByteArray("cachedword\n")));
    m_service.setFile(kListPath, QByteArray("servedword\r\n"));
    QObject owner;
    SensityWordUtility *utility = nullptr;
    QVERIFY(loadUnder(&owner, utility));
    QCOMPARE(utility->CheckText(QStringLiteral("a cachedword here")), QStringLiteral("cachedword"));
    QVERIFY(utility->CheckText(QStringLiteral("a servedword here")).isEmpty());
    QVERIFY(m_service.requests(kListPath).isEmpty());
}

// A served list past the caps is no word list: the built-in one is loaded, and that is said once.
void TestSensityWordUtility::oversizedListKeepsBuiltInList_data()
{
    QTest::addColumn<QByteArray>("list");
    QByteArray big;
    while (big.size() <= 4 * 1024 * 1024)
        big += "servedword\r\n";
    QTest::newRow("over 4 MiB") << big;
    QTest::newRow("line over 64 characters")
        << QByteArray("servedword\r\n") + QByteArray(65, 'x') + "\r\nlater\r\n";
    QByteArray binary(300000, '\0');
    for (int i = 0; i < binary.size(); ++i) {
        const char c = char((qint64(i) * 7919) % 251 + 1);
        binary[i] = c == '\n' ? 'n' : c;
    }
    QTest::newRow("binary without line ends") << QByteArray("servedword\n") + binary;
}

void TestSensityWordUtility::oversizedListKeepsBuiltInList()
{
    QFETCH(QByteArray, list);
    m_service.setFile(kListPath, list);
    LogCapture log;
    QObject owner;
    SensityWordUtility *utility = nullptr;
    QVERIFY(loadUnder(&owner, utility));
    QCOMPARE(utility->ListPath(), SensityWordUtility::kBuiltInListPath);
    QCOMPARE(utility->CheckText(QStringLiteral("一起去赌博吧")), QStringLiteral("赌博"));
    QVERIFY(utility->CheckText(QStringLiteral("a servedword here")).isEmpty());
    QCOMPARE(log.lines().filter(QStringLiteral("sensitive words refused:")).size(), 1);
}

namespace {
QByteArray longList(int lines)
{
    QByteArray bytes;
    bytes.reserve(lines * 12);
    for (int i = 0; i < lines; ++i)
        bytes += "word" + QByteArray::number(i) + "\r\n";
    return bytes;
}
} // namespace

// A stop requested as the thread starts ends the load before its first line; the filter
// still counts as loaded, with no words.
void TestSensityWordUtility::stopBeforeFirstLineLoadsNothing()
{
    QVERIFY(writeFile(cachedListPath(), longList(1000)));
    QObject owner;
    auto *utility = new SensityWordUtility(&owner);
    connect(utility, &QThread::started, utility, [utility] { utility->RequestStop(); }, Qt::DirectConnection);
    QSignalSpy finished(utility, &QThread::finished);
    utility->StartDownload();
    QVERIFY(finished.wait(30000));
    QVERIFY(utility->IsLoaded());
    QVERIFY(utility->CheckText(QStringLiteral("word0")).isEmpty());
}

void TestSensityWordUtility::destroyingOwnerDuringLongLoadReturns()
{
    // As long as the size cap lets a list be.
    m_service.setFile(kListPath, longList(300000));
    LogCapture log;
    auto owner = std::make_unique<QObject>();
    auto *utility = new SensityWordUtility(owner.get());
    QSignalSpy started(utility, &QThread::started);
    QPointer<SensityWordUtility> guard(utility);
    utility->StartDownload();
    QVERIFY(started.wait(30000));
    // Destroying the utility with its owner stops the load at its next line and waits for it.
    owner.reset();
    QVERIFY(guard.isNull());
    const QStringList loaded = log.lines().filter(QStringLiteral("sensitive words loaded:"));
    QCOMPARE(loaded.size(), 1);
    QVERIFY2(loaded.first().contains(QStringLiteral("stopped=1")), qPrintable(loaded.first()));
}

QTEST_MAIN(TestSensityWordUtility)
#include "tst_sensitywordutility.moc"
