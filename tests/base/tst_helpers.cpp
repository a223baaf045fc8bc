/*
 * Checks the base helpers for files, fonts, JSON, platform texts and images, mostly against real
 * files in a temporary home. Qt Test runs the private slots one after another, and a slot ending
 * in _data feeds its rows to the slot of the same name. Tests that look at log output put a
 * LogCapture in place first and compare its lines afterwards. The minimum log level and the string
 * lookup are process-wide, so a test that changes one puts it back.
 */
#include "fileutility.h"
#include "fontloader.h"
#include "logcapture.h"
#include "osrelease.h"
#include "pjsonutils.h"
#include "pplatformutils.h"
#include "temphome.h"
#include "wyxlog.h"

#include <QImage>
#include <QJsonArray>
#include <QtTest>

using KX::FileUtility;

namespace {
// A failed QVERIFY leaves only this helper: the failure is recorded, but the calling test runs on.
// The file is closed as f goes out of scope, so others can read the bytes once the call returns.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}
QString lookupForTest(const QString &id) { return QStringLiteral("text of ") + id; }
} // namespace

class TestHelpers : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test function and each data row. With mask 0 a captured line is just its
    // [C:...] text, which lets jsonValues compare whole lines.
    void init() { WYX::setLogFieldMask(0); }

    void md5_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("digest");
        QTest::newRow("empty") << QByteArray() << "d41d8cd98f00b204e9800998ecf8427e";
        QTest::newRow("abc") << QByteArray("abc") << "900150983cd24fb0d6963f7d28e17f72";
        QTest::newRow("rfc 1321 long")
            << QByteArray("12345678901234567890123456789012345678901234567890123456789012345678901234567890")
            << "57edf4a22be3c955ac49da2e2107b67a";
        // 12289 bytes, one more than three pieces of 4096, so the last single byte must be hashed
        // too. The blank digest tells md5() to work out the expected value with Qt.
        QTest::newRow("pieces of 4096") << QByteArray(3 * 4096 + 1, 'q') << QString();
    }
    void md5()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, digest);
        TempHome home;
        const QString path = home.path() + QStringLiteral("/f.bin");
        writeFile(path, data);
        const QString expected = digest.isEmpty()
            ? QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex())
            : digest;
        QCOMPARE(FileUtility::GetMd5(data), expected);
        QCOMPARE(FileUtility::GetFileMd5(path), expected);
        QVERIFY(FileUtility::CheckFileMd5(path, expected));
        // The check is case-sensitive, so the upper-case digest must fail. The second half excuses
        // a digest without letters, which upper-casing would not change.
        QVERIFY(!FileUtility::CheckFileMd5(path, expected.toUpper()) || expected == expected.toUpper());
    }

    void md5Edges()
    {
        TempHome home;
        QCOMPARE(FileUtility::GetFileMd5(home.path() + QStringLiteral("/missing")), QString());
        // A missing file has a blank digest, yet a blank expected digest must not match it, or a
        // lost file would pass as intact.
        QVERIFY(!FileUtility::CheckFileMd5(home.path() + QStringLiteral("/missing"), QString()));
        // A folder, unlike a missing file, passes with whatever digest is given.
        QVERIFY(FileUtility::CheckFileMd5(home.path(), QStringLiteral("anything")));
    }

    void copyFileKeepsOrRestoresTarget()
    {
        TempHome home;
        const QString src = home.path() + QStringLiteral("/src.txt");
        const QString dst = home.path() + QStringLiteral("/dst.txt");
        writeFile(src, "new");
        writeFile(dst, "old");
        QVERIFY(!FileUtility::CopyFile(src, dst, false));
        QCOMPARE(FileUtility::ReadFile(dst), QByteArray("old"));
        QVERIFY(FileUtility::CopyFile(src, dst, true));
        QCOMPARE(FileUtility::ReadFile(dst), QByteArray("new"));
        // The pattern needs a dot after dst.txt, so it finds side files left by the copy but not
        // the target itself.
        QCOMPARE(QDir(home.path()).entryList({QStringLiteral("dst.txt.*")}), QStringList());

        // A folder as source exists but cannot be copied: the old target comes back.
        const QString folder = home.path() + QStringLiteral("/folder");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(!FileUtility::CopyFile(folder, dst, true));
        QCOMPARE(FileUtility::ReadFile(dst), QByteArray("new"));
        QCOMPARE(QDir(home.path()).entryList({QStringLiteral("dst.txt.*")}), QStringList());

        // Copying a file onto itself counts as success, while a missing source fails even when
        // overwriting is allowed.
        QVERIFY(FileUtility::CopyFile(dst, dst, true));
        QVERIFY(!FileUtility::CopyFile(home.path() + QStringLiteral("/none"), dst, true));
    }

    void copyAndRemoveTrees()
    {
        TempHome home;
        const QString src = home.path() + QStringLiteral("/src");
        QVERIFY(QDir().mkpath(src + QStringLiteral("/a/b")));
        writeFile(src + QStringLiteral("/top.txt"), "1");
        writeFile(src + QStringLiteral("/a/b/deep.txt"), "2");
        // The parent folder "no" is missing: the copy is refused and must not create it on the
        // way.
        QVERIFY(!FileUtility::CopyDir(src, home.path() + QStringLiteral("/no/parent"), true));
        QVERIFY(!QFileInfo::exists(home.path() + QStringLiteral("/no")));
        const QString dst = home.path() + QStringLiteral("/dst");
        QVERIFY(FileUtility::CopyDir(src, dst, false));
        QCOMPARE(FileUtility::ReadFile(dst + QStringLiteral("/a/b/deep.txt")), QByteArray("2"));
        QVERIFY(!FileUtility::CopyDir(src, dst, false)); // existing files without overwrite
        // Succeeds over the same files that made CopyDir fail just before, so this variant
        // overwrites.
        QVERIFY(FileUtility::CopyDirIfExists(src, dst));
        QVERIFY(!FileUtility::CopyDirIfExists(home.path() + QStringLiteral("/none"), dst));

        QVERIFY(!FileUtility::RemoveDir(QString()));
        // A folder that is already gone counts as removed, while a blank path is refused.
        QVERIFY(FileUtility::RemoveDir(home.path() + QStringLiteral("/none")));
        QVERIFY(FileUtility::RemoveDir(dst));
        QVERIFY(!QFileInfo::exists(dst));
        // A hidden file makes RemoveDir report failure, so a caller has to check the result.
        writeFile(src + QStringLiteral("/a/.hidden"), "h");
        QVERIFY(!FileUtility::RemoveDir(src));
        QVERIFY(FileUtility::MakePath(home.path() + QStringLiteral("/m/n/o")));
        QVERIFY(FileUtility::MakePath(home.path() + QStringLiteral("/m/n/o")));
    }

    // The order of the list decides, not the names: 2.css comes first. The missing file adds
    // nothing and stops nothing, and the CRLF of 1.css becomes a plain line feed.
    void readFilesJoinsInOrder()
    {
        TempHome home;
        writeFile(home.path() + QStringLiteral("/1.css"), "a{}\r\n");
        writeFile(home.path() + QStringLiteral("/2.css"), "b{}\n");
        QCOMPARE(FileUtility::ReadFiles({home.path() + QStringLiteral("/2.css"),
                                         home.path() + QStringLiteral("/missing.css"),
                                         home.path() + QStringLiteral("/1.css")}),
                 QByteArray("b{}\na{}\n"));
    }

    void fontLoading()
    {
        LogCapture capture;
        QVERIFY(!KX::FontLoader::LoadFontFromFile(QStringLiteral("/no/such/font.ttf")));
        QVERIFY(capture.contains(QStringLiteral("id=-1,font_path=/no/such/font.ttf")));
        const QString wqy = QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
        if (QFileInfo::exists(wqy))
            QVERIFY(KX::FontLoader::LoadFontFromFile(wqy));
    }

    void jsonValues()
    {
        LogCapture capture;
        const QJsonObject object{{QStringLiteral("a"), 1}, {QStringLiteral("b"), QStringLiteral("x")}};
        QCOMPARE(PJsonUtils::getJsonValue(object, QStringLiteral("a"), true).toInt(), 1);
        QVERIFY(capture.lines().isEmpty());
        // At debug level nothing is filtered out, so the silence below comes from the third
        // argument being false and not from the level.
        WYX::setLogMinLevel(WYX::LOG_LEVEL_DEBUG);
        const QJsonValue missing = PJsonUtils::getJsonValue(object, QStringLiteral("c"), false);
        QVERIFY(missing.isNull());
        // QJsonObject itself gives an undefined value for a missing key. This helper gives null,
        // so an isUndefined test would not notice the gap.
        QVERIFY(!missing.isUndefined());
        QVERIFY(capture.lines().isEmpty());
        PJsonUtils::getJsonValue(object, QStringLiteral("c"), true);
        // Put back before the compare, because a failing QCOMPARE returns at once and would leave
        // later tests at debug level.
        WYX::setLogMinLevel(WYX::LOG_LEVEL_INFO);
        QCOMPARE(capture.lines(), QStringList{QStringLiteral("[C:json has no key=c:obj.keys()=(a, b)]")});

        capture.clear();
        QVERIFY(PJsonUtils::parseFromByteArray("{\"k\":[1,2]}").object().value("k").isArray());
        QVERIFY(capture.lines().isEmpty());
        QVERIFY(PJsonUtils::parseFromByteArray("{broken").isNull());
        QCOMPARE(capture.lines().size(), 1);
        QVERIFY(capture.lines().first().contains(QStringLiteral("data parse json is error")));
        QVERIFY(capture.lines().first().contains(QStringLiteral("data={broken")));
    }

    void typeTexts()
    {
        QCOMPARE(PPlatformUtils::getOsTypeString(1), QStringLiteral("Windows"));
        QCOMPARE(PPlatformUtils::getOsTypeString(6), QStringLiteral("Android-pad"));
        QCOMPARE(PPlatformUtils::getOsTypeString(8), QString());
        QCOMPARE(PPlatformUtils::getClientTypeString(10), QStringLiteral("PC"));
        QCOMPARE(PPlatformUtils::getClientTypeString(11), QString());
        QCOMPARE(PPlatformUtils::getNetTypeString(7), QStringLiteral("5G"));
        QCOMPARE(PPlatformUtils::getNetTypeString(0), QString());
        QCOMPARE(PPlatformUtils::getNetTypeString(5), QString()); // no string table installed
        // From here types 1 and 6 get their text through the lookup by id, while 7 above needed
        // none. The pointer outlives the test, hence the reset at the end.
        PPlatformUtils::setStringLookup(&lookupForTest);
        QCOMPARE(PPlatformUtils::getNetTypeString(1), QStringLiteral("text of IDS_NO_NETWORK"));
        QCOMPARE(PPlatformUtils::getNetTypeString(6), QStringLiteral("text of IDS_WIRE_NETWORK"));
        PPlatformUtils::setStringLookup(nullptr);
    }

    // PRETTY_NAME wins over NAME and VERSION_ID. Without it those two are joined, Fedora and 39 to
    // Fedora39. Quotes and spaces are dropped.
    void systemText_data()
    {
        QTest::addColumn<QString>("osRelease");
        QTest::addColumn<QString>("text");
        QTest::newRow("pretty name") << "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n"
                                        "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                                     << "DebianGNU/Linux12(bookworm)";
        QTest::newRow("name and version") << "NAME=Fedora\nVERSION_ID=39\n" << "Fedora39";
        QTest::newRow("single quotes") << "PRETTY_NAME='Arch Linux'\n" << "ArchLinux";
        QTest::newRow("comments") << "# x\nPRETTY_NAME=\"A B\"\r\n" << "AB";
        QTest::newRow("nothing") << "" << "";
    }
    void systemText()
    {
        QFETCH(QString, osRelease);
        QFETCH(QString, text);
        QCOMPARE(PPlatformUtils::systemTypeFromOsRelease(osRelease), text);
    }

    void sysVersionTask()
    {
        QFutureWatcher<QString> watcher;
        // Connected before the query starts, so the finished signal cannot be missed. It arrives
        // through the event loop, which the QTRY macro keeps running.
        QSignalSpy finished(&watcher, &QFutureWatcher<QString>::finished);
        PPlatformUtils::startSystemTypeQuery(&watcher);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        const QString result = watcher.result();
        QCOMPARE(result, PPlatformUtils::systemTypeFromOsRelease(OsRelease::readText()));
        QVERIFY(!result.contains(QLatin1Char(' ')));
        PPlatformUtils::setSysVersion(result);
        // The version is handed out as the Base64 form of its UTF-8 bytes, and a blank one stays
        // blank.
        QCOMPARE(PPlatformUtils::getSysVersion(), QString::fromLatin1(result.toUtf8().toBase64()));
        PPlatformUtils::setSysVersion(QString());
        QCOMPARE(PPlatformUtils::getSysVersion(), QString());
    }

    void screens()
    {
        // The offscreen screen is smaller than the floor.
        QCOMPARE(PPlatformUtils::getMaxScreenSize(false), QSize(1280, 720));
        QCOMPARE(PPlatformUtils::getMaxScreenArea(true), 1280 * 720);
    }

    void imagesScaleToTheLimit()
    {
        TempHome home;
        QImage big(400, 300, QImage::Format_RGB32);
        big.fill(Qt::red);
        // PNG data under a .jpg name: the loader has to go by the content, not the suffix.
        const QString misnamed = home.path() + QStringLiteral("/picture.jpg");
        QVERIFY(big.save(misnamed, "PNG"));
        // 400x300 is halved to fit 200x150, but a limit of 800x600 does not enlarge it.
        QCOMPARE(PPlatformUtils::loadImage(misnamed, false, QSize(200, 150)).size(), QSize(200, 150));
        QCOMPARE(PPlatformUtils::loadImage(misnamed, false, QSize(800, 600)).size(), QSize(400, 300));
        QCOMPARE(PPlatformUtils::loadImage(misnamed, true, QSize()).size(), QSize(400, 300));
        const QString junk = home.path() + QStringLiteral("/junk.png");
        writeFile(junk, QByteArray(300, '\x07'));
        QVERIFY(PPlatformUtils::loadImage(junk, true, QSize()).isNull());
        QVERIFY(PPlatformUtils::loadImage(home.path() + QStringLiteral("/none.png"), true, QSize()).isNull());
    }
};

// Fonts, screens and images need a GUI application object, which the guiless main would not
// create.
QTEST_MAIN(TestHelpers)
#include "tst_helpers.moc"
