/*
 * Unpacks generated archives with KX::UncompressZipTask and compares the whole destination tree
 * and file contents with what each data row expects. ZipFixture builds the archives: write() for
 * ordinary, damaged or falsely sized entries, rawArchive() for zip64 fields set by hand. unpack()
 * runs the task on the thread pool and waits for its signals, while the other tests call run() or
 * unpack() directly on the test thread. Failing rows matter as much as passing ones, since they
 * fix what may stay on disk: entries completed before the bad one may remain, the bad one may not.
 */
#include "uncompressziptask.h"
#include "zipfixture.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

using ZipFixture::Entry;
using Entries = QList<Entry>;
// Lets QTest::addColumn and QFETCH carry the list inside a QVariant.
Q_DECLARE_METATYPE(Entries)
using ZipFixture::RawEntry;
using RawEntries = QList<RawEntry>;
Q_DECLARE_METATYPE(RawEntries)

namespace {
// Makes an undamaged entry and leaves declaredSize at its default, so its size is recorded
// truthfully.
Entry file(const QByteArray &name, const QByteArray &data, unsigned long attr = 0) { return Entry{name, data, attr, false}; }

// Every path below root, relative to it, with "/" after folders.
QStringList tree(const QString &root)
{
    QStringList paths;
    // Hidden and system entries are included, so a stray dot file also breaks a comparison.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        paths << QDir(root).relativeFilePath(it.filePath()) + (it.fileInfo().isDir() ? QStringLiteral("/") : QString());
    }
    // The iterator gives no fixed order. Sorting does, so expected lists must be written sorted
    // too, with a folder ahead of its contents: "dir/" before "dir/later.txt".
    paths.sort();
    return paths;
}
} // namespace

// Signals are checked along with the disk state, because a task that reports failure but leaves a
// partial file would still be wrong for its users.
class TestUncompressZip : public QObject
{
    Q_OBJECT
private slots:
    void unpack_data();
    void unpack();
    void zip64Sizes_data();
    void zip64Sizes();
    void missingArchiveFails();
    void packageOfZipRecursive();
    void entryNames_data();
    void entryNames();
};

