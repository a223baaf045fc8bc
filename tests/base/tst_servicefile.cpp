/*
 * Checks a JSON service description that points a config object's endpoints at other addresses and
 * names a certificate authority. Certificate files are written once, then each test builds a
 * ServerConfig from an absent config file, which means production, and usually a description path.
 * Three outcomes are kept apart: a valid description moves the endpoints of the table, an empty
 * path leaves them as they were, and a broken description gives an error text and empty addresses.
 */
#include "serverconfig.h"
#include "testcertificates.h"

#include <QtTest>

using KX::ServerConfig;

namespace {
// Both bases end in a slash because endpoint paths are joined on without a leading one. Their
// ports differ, so an endpoint sent to the wrong service shows up in the comparison.
const QString kApi = QStringLiteral("https://127.0.0.1:4001/");
const QString kFiles = QStringLiteral("https://127.0.0.1:4002/");

// The broken rows below start from this object and change one key at a time, so each failure has a
// single cause. The authority is a bare file name, and the file lies beside the description, so
// finding it must not depend on the working directory.
QJsonObject validDescription()
{
    return QJsonObject{{"api", kApi},
                       {"files", kFiles},
                       {"upload", "https://127.0.0.1:4002/upload"},
                       {"cdn", "https://127.0.0.1:4002/cdn/"},
                       {"tracking", "https://127.0.0.1:4001/track"},
                       {"push", "127.0.0.1:4003"},
                       {"authority", "ca.pem"}};
}

// Every id of the endpoint table.
QList<int> tableIds()
{
    QList<int> ids;
    // Ids 52 and 54 are gaps, which leaves 56 of the 58 numbers.
    for (int id = 0; id <= 57; ++id)
        if (id != 52 && id != 54)
            ids << id;
    return ids;
}
} // namespace

class TestServiceFile : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_config;

    // Returns an empty path on failure. The config class takes that as no description at all, so
    // the HasServiceFile() checks would catch a failed write.
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write(content);
        return path;
    }
    QString writeDescription(const QJsonObject &obj)
    {
        return write(QStringLiteral("service.json"), QJsonDocument(obj).toJson());
    }

