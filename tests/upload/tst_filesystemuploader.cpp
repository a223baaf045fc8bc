// The cloud-disk uploader over the upload service: its headers, its configuration from the
// server configuration, its one instance, and a real transfer to the demo service.
#include "demoserviceprocess.h"
#include "filesystemuploader.h"
#include "fileutility.h"
#include "klocale.h"
#include "ploginmanager.h"
#include "ppathmanager.h"
#include "serverconfig.h"
#include "servicetrust.h"
#include "temphome.h"
#include "uploadfileinfoitem.h"
#include "uploadservice.h"

#include <QtTest>

#include <thread>

using namespace KX;
using Headers = FileSystemUploader::HeaderMap;

// Checks the uploader from its parts up to a full transfer: header values, the file item, creation
// of the single instance, progress reports, and an upload whose result is compared with what the
// demo service stored and logged. The tests share one temporary home, one service and one user,
// all set up in initTestCase before the uploader is first asked for. The instance is global, so
// the tests that need a fresh one delete it first, and the one that changes the user id puts it
// back.
class TestFileSystemUploader : public QObject
{
    Q_OBJECT
private:
    // Declared first, so the home exists before the service process object and is destroyed after
    // it.
    TempHome m_home;
    DemoServiceProcess m_demo;
    QTemporaryDir m_files;