void TestUncompressZip::unpack_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QString>("preset"); // a file already in the destination: "name=content"
    QTest::addColumn<bool>("ok");
    // What the destination holds afterwards, and its files' contents.
    QTest::addColumn<QStringList>("expectedTree");
    QTest::addColumn<QStringList>("contents");

    // An archive with no entries counts as a success, not as a damaged file.
    QTest::newRow("empty archive") << Entries{} << QString() << true << QStringList{} << QStringList{};
    QTest::newRow("backslash names")
        << Entries{file("a\\b\\c.txt", "abc"), file("a\\d.txt", "d")} << QString() << true
        << QStringList{"a/", "a/b/", "a/b/c.txt", "a/d.txt"} << QStringList{"a/b/c.txt=abc", "a/d.txt=d"};
    // "deep/" and "deep/x/" have no entries of their own, so they must be created on the way to
    // y.txt, while "empty/" exists only through its attribute.
    QTest::newRow("folder attribute 16, also with no file in it; missing folder entries made")
        << Entries{file("empty/", "", ZipFixture::kFolderAttr), file("deep/x/y.txt", "y")} << QString() << true
        << QStringList{"deep/", "deep/x/", "deep/x/y.txt", "empty/"} << QStringList{"deep/x/y.txt=y"};
    // As "zip -r" writes them: the Unix mode in the high word, the name ending in "/".
    QTest::newRow("folder entries of Unix tools make folders")
        << Entries{file("first.txt", "1"), file("dir/", "", ZipFixture::kUnixFolderAttr),
                   file("dir/sub/", "", ZipFixture::kUnixFolderAttr), file("dir/later.txt", "2"),
                   file("plain/", "", 0)}
        << QString() << true << QStringList{"dir/", "dir/later.txt", "dir/sub/", "first.txt", "plain/"}
        << QStringList{"first.txt=1", "dir/later.txt=2"};
    // Declared sizes are checked before anything is written: a bomb leaves nothing behind.
    QTest::newRow("declared total over the cap writes nothing")
        << Entries{file("ok.txt", "ok"), Entry{"bomb.bin", QByteArray(4096, '\0'), 0, false, quint64(10) << 30}}
        << QString() << false << QStringList{} << QStringList{};
    // Two claims of 3 GiB make 6 GiB, although each entry really holds 100 bytes. Even a.bin is
    // not written, so the sum is taken before unpacking begins.
    QTest::newRow("entries together over the cap")
        << Entries{Entry{"a.bin", QByteArray(100, 'a'), 0, false, quint64(3) << 30},
                   Entry{"b.bin", QByteArray(100, 'b'), 0, false, quint64(3) << 30}}
        << QString() << false << QStringList{} << QStringList{};
    // Data that ends before the size its entry declares is a damaged entry.
    QTest::newRow("entry shorter than declared")
        << Entries{file("one.txt", "1"), Entry{"short.bin", QByteArray(1000, 's'), 0, false, 5000}, file("three.txt", "3")}
        << QString() << false << QStringList{"one.txt"} << QStringList{"one.txt=1"};
    // The reader stops at the declared size; what it gave is not the entry, so it goes.
    QTest::newRow("data inflating past its declared size leaves nothing")
        << Entries{Entry{"lie.bin", QByteArray(100000, 'z'), 0, false, 1000}} << QString() << false << QStringList{}
        << QStringList{};
    // The data no longer matches the stored checksum. one.txt was complete and stays, two.txt is
    // removed, and three.txt is never reached.
    QTest::newRow("damaged middle entry stops the run")
        << Entries{file("one.txt", "first entry"), Entry{"two.txt", "DAMAGED-ENTRY-DATA-0123456789", 0, true},
                   file("three.txt", "never written")}
        << QString() << false << QStringList{"one.txt"} << QStringList{"one.txt=first entry"};
    // Names are checked as each entry comes up, not in advance, so ok.txt is already written when
    // "../x" stops the run.
    QTest::newRow("parent-folder part")
        << Entries{file("ok.txt", "ok"), file("../x", "escaped")} << QString() << false << QStringList{"ok.txt"}
        << QStringList{"ok.txt=ok"};
    // The expected tree is empty, without even the folder "a", so the name is refused before any
    // folder is made for it.
    QTest::newRow("parent-folder part in the middle, backslashes")
        << Entries{file("a\\..\\..\\x", "escaped")} << QString() << false << QStringList{} << QStringList{};
    // unpack() replaces @ROOT@ with the temporary folder. The name then points to a place that can
    // really be written, and an escape would show up in the check of the whole root.
    QTest::newRow("absolute name") << Entries{file("@ROOT@/abs/x", "escaped")} << QString() << false
                                   << QStringList{} << QStringList{};
    // On Unix "C:/x" would be an ordinary relative name, yet it is refused there as well.
    QTest::newRow("drive letter") << Entries{file("C:\\x", "escaped")} << QString() << false << QStringList{}
                                  << QStringList{};
    // The link's target is the temporary root. If the link were created, "link/x" would land
    // outside the destination, so the run has to stop at the link entry itself.
    QTest::newRow("link entry") << Entries{file("link", "@ROOT@", ZipFixture::kLinkAttr), file("link/x", "escaped")}
                                << QString() << false << QStringList{} << QStringList{};
    QTest::newRow("UTF-8 names") << Entries{file("课件/第一课.txt", "分数")} << QString() << true
                                 << QStringList{"课件/", "课件/第一课.txt"} << QStringList{"课件/第一课.txt=分数"};
    // Ten bytes are overwritten by two. Without truncation the file would read "ab23456789".
    QTest::newRow("existing longer target keeps no tail")
        << Entries{file("a.txt", "ab")} << QStringLiteral("a.txt=0123456789") << true << QStringList{"a.txt"}
        << QStringList{"a.txt=ab"};
}