private slots:
    // Qt Test runs this once before the other slots, which rely on these files.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const TestCertificates &certs = TestCertificates::get(TestCertificates::Trusted);
        QVERIFY2(certs.isValid(), qPrintable(certs.error()));
        QVERIFY(!write(QStringLiteral("ca.pem"), certs.caCertificate().toPem()).isEmpty());
        // This one can be read but holds no certificate, while the folder below exists but cannot
        // be read as a file. The two lead to different error texts.
        QVERIFY(!write(QStringLiteral("not-a-cert.pem"), "hello\n").isEmpty());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("a-folder.pem")));
        m_config = m_dir.filePath(QStringLiteral("config")); // absent: production
    }

    // The api, files and cdn values are prefixes to which the endpoint path is added, while
    // upload, push and tracking are used whole. Id 55, for instance, is the cdn value followed by
    // client/sensi_words.txt.
    void endpointMoves_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("url");
        QTest::newRow("0 API, first") << 0 << kApi + "rtc/room/connect";
        QTest::newRow("2 keep-alive entry") << 2 << kApi + "user/auth/keepalive";
        QTest::newRow("47 API, last") << 47 << kApi + "event/report";
        QTest::newRow("48 upload authorisation") << 48 << kFiles + "filesys/ask_auth";
        QTest::newRow("49 upload attempt") << 49 << kFiles + "filesys/try_upload";
        QTest::newRow("50 upload service") << 50 << QStringLiteral("https://127.0.0.1:4002/upload");
        QTest::newRow("51 file metadata") << 51 << kFiles + "filesys/fetch_meta";
        QTest::newRow("53 push") << 53 << QStringLiteral("127.0.0.1:4003");
        QTest::newRow("55 content delivery") << 55 << QStringLiteral("https://127.0.0.1:4002/cdn/client/sensi_words.txt");
        QTest::newRow("56 update check") << 56 << kApi + "client/upgrade/check";
        QTest::newRow("57 tracking") << 57 << QStringLiteral("https://127.0.0.1:4001/track");
        QTest::newRow("52 not in the table") << 52 << QString();
    }
    void endpointMoves()
    {
        QFETCH(int, id);
        QFETCH(QString, url);
        const ServerConfig config(m_config, writeDescription(validDescription()));
        QVERIFY(config.HasServiceFile());
        QCOMPARE(config.ServiceFileError(), QString());
        QCOMPARE(config.GetUrl(id), url);
    }

    void everyEndpointMovesAndTheAuthorityIsRead()
    {
        // Serves as the control: none of its addresses is on the loopback host, so one that is
        // there in the other object was moved by the description.
        const ServerConfig plain(m_config);
        const ServerConfig local(m_config, writeDescription(validDescription()));
        for (int id : tableIds()) {
            const QString url = local.GetUrl(id);
            // The push address has no scheme and therefore needs its own comparison.
            QVERIFY2(url.startsWith(QStringLiteral("https://127.0.0.1:")) || url == QStringLiteral("127.0.0.1:4003"),
                     qPrintable(QStringLiteral("%1: %2").arg(id).arg(url)));
            QVERIFY(!plain.GetUrl(id).contains(QStringLiteral("127.0.0.1")));
        }
        QCOMPARE(local.GetApiBaseUrl(), kApi);
        QCOMPARE(local.ServiceAuthorities(),
                 QList<QSslCertificate>{TestCertificates::get(TestCertificates::Trusted).caCertificate()});
        // The environment still comes from "config" alone.
        QCOMPARE(local.GetEnv(), int(ServerConfig::PD));
    }

    void withoutAFileNothingMoves()
    {
        const ServerConfig plain(m_config);
        // An empty path means that no description was asked for, which is not an error. A path
        // that cannot be opened is one, as the first broken row shows.
        const ServerConfig none(m_config, QString());
        QVERIFY(!none.HasServiceFile());
        QCOMPARE(none.ServiceFileError(), QString());
        QVERIFY(none.ServiceAuthorities().isEmpty());
        for (int id : tableIds())
            QCOMPARE(none.GetUrl(id), plain.GetUrl(id));
        QCOMPARE(none.GetApiBaseUrl(), plain.GetApiBaseUrl());
    }

    // The reason is a part of the expected error text. For a bad field it is the key in its double
    // quotes, so the message has to name the key that way.
    void brokenFileIsRefused_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QString>("reason");
        auto without = [](const char *key) {
            QJsonObject obj = validDescription();
            obj.remove(QLatin1String(key));
            return QJsonDocument(obj).toJson();
        };
        auto with = [](const char *key, const QJsonValue &value) {
            QJsonObject obj = validDescription();
            obj.insert(QLatin1String(key), value);
            return QJsonDocument(obj).toJson();
        };
        QTest::newRow("no such file") << QByteArray() << "cannot open";
        QTest::newRow("not JSON") << QByteArray("api=https://127.0.0.1:1/\n") << "no JSON object";
        // The first 40 bytes stop inside the object, so the closing brace is missing.
        QTest::newRow("cut short") << QJsonDocument(validDescription()).toJson().left(40) << "no JSON object";
        // This is valid JSON, but its top level is not an object.
        QTest::newRow("an array") << QByteArray("[]") << "no JSON object";
        QTest::newRow("no api") << without("api") << "\"api\"";
        QTest::newRow("api in the clear") << with("api", "http://127.0.0.1:4001/") << "\"api\"";
        QTest::newRow("api with a password") << with("api", "https://a:b@127.0.0.1:4001/") << "\"api\"";
        QTest::newRow("no files") << without("files") << "\"files\"";
        QTest::newRow("no tracking") << without("tracking") << "\"tracking\"";
        QTest::newRow("push without port") << with("push", "127.0.0.1") << "\"push\"";
        // Zero parses as a number, so the port's range must be checked as well as its presence.
        QTest::newRow("push port 0") << with("push", "127.0.0.1:0") << "\"push\"";
        QTest::newRow("no authority") << without("authority") << "\"authority\"";
        QTest::newRow("authority absent") << with("authority", "missing.pem") << "cannot read the authority";
        QTest::newRow("authority is a folder") << with("authority", "a-folder.pem") << "cannot read the authority";
        QTest::newRow("authority holds no certificate") << with("authority", "not-a-cert.pem") << "holds no certificate";
    }
    void brokenFileIsRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString path = content.isEmpty() ? m_dir.filePath(QStringLiteral("absent.json"))
                                               : write(QStringLiteral("broken.json"), content);
        const ServerConfig config(m_config, path);
        // True even for a broken or absent file: it says that a description was named, not that it
        // could be used.
        QVERIFY(config.HasServiceFile());
        QVERIFY2(config.ServiceFileError().contains(reason), qPrintable(config.ServiceFileError()));
        // Holds also in the rows where ca.pem is fine and another field is at fault, so a
        // description is never taken in part.
        QVERIFY(config.ServiceAuthorities().isEmpty());
        // Never the configured service in its place.
        for (int id : tableIds())
            QCOMPARE(config.GetUrl(id), QString());
        QCOMPARE(config.GetApiBaseUrl(), QString());
    }
};

QTEST_GUILESS_MAIN(TestServiceFile)
#include "tst_servicefile.moc"
