/*
 * Checks how the environment is read from a small key=value file and how numbered endpoints turn
 * into addresses for each environment. Each grammar row goes through the static parser as raw
 * bytes and through a config object built from a file with the same bytes, and both must agree.
 * Expected hosts are computed from the build's host macros by two local helpers, so the rows
 * follow the build settings. The base URL override is static and reaches objects that already
 * exist, so the test that sets it also lifts it.
 */
#include "logcapture.h"
#include "serverconfig.h"
#include "wyxlog.h"

#include <QtTest>

#include <sys/stat.h>

using KX::ServerConfig;

namespace {
// Gives the expected production host. The marker is removed before the domain is swapped, so a -rd
// inside the service domain would survive. The argument is taken by value because remove() and
// replace() change the string in place.
QString prod(QString host)
{
    return host.remove(QStringLiteral("-rd")).replace(QStringLiteral(TAVRIN_TABLE_DOMAIN),
                                                       QStringLiteral(TAVRIN_SERVICE_DOMAIN));
}
// Unlike prod(), this keeps the -rd marker and swaps only the domain.
QString dev(QString host)
{
    return host.replace(QStringLiteral(TAVRIN_TABLE_DOMAIN), QStringLiteral(TAVRIN_SERVICE_DOMAIN));
}
} // namespace

class TestServerConfig : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    // Every call writes the same path, so truncation matters: without it a shorter text would
    // leave the tail of the previous one behind.
    QString writeConfig(const QByteArray &content)
    {
        const QString path = m_dir.filePath(QStringLiteral("config"));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(content);
        return path;
    }