void TestUncompressZip::unpack()
{
    QFETCH(Entries, entries);
    QFETCH(QString, preset);
    QFETCH(bool, ok);
    QFETCH(QStringList, expectedTree);
    QFETCH(QStringList, contents);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    // The temporary folder exists only at run time, so the marker in the data rows is filled in
    // here, in names and in link targets.
    for (Entry &e : entries) {
        e.name.replace("@ROOT@", QFile::encodeName(root.path()));
        e.data.replace("@ROOT@", QFile::encodeName(root.path()));
    }
    // Non-ASCII folders on the way to the archive work too.
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("课程包")));
    const QString zipPath = root.filePath(QStringLiteral("课程包/pack.zip"));
    QVERIFY(ZipFixture::write(zipPath, entries));
    // The destination lies one level down, so an entry climbing out with "../" would land in
    // dest/, still inside the root that is checked at the end.
    const QString dest = root.filePath(QStringLiteral("dest/inner"));
    QVERIFY(QDir().mkpath(dest));
    if (!preset.isEmpty()) {
        QFile f(dest + QLatin1Char('/') + preset.section(QLatin1Char('='), 0, 0));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(preset.section(QLatin1Char('='), 1).toUtf8());
    }

    int finished = 0;
    int failed = 0;
    auto *task = new KX::UncompressZipTask(zipPath, dest);
    // The pool deletes the task after run(), so the pointer must not be used once the task has
    // been started.
    QVERIFY(task->autoDelete());
    // With this object as context, signals emitted on the pool thread are queued to the test
    // thread. The counters are then changed by one thread only and need no lock.
    connect(task, &KX::UncompressZipTask::taskFinished, this, [&] { ++finished; });
    connect(task, &KX::UncompressZipTask::taskFailed, this, [&] { ++failed; });
    if (!ok)
        QTest::ignoreMessage(QtCriticalMsg, "Uncompress Course Cache Failed");
    QThreadPool::globalInstance()->start(task);
    // Waiting for the sum ends the wait on either outcome, so a wrong result fails at once on the
    // next line instead of by timeout.
    QTRY_COMPARE(finished + failed, 1);
    QCOMPARE(finished, ok ? 1 : 0);

    QCOMPARE(tree(dest), expectedTree);
    // The text is split at the first "=" only, so content may itself contain that character.
    for (const QString &c : contents) {
        QFile f(dest + QLatin1Char('/') + c.section(QLatin1Char('='), 0, 0));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        QCOMPARE(QString::fromUtf8(f.readAll()), c.section(QLatin1Char('='), 1));
    }
    // Nothing lands beside the destination or anywhere else under the root.
    QCOMPARE(tree(root.path()).filter(QRegularExpression(QStringLiteral("^(?!dest/inner/)"))),
             (QStringList{"dest/", "课程包/", "课程包/pack.zip"}));
}

// A package as "zip -r" makes it: a folder entry before the files of each folder.
void TestUncompressZip::packageOfZipRecursive()
{
    QTemporaryDir root;
    const QString source = root.filePath(QStringLiteral("course"));
    QVERIFY(QDir().mkpath(source + QStringLiteral("/slides/images")));
    // A folder without files reaches the archive only as an entry of its own, so it shows whether
    // such entries are honoured.
    QVERIFY(QDir().mkpath(source + QStringLiteral("/empty")));
    const QStringList files{"index.html=<html></html>", "slides/1.html=one", "slides/images/a.png=png"};
    for (const QString &f : files) {
        QFile out(source + QLatin1Char('/') + f.section(QLatin1Char('='), 0, 0));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(f.section(QLatin1Char('='), 1).toUtf8());
    }
    const QString zipPath = root.filePath(QStringLiteral("pack.zip"));
    QProcess zip;
    // Run from inside the source folder with ".", so the entry names are relative to it and the
    // two trees can be compared directly.
    zip.setWorkingDirectory(source);
    zip.start(QStringLiteral("zip"), {QStringLiteral("-r"), QStringLiteral("-q"), zipPath, QStringLiteral(".")});
    // A missing zip tool fails the test instead of skipping it, since waitForFinished() returns
    // false for a process that never started.
    QVERIFY2(zip.waitForFinished(30000) && zip.exitCode() == 0, "zip (scripts/deps.sh) is missing or failed");
    const QString dest = root.filePath(QStringLiteral("dest"));
    QVERIFY(QDir().mkpath(dest));
    KX::UncompressZipTask task(zipPath, dest);
    // The task lives on the stack, so nothing may delete it. unpack() is called directly and
    // returns its result without a pool or signals.
    task.setAutoDelete(false);
    QVERIFY(task.unpack());
    QCOMPARE(tree(dest), tree(source));
    for (const QString &f : files) {
        QFile in(dest + QLatin1Char('/') + f.section(QLatin1Char('='), 0, 0));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(in.readAll()), f.section(QLatin1Char('='), 1));
    }
}

