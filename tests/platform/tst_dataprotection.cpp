/*
 * Runs DataProtection against real key files on disk, each case in a TempHome of its own. A round
 * trip must give back the plain bytes with ok set; a damaged blob, or one opened under another
 * home, must give an empty result with ok false. The remaining cases look at the key file itself:
 * its size, its permission bits, and the refusal to work with one that others may read.
 */
#include "dataprotection.h"
#include "temphome.h"

#include <QtTest>

#include <sys/stat.h>

class TestDataProtection : public QObject
{
    Q_OBJECT
private slots:
    // With test mode on, QStandardPaths would answer with its own test directories and pass over
    // the borrowed home.
    void initTestCase() { QStandardPaths::setTestModeEnabled(false); }

    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::newRow("ascii") << QByteArray("s3cret-token-ABCDEF");
        QTest::newRow("utf8") << QStringLiteral("密码 ü").toUtf8();
        // The explicit length keeps the zero bytes; without it the array would end before the
        // first one and be empty.
        QTest::newRow("binary") << QByteArray("\x00\x01\xff\x00", 4);
        QTest::newRow("long") << QByteArray(10000, 'x');
    }
    void roundTrip()
    {
        QFETCH(QByteArray, plain);
        TempHome home;
        const QByteArray blob = DataProtection::protect(plain);
        QVERIFY(!blob.isEmpty());
        QVERIFY(!blob.contains(plain));
        QVERIFY(blob.startsWith("KXP1"));
        // A fresh nonce each time.
        QVERIFY(DataProtection::protect(plain) != blob);
        bool ok = false;
        QCOMPARE(DataProtection::unprotect(blob, &ok), plain);
        QVERIFY(ok);
    }

    void keyFileIsPrivate()
    {
        TempHome home;
        QVERIFY(!DataProtection::protect("x").isEmpty());
        const QString path = DataProtection::keyFilePath();
        QVERIFY(path.startsWith(home.configHome()));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
        QCOMPARE(st.st_size, off_t(32));
        QCOMPARE(::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0700);
    }

    void refusesWhatItCannotTrust_data()
    {
        QTest::addColumn<int>("damage");
        QTest::newRow("flipped cipher byte") << 0;
        QTest::newRow("flipped tag byte") << 1;
        QTest::newRow("truncated") << 2;
        QTest::newRow("not protected") << 3;
        QTest::newRow("other user's key") << 4;
    }
    void refusesWhatItCannotTrust()
    {
        QFETCH(int, damage);
        QByteArray blob;
        {
            TempHome home;
            blob = DataProtection::protect("password123");
            QVERIFY(!blob.isEmpty());
            // One flipped bit leaves the length and the KXP1 start as they were, so these two
            // cases need a check over the content.
            if (damage == 0)
                blob[20] = char(blob[20] ^ 1);
            else if (damage == 1)
                blob[blob.size() - 1] = char(blob[blob.size() - 1] ^ 1);
            else if (damage == 2)
                blob.chop(20);
            else if (damage == 3)
                blob = "password123";
            // The first four cases are opened while the right key is still there, so the refusal
            // comes from the damage alone.
            if (damage != 4) {
                // Starts as true, so that a call which never writes ok is caught too.
                bool ok = true;
                QVERIFY(DataProtection::unprotect(blob, &ok).isEmpty());
                QVERIFY(!ok);
                return;
            }
        }
        TempHome other;
        bool ok = true;
        QVERIFY(DataProtection::unprotect(blob, &ok).isEmpty());
        QVERIFY(!ok);
    }

    void looseKeyFileIsRefused()
    {
        TempHome home;
        const QString path = DataProtection::keyFilePath();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile key(path);
        QVERIFY(key.open(QIODevice::WriteOnly));
        // The planted key has the 32 bytes keyFileIsPrivate expects, so its length is no ground
        // for refusal.
        key.write(QByteArray(32, 'k'));
        key.close();
        QVERIFY(key.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        QVERIFY(DataProtection::protect("secret").isEmpty());
        QVERIFY(DataProtection::protect(QByteArray()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDataProtection)
#include "tst_dataprotection.moc"