    // Writing to a name that exists replaces its contents, which the item test relies on. The file
    // is closed on return, so the bytes are on disk before a caller reads them; an empty path
    // means it could not be opened.
    QString makeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(content);
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid() && m_files.isValid());
        QVERIFY2(m_demo.start(), qPrintable(m_demo.errorString()));
        // Set before the trust is installed and before any test asks for the server configuration,
        // so that both meet the demo's description.
        qputenv("TAVRIN_SERVICE_FILE", m_demo.descriptionFile().toUtf8());
        QVERIFY(InstallServiceTrust());
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        upload_set_timing(2, 20, 64 * 1024, 10000);
        PPathManager::getInstance()->setUserId(QStringLiteral("7"));
        PLoginManager::LoginInfo info;
        // This id and phone number come back as X-Key-Uid and X-Key-Telephone in the headers the
        // real upload is checked against.
        info.uid = 7;
        info.phone = QStringLiteral("13900000007");
        PLoginManager::getInstance()->setInfo(info);
    }
    // The instance is global and would outlive this object; here the service and the folders still
    // exist while it is taken down.
    void cleanupTestCase() { FileSystemUploader::deleteInstance(); }

    void headers_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("bucket");
        QTest::newRow("RD") << QByteArray("ENV=rd\n") << QStringLiteral("kexora_netdisk");
        QTest::newRow("PD") << QByteArray("ENV=pd\n") << QStringLiteral("tessro_netdisk_pd");
        // The empty config stands for a file that does not exist; the bucket must then be the same
        // as for pd.
        QTest::newRow("no config") << QByteArray() << QStringLiteral("tessro_netdisk_pd");
    }
    void headers()
    {
        QFETCH(QByteArray, config);
        QFETCH(QString, bucket);
        const QString configPath = config.isEmpty() ? m_files.filePath(QStringLiteral("none")) : makeFile(QStringLiteral("config"), config);
        QCOMPARE(ServerConfig(configPath).GetNetdiskBucket(), bucket);

        const auto item = UploadFileInfoItem::create(QStringLiteral("/a/b/"), makeFile(QStringLiteral("c.txt"), "hello"));
        QVERIFY(item);
        QCOMPARE(item->netPath(), QStringLiteral("/a/b/c.txt"));
        // A new item has no checksum, so it is set by hand before the headers are built from it.
        item->setMd5(FileUtility::GetFileMd5(item->localPath()));
        const Headers expected{
            {"X-Key-Biz", "kexora"},
            {"X-Key-Uid", "7"},
            {"X-Key-Filekey", "_a_b_c.txt"},
            {"X-File-Type", "7"},
            {"Forward-Service-Name", bucket.toStdString()},
            {"X-Brisko-Uid", "7"},
            {"X-Brisko-Md5", "5d41402abc4b2a76b9719d911017c592"},
            {"X-Brisko-Filepath", "/a/b/c.txt"},
            {"X-Brisko-Filesize", "5"},
            {"X-Status-Notify", "1"},
            {"X-Key-Telephone", "13900000007"},
        };
        QCOMPARE(FileSystemUploader::Headers("7", *item, ServerConfig(configPath).GetNetdiskBucket(),
                                             QStringLiteral("13900000007")),
                 expected);
    }

    void sparseThreeGiBFile()
    {
        const QString path = m_files.filePath(QStringLiteral("big.bin"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Sets the length without writing the data. 3 * 1024^3 = 3221225472 is above 2147483647,
        // so a size held in a signed 32-bit integer would turn into -1073741824 in the item or the
        // header.
        QVERIFY(file.resize(Q_INT64_C(3221225472)));
        file.close();
        const auto item = UploadFileInfoItem::create(QStringLiteral("/"), path);
        QVERIFY(item);
        QCOMPARE(item->size(), Q_INT64_C(3221225472));
        QCOMPARE(FileSystemUploader::Headers("1", *item, QString(), QString()).at("X-Brisko-Filesize"),
                 std::string("3221225472"));
    }

    void item()
    {
        QVERIFY(!UploadFileInfoItem::create(QStringLiteral("/"), m_files.filePath(QStringLiteral("missing"))));
        const QString path = makeFile(QStringLiteral("item.txt"), "12345678");
        auto item = UploadFileInfoItem::create(QStringLiteral("/docs/"), path);
        QVERIFY(item);
        QVERIFY(item->isVaild() && !item->isFinished() && item->md5().isEmpty() && !item->isPublic());
        QCOMPARE(item->progressText(), QStringLiteral("0%"));
        // For a network error the item shows its own text and not the message passed in; for code
        // 302 the passed message is shown.
        item->setError(UploadFileInfoItem::kNetworkError, QStringLiteral("ignored for 10"));
        QVERIFY(!item->isVaild());
        QCOMPARE(item->errorText(), QStringLiteral("网络错误，请检查网络"));
        item->setError(302, QStringLiteral("空间不足"));
        QCOMPARE(item->errorText(), QStringLiteral("空间不足"));
        item->setError(302);
        QCOMPARE(item->errMsg(), QStringLiteral("空间不足"));
        item->setMd5(QStringLiteral("old"));
        item->setProgress(40);
        item->setFinished(true);
        // The file shrinks from 8 to 3 bytes, so the size after reset proves that the file was
        // looked at again.
        makeFile(QStringLiteral("item.txt"), "123");
        item->reset(path);
        QVERIFY(item->isVaild() && !item->isFinished() && item->errMsg().isEmpty());
        QCOMPARE(item->errorCode(), 0);
        QCOMPARE(item->progress(), 0);
        QCOMPARE(item->size(), qint64(3));
        // reset clears error, progress and the finished mark but leaves the checksum, although the
        // contents have changed.
        QCOMPARE(item->md5(), QStringLiteral("old"));
    }

    void failedInitLeavesNoInstance()
    {
        // An instance left from before would simply be returned, and the failing start would never
        // be tried.
        FileSystemUploader::deleteInstance();
        // A plain file where the user's data folder should be: the service has no working folder.
        const QString blocked = PPathManager::getInstance()->getAppDataLocation() + QStringLiteral("/blocked");
        QVERIFY(QDir().mkpath(PPathManager::getInstance()->getAppDataLocation()));
        makeFile(QStringLiteral("unused"), "x");
        // The copy fails if the target exists, so the file is removed again below. Its name equals
        // the user id set next, which makes it stand in the way of that user's folder.
        QVERIFY(QFile::copy(m_files.filePath(QStringLiteral("unused")), blocked));
        PPathManager::getInstance()->setUserId(QStringLiteral("blocked"));
        QVERIFY(!FileSystemUploader::getInstance());
        QVERIFY(!FileSystemUploader::hasInstance());
        QVERIFY(QFile::remove(blocked));
        // Same user id, obstacle gone: the earlier failure is not remembered, and a new call tries
        // again.
        QVERIFY(FileSystemUploader::getInstance());
        QVERIFY(FileSystemUploader::hasInstance());
        QCOMPARE(FileSystemUploader::getInstance(), FileSystemUploader::getInstance());
        // Only the id is put back. The instance made for the other id lives on until the next test
        // deletes it.
        PPathManager::getInstance()->setUserId(QStringLiteral("7"));
    }

    void reportForUnknownPathPassesUnchanged()
    {
        FileSystemUploader *uploader = FileSystemUploader::getInstance();
        QVERIFY(uploader);
        QSignalSpy spy(uploader, SIGNAL(signal_fileUploadProgress(QString, int)));
        // Reports may come from a thread other than the main one. The spy records directly on the
        // emitting thread, and the join makes sure this is over before the count is read.
        std::thread([] { FileSystemUploader::uploadProgressCallback("/no/such/路径.txt", 42, nullptr); }).join();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("/no/such/路径.txt"));
        QCOMPARE(spy.at(0).at(1).toInt(), 42);
        // Gone: a late report is dropped.
        FileSystemUploader::deleteInstance();
        // There is no instance to report to; the check is that the call returns.
        FileSystemUploader::uploadProgressCallback("/no/such/path", 50, nullptr);
    }

    void uploadsToTheDemo()
    {
        // The configuration follows the server configuration, moved to the demo by the switch.
        const FileConfig config = FileSystemUploader::Config();
        QCOMPARE(QString::fromStdString(config.auth_url), ServerConfig::GetInstance().GetUrl(48));
        // Shows that the addresses really moved to the demo, which the comparison with the server
        // configuration alone would not.
        QVERIFY(QString::fromStdString(config.auth_url).startsWith(m_demo.filesUrl()));
        QCOMPARE(QString::fromStdString(config.upload_url), m_demo.description().value(QStringLiteral("upload")).toString());
        QCOMPARE(QString::fromStdString(config.meta_url), m_demo.filesUrl() + QStringLiteral("filesys/fetch_meta"));

        FileSystemUploader *uploader = FileSystemUploader::getInstance();
        QVERIFY(uploader);
        QSignalSpy spy(uploader, SIGNAL(signal_fileUploadProgress(QString, int)));
        QByteArray content(300 * 1024, Qt::Uninitialized);
        // A period of 251 does not line up with blocks of a power of two: offset 65536 holds 25,
        // not 0 as at the start. Swapped or repeated blocks therefore change the checksum.
        for (int i = 0; i < content.size(); ++i)
            content[i] = char(i % 251);
        // A name outside ASCII, as cloud-disk names often are: UTF-8 in the path and the headers.
        const QString path = makeFile(QStringLiteral("课程 报告.bin"), content);
        auto item = UploadFileInfoItem::create(QStringLiteral("/cloud/"), path);
        item->setMd5(FileUtility::GetFileMd5(path));
        // The uploader gets a plain pointer and the item stays owned here, so it is kept alive
        // until the last report has come.
        QVERIFY(uploader->uploadFile("7", item.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!spy.isEmpty() && spy.last().at(1).toInt() == 100, 20000);
        for (const QList<QVariant> &report : qAsConst(spy))
            QCOMPARE(report.at(0).toString(), path);
        // The service stores the file under its file key, so the name on disk also shows that the
        // key arrived intact with its space and Chinese characters.
        QCOMPARE(FileUtility::GetFileMd5(m_demo.folder() + QStringLiteral("/filestore/files/_cloud_课程 报告.bin")),
                 item->md5());

        const QJsonObject sent = m_demo.logEntries(QStringLiteral("/filesys/ask_auth")).last().toObject()
                                     .value(QStringLiteral("headers")).toObject();
        const Headers expected = FileSystemUploader::Headers("7", *item, ServerConfig::GetInstance().GetNetdiskBucket(),
                                                             QStringLiteral("13900000007"));
        // The log keeps header names in lower case, so the expected names are lowered before the
        // lookup; the values are compared as they are.
        for (const auto &h : expected)
            QCOMPARE(sent.value(QString::fromStdString(h.first).toLower()).toString(), QString::fromStdString(h.second));
        // The user's id belongs to the request for authorisation only and must not travel with the
        // file data.
        for (const QJsonValue &v : m_demo.logEntries(QStringLiteral("/upload")))
            QVERIFY(!v.toObject().value(QStringLiteral("headers")).toObject().contains(QStringLiteral("x-key-uid")));

        // Nothing runs for it any more: the cancel succeeds, which the uploader reports as false.
        QVERIFY(!FileSystemUploader::cancelUpload(path));
        // A folder is refused at once.
        auto folderItem = UploadFileInfoItem::create(QStringLiteral("/cloud/"), m_files.path());
        QVERIFY(!uploader->uploadFile("7", folderItem.get()));
    }
};

QTEST_MAIN(TestFileSystemUploader)
#include "tst_filesystemuploader.moc"