// Sizes of 4 GiB and more live in the zip64 field; the 32-bit fields then hold all ones, which
// is no size, and the zip reader hands it on as if it were one.
void TestUncompressZip::zip64Sizes_data()
{
    // In a RawEntry a claimed size of 0 means ordinary 32-bit sizes. Another value puts all ones
    // there and the claim in the zip64 field, unless the last flag leaves that field out.
    QTest::addColumn<RawEntries>("entries");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("contents"); // every file the destination holds afterwards

    const quint64 tenGiB = quint64(10) << 30;
    QTest::newRow("10 GiB claimed: refused before the first entry is written")
        << RawEntries{RawEntry{"first.txt", "1", false, 0, false},
                      RawEntry{"zeros.bin", QByteArray(65536, '\0'), true, tenGiB, false}}
        << false << QStringList{};
    // The entry really holds four bytes, but nothing in the archive says so, and an unknown size
    // is refused rather than read as 4 GiB.
    QTest::newRow("placeholder with no zip64 field: size unknown")
        << RawEntries{RawEntry{"x.bin", "abcd", false, 4, true}} << false << QStringList{};
    // The claim of 5 equals the length of "hello", so the placeholder alone is no reason to refuse
    // an entry.
    QTest::newRow("stored, honest zip64 size") << RawEntries{RawEntry{"a.txt", "hello", false, 5, false}} << true
                                               << QStringList{"a.txt=hello"};
    // Both kinds of size in one archive. The contents list b.txt first because tree() sorts the
    // names.
    QTest::newRow("deflated, honest zip64 size, beside a plain entry")
        << RawEntries{RawEntry{"plain.txt", "plain", true, 0, false},
                      RawEntry{"b.txt", QByteArray(3000, 'b'), true, 3000, false}}
        << true << QStringList{"b.txt=" + QString(3000, QLatin1Char('b')), "plain.txt=plain"};
    // Packed data over several reads of the archive: text that deflate barely shrinks.
    QByteArray text(60000, Qt::Uninitialized);
    // A fixed seed gives the same text on every run, and the quint32 arithmetic simply wraps.
    quint32 seed = 7;
    for (char &c : text) {
        seed = seed * 1103515245u + 12345u;
        // Uses the upper bits because the low bits of such a generator repeat quickly. The first
        // step turns 7 into 3429651764; shifted right by 16 that is 52332, and modulo 26 it is 20,
        // the letter "u".
        c = char('a' + (seed >> 16) % 26);
    }
    QTest::newRow("deflated zip64 entry of many pieces")
        << RawEntries{RawEntry{"text.txt", text, true, quint64(text.size()), false}} << true
        << QStringList{"text.txt=" + QString::fromLatin1(text)};
    // The reader, seeing the placeholder, would go on inflating to the end of the stream.
    QTest::newRow("deflate stream longer than its zip64 size: stops there, leaves nothing")
        << RawEntries{RawEntry{"lie.bin", QByteArray(100000, 'z'), true, 1000, false}} << false << QStringList{};
}