private slots:
    // The env column is 1 for the test environment and 2 for production. Production is also the
    // fallback, so a row expecting 2 may mean either that pd was read or that nothing usable was
    // found.
    void grammar_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("env");
        QTest::newRow("empty file") << QByteArray() << 2;
        QTest::newRow("rd") << QByteArray("ENV=rd\n") << 1;
        QTest::newRow("pd") << QByteArray("ENV=pd\n") << 2;
        QTest::newRow("comment then rd") << QByteArray("// test environment\nENV=rd\n") << 1;
        QTest::newRow("blanks around") << QByteArray("  ENV  =  rd  \n") << 1;
        QTest::newRow("tabs around") << QByteArray("\tENV\t=\trd\t\n") << 1;
        QTest::newRow("capitals") << QByteArray("ENV=RD\n") << 2;
        QTest::newRow("mixed case") << QByteArray("ENV=Rd\n") << 2;
        QTest::newRow("lower key") << QByteArray("env=rd\n") << 2;
        QTest::newRow("empty value") << QByteArray("ENV=\n") << 2;
        QTest::newRow("last wins") << QByteArray("ENV=rd\nENV=pd\n") << 2;
        QTest::newRow("last wins rd") << QByteArray("ENV=pd\nENV=rd\n") << 1;
        QTest::newRow("second equals") << QByteArray("ENV=rd=x\n") << 2;
        // The row above cannot tell a dropped line from a bad value, as both give 2. Here a
        // dropped line leaves the earlier rd in force and gives 1, while a bad value would give 2.
        QTest::newRow("second equals ignored, earlier stays") << QByteArray("ENV=rd\nENV=pd=1\n") << 1;
        QTest::newRow("commented out") << QByteArray("//ENV=rd\n") << 2;
        // Comment marks count only at the very start of a line. This line's key is //ENV, which is
        // not ENV, so the earlier rd stays.
        QTest::newRow("indented comment is an entry") << QByteArray("ENV=rd\n  //ENV=pd\n") << 1;
        QTest::newRow("indented comment without =") << QByteArray("ENV=rd\n  // note\n") << 1;
        // The carriage return has to be trimmed from the value, since rd followed by it would not
        // equal rd and would give 2.
        QTest::newRow("crlf") << QByteArray("// c\r\nENV=rd\r\n") << 1;
        QTest::newRow("no final line end") << QByteArray("X=1\nENV=rd") << 1;
        QTest::newRow("blank lines and other keys") << QByteArray("\n\nHOST=a\nENV=rd\n\n") << 1;
        QTest::newRow("utf8 neighbour") << QByteArray("NAME=\xe6\xb5\x8b\nENV=rd\n") << 1;
    }
    void grammar()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, env);
        QCOMPARE(ServerConfig::ParseEnv(content), env);
        const ServerConfig config(writeConfig(content));
        QCOMPARE(config.GetEnv(), env);
        QCOMPARE(config.IsRD(), env == 1);
        QCOMPARE(config.GetEnvName(), env == 1 ? QStringLiteral("RD") : QStringLiteral("PD"));
        QCOMPARE(config.GetNetdiskBucket(),
                 env == 1 ? QStringLiteral("kexora_netdisk") : QStringLiteral("tessro_netdisk_pd"));
    }

    void missingFileIsProduction()
    {
        // No other test writes this name into the shared folder, so the path is sure to be absent.
        const ServerConfig config(m_dir.filePath(QStringLiteral("no-such-config")));
        QCOMPARE(config.GetEnv(), 2);
    }

    // What is not a small regular file is ignored at once, with a line naming it.
    void unusableFileIsIgnored_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to /dev/zero") << "zero";
        QTest::newRow("folder") << "dir";
        QTest::newRow("larger than 1 MiB") << "big";
    }
    void unusableFileIsIgnored()
    {
        QFETCH(QString, kind);
        // A folder of its own keeps the FIFO, the link and the directory away from the path that
        // writeConfig() reuses.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config"));
        // Opening a FIFO without a writer blocks, and /dev/zero has no end, so code that simply
        // read the path to its end would hang here instead of returning production.
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == QLatin1String("zero"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        else if (kind == QLatin1String("dir"))
            QVERIFY(QDir().mkpath(path));
        else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The file starts with a valid entry, so a result of 2 shows that its content was not
            // used. Its size is 7 + 1048576 bytes, just over the limit.
            file.write("ENV=rd\n" + QByteArray(1024 * 1024, '/'));
        }
        // Set up before the config object, so that a message logged during construction is
        // captured.
        LogCapture log;
        const ServerConfig config(path);
        QCOMPARE(config.GetEnv(), 2);
        QVERIFY(log.contains(QStringLiteral("config file ignored:file=%1").arg(path)));
    }

    void urls_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("rd");
        QTest::addColumn<QString>("pd");
        const QString api = QStringLiteral(TAVRIN_API_HOST);
        const QString file = QStringLiteral(TAVRIN_FILE_HOST);
        const QString push = QStringLiteral(TAVRIN_PUSH_HOST);
        const QString track = QStringLiteral(TAVRIN_TRACK_HOST);
        const QString cdn = QStringLiteral(TAVRIN_CDN_HOST);
        QTest::newRow("0") << 0 << "https://" + dev(api) + "/rtc/room/connect"
                           << "https://" + prod(api) + "/rtc/room/connect";
        QTest::newRow("47") << 47 << "https://" + dev(api) + "/event/report"
                            << "https://" + prod(api) + "/event/report";
        QTest::newRow("48") << 48 << "https://" + dev(file) + "/filesys/ask_auth"
                            << "https://" + prod(file) + "/filesys/ask_auth";
        QTest::newRow("50") << 50 << "http://" + dev(file) + ":23620/upload"
                            << "http://" + prod(file) + ":23620/upload";
        QTest::newRow("51") << 51 << "https://" + dev(file) + "/filesys/fetch_meta"
                            << "https://" + prod(file) + "/filesys/fetch_meta";
        // An id inside the range may have no entry; it gives an empty string, as do ids outside
        // the range.
        QTest::newRow("52 missing") << 52 << QString() << QString();
        // The push address is host and port without a scheme.
        QTest::newRow("53 push") << 53 << dev(push) + ":9669" << prod(push) + ":9669";
        // This host passes through neither helper, so it must be the same in both environments and
        // must not contain the table domain.
        QTest::newRow("55 same in both") << 55 << "https://" + cdn + "/client/sensi_words.txt"
                                         << "https://" + cdn + "/client/sensi_words.txt";
        QTest::newRow("56") << 56 << "https://" + dev(api) + "/client/upgrade/check"
                            << "https://" + prod(api) + "/client/upgrade/check";
        QTest::newRow("57 no slash") << 57 << "https://" + dev(track) << "https://" + prod(track);
        QTest::newRow("58 outside") << 58 << QString() << QString();
        QTest::newRow("-1 outside") << -1 << QString() << QString();
    }
    void urls()
    {
        QFETCH(int, id);
        QFETCH(QString, rd);
        QFETCH(QString, pd);
        // Both objects are built from the same path. The second call overwrites the file, so the
        // first object must have taken its environment while it was constructed.
        const ServerConfig rdConfig(writeConfig("ENV=rd\n"));
        const ServerConfig pdConfig(writeConfig("ENV=pd\n"));
        QCOMPARE(rdConfig.GetUrl(id), rd);
        QCOMPARE(pdConfig.GetUrl(id), pd);
        // The rules the build enforces: production names lose the marker, no table domain is left.
        QVERIFY(!pd.contains(QStringLiteral("-rd")));
        QVERIFY(!pd.contains(QStringLiteral(TAVRIN_TABLE_DOMAIN)));
        QVERIFY(!rd.contains(QStringLiteral(TAVRIN_TABLE_DOMAIN)));
    }

    void baseUrlOverride()
    {
        const ServerConfig config(writeConfig("ENV=pd\n"));
        QCOMPARE(config.GetApiBaseUrl(), "https://" + prod(QStringLiteral(TAVRIN_API_HOST)) + "/");
        // The override is set after the object was built and still takes effect, so it is looked
        // up on each call. It is given without a final slash, and the slash is added before the
        // endpoint path is joined on.
        ServerConfig::SetApiBaseUrlOverride(QStringLiteral("https://127.0.0.1:4443"));
        QCOMPARE(config.GetApiBaseUrl(), QStringLiteral("https://127.0.0.1:4443/"));
        QCOMPARE(config.GetUrl(3), QStringLiteral("https://127.0.0.1:4443/user/auth/login"));
        QCOMPARE(config.GetUrl(56), QStringLiteral("https://127.0.0.1:4443/client/upgrade/check"));
        // Other services stay where they are.
        QCOMPARE(config.GetUrl(53), prod(QStringLiteral(TAVRIN_PUSH_HOST)) + ":9669");
        // An empty string lifts the override, which would otherwise outlive this object and
        // redirect later ones.
        ServerConfig::SetApiBaseUrlOverride(QString());
        QCOMPARE(config.GetUrl(3), "https://" + prod(QStringLiteral(TAVRIN_API_HOST)) + "/user/auth/login");
    }
};

QTEST_GUILESS_MAIN(TestServerConfig)
#include "tst_serverconfig.moc"
