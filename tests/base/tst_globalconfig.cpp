/*
 * Checks the settings store through its file: what is read when nothing is saved, what survives a
 * restart, what reaches the disk at once, and how secrets and unusable files are treated. A
 * restart is played by letting one GlobalConfig go out of scope and building another on the same
 * path. Each test has its own TempHome, declared first so that it outlives the objects that use
 * it. Several tests also read the raw bytes, since a getter can't tell what the file really holds.
 */
#include "dataprotection.h"
#include "globalconfig.h"
#include "klocale.h"
#include "logcapture.h"
#include "temphome.h"
#include "wyxlog.h"

#include <QtTest>

using KX::GlobalConfig;

class TestGlobalConfig : public QObject
{
    Q_OBJECT
private:
    static QString iniPath(const TempHome &home) { return home.path() + QStringLiteral("/userdata.ini"); }

private slots:
    // Runs once before the tests. The default recording folder is named after IDS_APP_NAME, so the
    // texts must be loaded first; with an empty name the expected path would lose its last part.
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Tavrin"));
        KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        QVERIFY(!KX::Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_APP_NAME")).isEmpty());
    }

    void defaultsOfAFirstStart()
    {
        TempHome home;
        GlobalConfig config(iniPath(home));
        QCOMPARE(config.GetDeviceDetectedFlag(), 0);
        QCOMPARE(config.GetCamera(), QString());
        QCOMPARE(config.GetMic(), QString());
        QCOMPARE(config.GetSpeaker(), QString());
        QCOMPARE(config.GetLocalRecordFormat(), 0);
        QCOMPARE(config.GetLocalRecordResolution(), 0);
        QVERIFY(!config.IsFaceBeautyEnabled());
        QVERIFY(!config.IsFaceMirrorEnabled());
        QVERIFY(!config.IsAutoOpenGLEnabled());
        QVERIFY(!config.IsHighDpiScalingEnabled());
        QCOMPARE(config.GetHighestSuperSwine(), 0);
        QCOMPARE(config.GetUploadOpenDir(), QString());
        // The output arguments start with values that differ from the defaults, so a getter that
        // left them untouched would be caught.
        QString account = QStringLiteral("x");
        QByteArray pwd = "x";
        int flag = 9;
        config.GetLoginInfo(account, pwd, flag);
        QCOMPARE(account, QString());
        QVERIFY(pwd.isEmpty());
        QCOMPARE(flag, 0);
        QString token = QStringLiteral("x");
        config.GetToken(token);
        QCOMPARE(token, QString());
        QCOMPARE(config.GetAvatar(), QString());
        QCOMPARE(config.GetNickName(), QString());
        // The default here is the text "0", not an empty string.
        QCOMPARE(config.GetPublicKeySysVersion(), QStringLiteral("0"));

        const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
        const QString dir = config.GetLocalRecordDir();
        QCOMPARE(dir, movies + QLatin1Char('/')
                          + KX::Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_APP_NAME"))
                          + QLatin1Char('/'));
        // The getter has a side effect: asking for the folder makes it.
        QVERIFY(QFileInfo(dir).isDir()); // created on demand
        // Checked while the object still lives, so this covers the getters and not what its
        // destructor might do.
        QVERIFY(!QFileInfo::exists(iniPath(home))); // reading writes nothing
    }