void TestUncompressZip::zip64Sizes()
{
    QFETCH(RawEntries, entries);
    QFETCH(bool, ok);
    QFETCH(QStringList, contents);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString zipPath = root.filePath(QStringLiteral("pack.zip"));
    QFile zip(zipPath);
    QVERIFY(zip.open(QIODevice::WriteOnly));
    QVERIFY(zip.write(ZipFixture::rawArchive(entries)) > 0);
    // Closed first, so that buffered bytes are on disk before the task opens the archive.
    zip.close();
    const QString dest = root.filePath(QStringLiteral("dest"));
    QVERIFY(QDir().mkpath(dest));

    KX::UncompressZipTask task(zipPath, dest);
    task.setAutoDelete(false);
    QSignalSpy finished(&task, &KX::UncompressZipTask::taskFinished);
    if (!ok)
        QTest::ignoreMessage(QtCriticalMsg, "Uncompress Course Cache Failed");
    // run() executes on this thread and the spy records directly, so the signal count is final
    // when it returns and no waiting is needed.
    task.run();
    QCOMPARE(finished.count(), ok ? 1 : 0);

    QStringList found;
    // Each path is opened as a file, so rows here may only use names without folders; a folder in
    // the tree would fail the open.
    for (const QString &path : tree(dest)) {
        QFile f(dest + QLatin1Char('/') + path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        found << path + QLatin1Char('=') + QString::fromUtf8(f.readAll());
    }
    QCOMPARE(found, contents);
}

void TestUncompressZip::missingArchiveFails()
{
    QTemporaryDir root;
    // The destination exists, so the missing archive is the only cause for failure.
    KX::UncompressZipTask task(root.filePath(QStringLiteral("none.zip")), root.path());
    task.setAutoDelete(false);
    QSignalSpy failed(&task, &KX::UncompressZipTask::taskFailed);
    QTest::ignoreMessage(QtCriticalMsg, "Uncompress Course Cache Failed");
    task.run();
    QCOMPARE(failed.count(), 1);

    // Bytes that are no archive fail the same way.
    QFile junk(root.filePath(QStringLiteral("junk.zip")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("PK\x03\x04 not really a zip");
    junk.close();
    // Checks the return value of unpack() this time, not the signal that run() sends.
    KX::UncompressZipTask junkTask(junk.fileName(), root.path());
    QVERIFY(!junkTask.unpack());
}

void TestUncompressZip::entryNames_data()
{
    QTest::addColumn<QByteArray>("raw");
    // An empty expected string means the name is refused; otherwise the name comes back with its
    // parts unchanged.
    QTest::addColumn<QString>("safe");
    QTest::newRow("plain") << QByteArray("a/b.txt") << QStringLiteral("a/b.txt");
    // Only a part that is exactly ".." counts as the parent folder, not dots at the start or in
    // the middle of a longer name.
    QTest::newRow("dots inside a name") << QByteArray("a..b/..c") << QStringLiteral("a..b/..c");
    QTest::newRow("single dot part") << QByteArray("./a") << QStringLiteral("./a");
    // "a/.." would still resolve to the destination itself, yet a parent part is refused wherever
    // it stands.
    QTest::newRow("trailing parent") << QByteArray("a/..") << QString();
    // The backslash counts as a separator, so this is an absolute name just like "/x".
    QTest::newRow("backslash root") << QByteArray("\\x") << QString();
    // No slash follows the colon, so the drive letter alone is enough for refusal.
    QTest::newRow("lower-case drive") << QByteArray("d:x") << QString();
}

// The check works on the name alone and needs neither a task object nor any files.
void TestUncompressZip::entryNames()
{
    QFETCH(QByteArray, raw);
    QFETCH(QString, safe);
    QCOMPARE(KX::UncompressZipTask::safeEntryName(raw), safe);
}

QTEST_GUILESS_MAIN(TestUncompressZip)
#include "tst_uncompresszip.moc"