    void roundTripAcrossRestart()
    {
        // The inner scope ends the first object and with it any delayed writing; the second one
        // has nothing but the file to read from.
        TempHome home;
        {
            GlobalConfig config(iniPath(home));
            config.SetDeviceDetectedFlag(5);
            config.SetCamera(QStringLiteral("Cam A"));
            config.SetMic(QStringLiteral("Mic B"));
            config.SetSpeaker(QStringLiteral("Spk C"));
            config.SetLocalRecordDir(home.path() + QStringLiteral("/rec"));
            config.SetLocalRecordFormat(1);
            config.SetLocalRecordResolution(1);
            config.SetFaceBeautyEnabled(true);
            config.SetHighestSuperSwine(77);
            config.SetUploadOpenDir(QStringLiteral("/tmp/up"));
            config.SetAvatar(QStringLiteral("12345"));
            // Text outside ASCII has to survive the file as well.
            config.SetNickName(QStringLiteral("小明"));
            config.SetPublicKeySysVersion(QStringLiteral("DebianGNU/Linux12(bookworm)"));
        }
        GlobalConfig config(iniPath(home));
        QCOMPARE(config.GetDeviceDetectedFlag(), 5);
        QCOMPARE(config.GetCamera(), QStringLiteral("Cam A"));
        QCOMPARE(config.GetMic(), QStringLiteral("Mic B"));
        QCOMPARE(config.GetSpeaker(), QStringLiteral("Spk C"));
        QCOMPARE(config.GetLocalRecordDir(), home.path() + QStringLiteral("/rec"));
        QCOMPARE(config.GetLocalRecordFormat(), 1);
        QCOMPARE(config.GetLocalRecordResolution(), 1);
        QVERIFY(config.IsFaceBeautyEnabled());
        QCOMPARE(config.GetHighestSuperSwine(), 77);
        QCOMPARE(config.GetUploadOpenDir(), QStringLiteral("/tmp/up"));
        QCOMPARE(config.GetAvatar(), QStringLiteral("12345"));
        QCOMPARE(config.GetNickName(), QStringLiteral("小明"));
        QCOMPARE(config.GetPublicKeySysVersion(), QStringLiteral("DebianGNU/Linux12(bookworm)"));
        // An empty folder is not kept as a value: it brings back the default below the movies
        // folder.
        config.SetLocalRecordDir(QString());
        QVERIFY(config.GetLocalRecordDir().startsWith(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation)));
    }

    // Without a sync these must already be on disk: the program may quit right after.
    void switchesAreWrittenAtOnce()
    {
        TempHome home;
        GlobalConfig writer(iniPath(home));
        writer.SetFaceMirrorEnabled(true);
        writer.SetAutoOpenGLEnabled(true);
        writer.SetHighDpiScalingEnabled(true);
        writer.SetLoginInfo(QStringLiteral("13800000000"), "pw", 1);
        writer.SetToken(QStringLiteral("tok"));
        // The writer is still alive here, so nothing depends on its destructor having stored the
        // values.
        GlobalConfig reader(iniPath(home));
        QVERIFY(reader.IsFaceMirrorEnabled());
        QVERIFY(reader.IsAutoOpenGLEnabled());
        QVERIFY(reader.IsHighDpiScalingEnabled());
        QString token;
        reader.GetToken(token);
        QCOMPARE(token, QStringLiteral("tok"));
        // The raw bytes show what is on disk without going through a GlobalConfig. The lambda
        // closes the file and lets the result be const.
        const QByteArray ini = [&] {
            QFile f(iniPath(home));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        // The section and its key bear the same name, and the key has to come directly after the
        // header.
        QVERIFY(ini.contains("[AUTO_OPENGL_V4]\nAUTO_OPENGL_V4=true"));
        QVERIFY(ini.contains("account=13800000000"));
    }

    void secretsNeverInTheFile()
    {
        TempHome home;
        // The last character takes two bytes in UTF-8, so the round trip below also shows that the
        // password is handled as bytes and not cut or converted.
        const QString password = QStringLiteral("Pa55-word-\u00e9");
        const QString token = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.c2Vzc2lvbi10b2tlbg.tok");
        {
            GlobalConfig config(iniPath(home));
            config.SetLoginInfo(QStringLiteral("13800000000"), password.toUtf8(), 1);
            config.SetToken(token);
        }
        QFile f(iniPath(home));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Searching for the whole secrets is not enough. A settings writer may escape the
        // non-ASCII character and leave the rest readable, so the ASCII part is searched for
        // alone, as is a middle piece of the token. The Base64 form would show a token that was
        // merely encoded.
        for (const QByteArray &secret : {password.toUtf8(), token.toUtf8(), QByteArray("Pa55-word"),
                                         QByteArray("c2Vzc2lvbi10b2tlbg"), token.toUtf8().toBase64()})
            QVERIFY2(!bytes.contains(secret), secret.constData());

        // A new object must get the secrets back from the file, so they are really stored and not
        // just dropped.
        GlobalConfig restarted(iniPath(home));
        QString account;
        QByteArray pwd;
        int flag = 0;
        restarted.GetLoginInfo(account, pwd, flag);
        QCOMPARE(account, QStringLiteral("13800000000"));
        QCOMPARE(QString::fromUtf8(pwd), password);
        QCOMPARE(flag, 1);
        QString readToken;
        restarted.GetToken(readToken);
        QCOMPARE(readToken, token);

        // Saving an empty token or password clears the stored one, and the same object sees that
        // at once.
        restarted.SetToken(QString());
        restarted.GetToken(readToken);
        QCOMPARE(readToken, QString());
        restarted.SetLoginInfo(QStringLiteral("13800000000"), QByteArray(), 0);
        restarted.GetLoginInfo(account, pwd, flag);
        QVERIFY(pwd.isEmpty());
        QCOMPARE(flag, 0);
    }

    // Without a usable key nothing is stored, and never in the clear.
    void noProtectionNoSecret()
    {
        TempHome home;
        // Asked for after TempHome has been set up, so that the path belongs to this test's home.
        // The folder is made by hand because no GlobalConfig has run yet.
        const QString keyPath = DataProtection::keyFilePath();
        QVERIFY(QDir().mkpath(QFileInfo(keyPath).absolutePath()));
        QFile key(keyPath);
        QVERIFY(key.open(QIODevice::WriteOnly));
        key.write(QByteArray(32, 'k'));
        key.close();
        // Mode 0640: the group may read the key too. Such a key must be refused, so the saves
        // below find no protection.
        QVERIFY(key.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        // Listening starts before the object is built, so messages from its constructor are caught
        // as well.
        LogCapture capture;
        GlobalConfig config(iniPath(home));
        config.SetLoginInfo(QStringLiteral("acc"), "plain-password", 1);
        config.SetToken(QStringLiteral("plain-token"));
        QVERIFY(capture.contains(QStringLiteral("password not saved")));
        QVERIFY(capture.contains(QStringLiteral("token not saved")));
        QFile f(iniPath(home));
        // The file must exist, as the account is still saved; otherwise the two searches below
        // would prove nothing.
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(!bytes.contains("plain-password"));
        QVERIFY(!bytes.contains("plain-token"));
        QString account;
        QByteArray pwd;
        int flag = 1;
        config.GetLoginInfo(account, pwd, flag);
        QCOMPARE(account, QStringLiteral("acc"));
        QVERIFY(pwd.isEmpty());
        // The caller passed 1 when saving, but without a password the flag reads as 0, so no one
        // can take the login for a remembered one.
        QCOMPARE(flag, 0);
    }

    // A file copied from another user: its secrets read as none.
    void foreignSecretsReadAsNone()
    {
        // Declared outside the scope because the first home is gone by the time the bytes are
        // used. The settings text alone moves over; whatever else the first home held stays
        // behind.
        QByteArray ini;
        {
            TempHome first;
            {
                GlobalConfig config(iniPath(first));
                config.SetLoginInfo(QStringLiteral("acc"), "secret", 1);
                config.SetToken(QStringLiteral("token"));
            }
            QFile f(iniPath(first));
            QVERIFY(f.open(QIODevice::ReadOnly));
            ini = f.readAll();
        }
        TempHome second;
        {
            // The scope closes the file, so its content is flushed before GlobalConfig reads it.
            QFile f(iniPath(second));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ini);
        }
        GlobalConfig config(iniPath(second));
        QString account;
        QByteArray pwd = "x";
        int flag = 1;
        config.GetLoginInfo(account, pwd, flag);
        // The account is stored as plain text and survives the move; the password and token do
        // not, and the flag falls from the saved 1 to 0 with them.
        QCOMPARE(account, QStringLiteral("acc"));
        QVERIFY(pwd.isEmpty());
        QCOMPARE(flag, 0);
        QString token = QStringLiteral("x");
        config.GetToken(token);
        QCOMPARE(token, QString());
    }

    void writtenForTheUserOnly()
    {
        TempHome home;
        {
            GlobalConfig config(iniPath(home));
            config.SetCamera(QStringLiteral("Cam A")); // written later, by the settings object
        }
        // Qt keeps separate bits for the owner and the current user. The mask 0x0fff drops the
        // owner's digit, and 0x0600 is then read and write for the user with nothing for group and
        // others.
        QCOMPARE(QFile::permissions(iniPath(home)) & 0x0fff, QFileDevice::Permissions(0x0600));
        GlobalConfig again(iniPath(home));
        QCOMPARE(again.GetCamera(), QStringLiteral("Cam A"));
        // A file the program wrote itself must pass its own checks when it is opened again.
        QVERIFY(again.FileProblem().isEmpty());
    }

    // A settings file that cannot be used is reported and left as it is, never replaced.
    void unusableFileIsLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("folder") << "dir" << QByteArray();
        // The length is given because the content has a zero byte, at which the plain constructor
        // would stop: 16 bytes of text and 4 of binary make 20.
        QTest::newRow("binary") << "file" << QByteArray("[DEVICE]\nCAMERA=\0\x01\x02\xff", 20);
        QTest::newRow("broken section") << "file" << QByteArray("[user_info\naccount=138\n");
        // 0xc3 opens a two-byte sequence, but 0x28 cannot continue one.
        QTest::newRow("not UTF-8") << "file" << QByteArray("[DEVICE]\nCAMERA=\xc3\x28\n");
        // The 16 bytes in front push the file just past the limit: 16 + 1048576 = 1048592.
        QTest::newRow("larger than 1 MiB") << "file" << QByteArray("[DEVICE]\nCAMERA=") + QByteArray(1024 * 1024, 'a');
    }
    void unusableFileIsLeftAlone()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, content);
        TempHome home;
        if (kind == QLatin1String("dir")) {
            QVERIFY(QDir().mkpath(iniPath(home)));
        } else {
            QFile f(iniPath(home));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // Lets messages of low levels through, so the check does not depend on the level at which
        // the problem is logged.
        WYX::setLogMinLevel(WYX::LOG_LEVEL_DEBUG);
        LogCapture capture;
        {
            GlobalConfig config(iniPath(home));
            // Both the stored problem and the log line have to name the file, so the user can find
            // it.
            QVERIFY(config.FileProblem().contains(iniPath(home)));
            QVERIFY(capture.contains(iniPath(home)));
            QCOMPARE(config.GetCamera(), QString());
            // The setters are called on purpose, including those that normally write at once: they
            // may change what this run sees but not the file.
            config.SetCamera(QStringLiteral("Cam B"));
            config.SetLoginInfo(QStringLiteral("acc"), "secret", 3);
            config.SetToken(QStringLiteral("tok"));
            // The run goes on with what it set.
            QCOMPARE(config.GetCamera(), QStringLiteral("Cam B"));
        }
        // Looked at after the object is gone, since its end is the last chance for a delayed
        // write. A folder must also stay empty, with no leftover file in it.
        if (kind == QLatin1String("dir")) {
            QVERIFY(QFileInfo(iniPath(home)).isDir());
            QVERIFY(QDir(iniPath(home)).isEmpty());
        } else {
            QFile f(iniPath(home));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), content);
        }
    }

    void recordFolderFallback()
    {
        TempHome home;
        const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
        // A file where the folder should go: the folder cannot be made.
        QVERIFY(QDir().mkpath(movies));
        GlobalConfig config(iniPath(home));
        // The first call yields the default path and makes the folder, which must be removed again
        // before a file can take its name.
        const QString wanted = config.GetLocalRecordDir();
        QVERIFY(QDir(wanted).removeRecursively());
        // The path ends in a slash; chopped(1) removes it, so "Movies/App/" becomes the file name
        // "Movies/App".
        QFile blocker(wanted.chopped(1));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        LogCapture capture;
        QCOMPARE(config.GetLocalRecordDir(), movies);
        // Asked twice because the failure is not remembered: each call tries again and logs its
        // own line, hence the count of 2 below. The movies folder comes back without a closing
        // slash, unlike the default.
        QCOMPARE(config.GetLocalRecordDir(), movies);
        int lines = 0;
        for (const QString &line : capture.lines())
            lines += line.contains(QStringLiteral("loacal record mkdir error:")) ? 1 : 0;
        QCOMPARE(lines, 2);
    }
};

QTEST_MAIN(TestGlobalConfig)
#include "tst_globalconfig.moc"
