/*
 * Tests chunked, resumable downloads on three levels: the set of missing chunk indexes, the
 * progress record beside the target file, and whole downloads over HTTPS from a service the test
 * runs itself. The lower levels call PRangeData and PDownloadConfig directly; the top one starts a
 * PDownloadObject and checks the statuses it passes through, the requests the service recorded and
 * the files left on disk. The cases share one service and one temporary directory, and init()
 * resets both before each case or data row. A case sets its file, then the hook that alters
 * answers, and only then starts the download.
 */
#include "downloadfixture.h"
#include "logcapture.h"
#include "pdownloadconfig.h"
#include "pdownloadobject.h"
#include "prangedata.h"
#include "testservice.h"
#include "wyxlog.h"

#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace DownloadFixture;
using Reply = TestService::Reply;
using Request = TestService::Request;

// Needed before addColumn and QFETCH can carry these types in a QVariant, as the data tables for
// wrong chunks and bad HEAD answers do.
Q_DECLARE_METATYPE(TestService::FileHook)
Q_DECLARE_METATYPE(TestService::Reply)

class TestDownloadObject : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds the cases through the private slots: initTestCase runs once, init before each
    // case and each data row, and a slot ending in _data fills the table for the case of the same
    // name.
    void initTestCase();
    void init();

    void rangeText_data();
    void rangeText();
    void rangeHandsOutAndRemoves();
    void rangeSplit_data();
    void rangeSplit();

    void chunkLayout_data();
    void chunkLayout();
    void chunkWrittenOutOfOrderIsRecorded();
    void progressFileReadsBack_data();
    void progressFileReadsBack();
    void damagedProgressStartsAfresh_data();
    void damagedProgressStartsAfresh();

    void downloadsWhole_data();
    void downloadsWhole();
    void resumesAfterRestart_data();
    void resumesAfterRestart();
    void chunkCutMidwayIsWrittenAgain();
    void wrongChunkAnswerIsAnError_data();
    void wrongChunkAnswerIsAnError();
    void headWithoutUsableSizeEnds_data();
    void headWithoutUsableSizeEnds();
    void followsRedirectToTheFile();
    void existingTargetOfSameSizeFinishesAtOnce();
    void emptyServerFileGivesEmptyFile();
    void emptyUrlOrPathIsRefused_data();
    void emptyUrlOrPathIsRefused();
    void cancelStopsRequestsAndEndsOnce();

private:
    // Runs one object to its end; the statuses it passed through.
    QList<int> run(PDownloadObject &object, int timeoutMs = 10000);
    // Runs a download started after the case's own to its end: whatever the first one would
    // still send or report has come by then.
    bool laterDownloadEnds();
    // Takes a path with its leading slash and drops that slash before joining, so the base address
    // has to end with one: "/files/x" adds "files/x".
    QString url(const QByteArray &path) const { return m_service.httpsUrl() + QString::fromLatin1(path.mid(1)); }
    QList<QByteArray> ranges(const QByteArray &path) const;

    // Serves the whole run, since it is started once in initTestCase; what it holds for one case
    // is cleared in init.
    TestService m_service;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestDownloadObject::initTestCase()
{
    // A failed check here keeps Qt Test from running any case, which is wanted because the
    // downloads depend on both the service and its certificate.
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    WYX::setLogMinLevel(WYX::LOG_LEVEL_INFO);
}

void TestDownloadObject::init()
{
    // Several cases count requests from zero, for example the one that expects the HEAD and
    // nothing else, so the record of the previous row must go first.
    m_service.clear();
    // Replacing the pointer destroys the previous QTemporaryDir, which deletes its directory with
    // the targets and side files in it; no row can find a progress record left by another.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QList<int> TestDownloadObject::run(PDownloadObject &object, int timeoutMs)
{
    QList<int> states;
    // Connected before start(), because a status may be reported from within that call, as the
    // refusal of an empty url is.
    connect(&object, &PDownloadObject::sigStateUpdated, &object, [&states](int s) { states << s; });
    object.start();
    // Waiting keeps the event loop turning, which the network needs. A timeout only warns; the
    // caller then fails on the list, which lacks the final status.
    if (!QTest::qWaitFor([&object] { return object.isEnded(); }, timeoutMs))
        qWarning("the download did not end in %d ms", timeoutMs);
    return states;
}

bool TestDownloadObject::laterDownloadEnds()
{
    // This adds requests of its own to the service's record, so callers have to look at requests
    // by path or allow for "/files/later.bin".
    m_service.setFile("/files/later.bin", QByteArray("later"));
    PDownloadObject later(m_dir->filePath(QStringLiteral("later.bin")), url("/files/later.bin"));
    run(later);
    return later.status() == PDownloadObject::STATUS_FINISHED;
}

QList<QByteArray> TestDownloadObject::ranges(const QByteArray &path) const
{
    QList<QByteArray> found;
    for (const Request &r : m_service.requests(path))
        if (r.method == "GET")
            found << r.header("Range");
    // Chunks are requested in parallel and may arrive in any order, so the list is sorted, by
    // bytes and not by number; expected lists must follow the same order. The HEAD is left out,
    // while a resent chunk appears twice.
    std::sort(found.begin(), found.end());
    return found;
}

// ---- missing chunk ranges --------------------------------------------------------------

void TestDownloadObject::rangeText_data()
{
    // The text lists pairs of first and last chunk index, both inclusive: "0,3,5,9" means that 0
    // to 3 and 5 to 9 are missing. The column "kept" is what remains after parsing, even if the
    // text is invalid.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("kept");

    QTest::newRow("one range") << "0,9" << true << "0,9";
    QTest::newRow("two ranges") << "0,3,5,9" << true << "0,3,5,9";
    QTest::newRow("single index") << "4,4" << true << "4,4";
    QTest::newRow("empty text") << "" << false << "";
    QTest::newRow("end before begin") << "3,1" << false << "";
    // Index 5 would belong to both ranges. The pair 0,5 stays, the one that collides is dropped,
    // and the whole still counts as invalid.
    QTest::newRow("overlap keeps the good head") << "0,5,5,9" << false << "0,5";
    QTest::newRow("touching is overlap") << "0,5,4,9" << false << "0,5";
    // A number without a partner rejects the text as a whole: unlike with an overlap, not even the
    // leading 0,5 is kept.
    QTest::newRow("odd count") << "0,5,7" << false << "";
    QTest::newRow("not a number") << "0,x" << false << "";
    QTest::newRow("unordered") << "5,6,0,1" << false << "5,6";
}

void TestDownloadObject::rangeText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, kept);
    const PRangeData data(text);
    QCOMPARE(data.isValid(), valid);
    QCOMPARE(data.toString(), kept);
}

void TestDownloadObject::rangeHandsOutAndRemoves()
{
    PRangeData data(0, 9);
    QVERIFY(data.isValid());
    bool ok = false;
    // Handing out starts at the lowest index and does not remove it from the missing ranges; only
    // remove(), called once a chunk is written, does that.
    for (quint64 expected = 0; expected < 4; ++expected) {
        QCOMPARE(data.getFreeIndex(ok), expected);
        QVERIFY(ok);
    }
    // Chunk 3 arrives first while 0 to 2 are still out.
    data.remove(3);
    // 0 to 2 are handed out but not written, so they are still listed as missing; taking 3 out
    // splits 0,9 into 0,2 and 4,9.
    QCOMPARE(data.toString(), QStringLiteral("0,2,4,9"));
    QCOMPARE(data.getFreeIndex(ok), quint64(4));
    data.remove(0);
    data.remove(9);
    data.remove(42);  // beyond every range: nothing
    // Both removals hit the edge of a range and shorten it without a split: 0,2 becomes 1,2 and
    // 4,9 becomes 4,8.
    QCOMPARE(data.toString(), QStringLiteral("1,2,4,8"));
    // A chunk given back may be handed out again.
    data.release(1);
    QCOMPARE(data.getFreeIndex(ok), quint64(1));

    PRangeData one(5, 5);
    QCOMPARE(one.getFreeIndex(ok), quint64(5));
    // The only index is out but not yet removed: the set isn't empty, yet nothing is free. The 0
    // returned means nothing here, so callers must look at ok, as 0 is a valid index too.
    QCOMPARE(one.getFreeIndex(ok), quint64(0));
    QVERIFY(!ok);
    one.remove(5);
    QVERIFY(one.isEmpty());
    QCOMPARE(one.getFreeIndex(ok), quint64(0));
    QVERIFY(!ok);
    QVERIFY(!PRangeData(3, 1).isValid());
}

void TestDownloadObject::rangeSplit_data()
{
    QTest::addColumn<quint64>("begin");
    QTest::addColumn<quint64>("end");
    QTest::addColumn<quint64>("index");
    QTest::addColumn<QString>("pieces");

    // Removing the only index leaves no range at all, not an empty one; the joined text is then
    // empty.
    QTest::newRow("whole range") << quint64(5) << quint64(5) << quint64(5) << "";
    QTest::newRow("at begin") << quint64(2) << quint64(6) << quint64(2) << "3,6";
    QTest::newRow("at end") << quint64(2) << quint64(6) << quint64(6) << "2,5";
    // Taking 4 out of 2 to 6 leaves 2 to 3 and 5 to 6, the one case that yields two ranges.
    QTest::newRow("inside") << quint64(2) << quint64(6) << quint64(4) << "2,3,5,6";
}

void TestDownloadObject::rangeSplit()
{
    QFETCH(quint64, begin);
    QFETCH(quint64, end);
    QFETCH(quint64, index);
    QFETCH(QString, pieces);
    QStringList parts;
    for (const PRangeData::Range &r : PRangeData::split(PRangeData::Range(begin, end), index))
        parts << QString::number(r.first) << QString::number(r.second);
    QCOMPARE(parts.join(QLatin1Char(',')), pieces);
}

// ---- progress record ----------------------------------------------------------------

void TestDownloadObject::chunkLayout_data()
{
    QTest::addColumn<quint64>("fileSize");
    QTest::addColumn<int>("chunkSize");
    QTest::addColumn<quint64>("count");
    QTest::addColumn<quint64>("lastLength");

    // A file below 1 MiB is one chunk of its own size. Otherwise chunks are 1 MiB and the count is
    // rounded down, with the remainder added to the last chunk: 2.5 MiB gives two chunks, of 1 MiB
    // and 1.5 MiB.
    QTest::newRow("1000 bytes: one chunk") << quint64(1000) << 1000 << quint64(1) << quint64(1000);
    QTest::newRow("1 MiB") << quint64(MiB) << MiB << quint64(1) << quint64(MiB);
    QTest::newRow("2 MiB: two whole chunks") << quint64(2 * MiB) << MiB << quint64(2) << quint64(MiB);
    QTest::newRow("2.5 MiB: the last takes the rest") << quint64(5 * MiB / 2) << MiB << quint64(2)
                                                      << quint64(3 * MiB / 2);
    QTest::newRow("7 MiB + 5") << quint64(7 * MiB + 5) << MiB << quint64(7) << quint64(MiB + 5);
}

void TestDownloadObject::chunkLayout()
{
    QFETCH(quint64, fileSize);
    QFETCH(int, chunkSize);
    QFETCH(quint64, count);
    QFETCH(quint64, lastLength);

    const QString target = m_dir->filePath(QStringLiteral("f.bin"));
    PDownloadConfig config(target);
    QVERIFY(!config.isValid());  // nothing recorded yet
    config.prepare(target, fileSize, "stamp");
    QVERIFY(config.isValid());
    QCOMPARE(config.chunkSize(), chunkSize);
    QCOMPARE(config.chunkCount(), count);
    // Nothing is written yet, so every index from 0 to count - 1 is missing in one range.
    QCOMPARE(config.rangeData().toString(), QStringLiteral("0,%1").arg(count - 1));
    // prepare() gives the temporary file its full size at once, so that chunks can be written at
    // their offsets in any order.
    QCOMPARE(QFileInfo(config.tempFilePath()).size(), qint64(fileSize));
    QCOMPARE(config.chunkLength(count - 1), lastLength);
    if (count > 1)
        QCOMPARE(config.chunkLength(0), quint64(chunkSize));
    QCOMPARE(config.chunkLength(count), quint64(0));
    // Starts as true so that the index past the end has to clear it; the valid call afterwards has
    // to set it again.
    bool ok = true;
    config.chunkOffset(count, ok);
    QVERIFY(!ok);
    QCOMPARE(config.chunkOffset(count - 1, ok), (count - 1) * quint64(chunkSize));
    QVERIFY(ok);
    // The first chunk writes the progress file; nothing before it.
    QVERIFY(!QFileInfo::exists(config.cfgFilePath()));
}

void TestDownloadObject::chunkWrittenOutOfOrderIsRecorded()
{
    const QString target = m_dir->filePath(QStringLiteral("ten.bin"));
    const QByteArray bytes = content(10 * MiB);
    PDownloadConfig config(target);
    config.prepare(target, quint64(bytes.size()), "Tue, 01 Dec 2026 10:00:00 GMT");
    bool ok = false;
    for (int i = 0; i < 4; ++i)
        config.nextFreeIndex(ok);
    // Chunk 3 is written while 0 to 2 are still out, as happens when a later request is answered
    // first.
    QCOMPARE(config.write(3, bytes.mid(3 * MiB, MiB)), qint64(MiB));

    // Read with QSettings rather than the class itself, so the record has to be a proper INI file.
    // An unquoted comma would make QSettings return a list, and toString() of a list with several
    // items is empty; the ranges and the date therefore must be stored quoted.
    QSettings saved(config.cfgFilePath(), QSettings::IniFormat);
    QCOMPARE(saved.value("rangData").toString(), QStringLiteral("0,2,4,9"));
    QCOMPARE(saved.value("downloadSize").toULongLong(), qulonglong(MiB));
    QCOMPARE(saved.value("fileSize").toULongLong(), qulonglong(10 * MiB));
    QCOMPARE(saved.value("chunkSize").toInt(), MiB);
    QCOMPARE(saved.value("timestamp").toByteArray(), QByteArray("Tue, 01 Dec 2026 10:00:00 GMT"));

    QFile temp(config.tempFilePath());
    QVERIFY(temp.open(QIODevice::ReadOnly));
    QVERIFY(temp.seek(3 * MiB));
    QCOMPARE(temp.read(MiB), bytes.mid(3 * MiB, MiB));

    // The record read back resumes with the same missing chunks.
    PDownloadConfig reread(target);
    // Resuming depends on the same size and the same stamp being passed again; the changed stamp
    // in damagedProgressStartsAfresh discards the record.
    reread.prepare(target, quint64(bytes.size()), "Tue, 01 Dec 2026 10:00:00 GMT");
    QCOMPARE(reread.rangeData().toString(), QStringLiteral("0,2,4,9"));
    QCOMPARE(reread.downloadSize(), quint64(MiB));
}

void TestDownloadObject::progressFileReadsBack_data()
{
    QTest::addColumn<QByteArray>("stamp");
    QTest::newRow("date with comma and blanks") << QByteArray("Tue, 01 Dec 2026 10:00:00 GMT");
    QTest::newRow("none") << QByteArray();
    // These characters have a meaning of their own in an INI file and come back intact only if the
    // record escapes or quotes them.
    QTest::newRow("quote, backslash, semicolon, equals") << QByteArray("a\"b\\c;d=e#f");
    // In an INI file a hex escape runs on through the hex digits after it: \x1 followed by a plain
    // "a" would read back as one byte, 0x1a, so such a digit must be escaped too. C++ literals do
    // the same, hence the broken-up string.
    QTest::newRow("control and high bytes before hex digits") << QByteArray("\x01" "a\xe9" "Bf\x7f" "9\t0");
    QTest::newRow("leading and trailing blanks") << QByteArray("  x  ");
}

void TestDownloadObject::progressFileReadsBack()
{
    QFETCH(QByteArray, stamp);
    const QString target = m_dir->filePath(QStringLiteral("back.bin"));
    const QByteArray bytes = content(12 * MiB);
    PDownloadConfig config(target);
    config.prepare(target, quint64(bytes.size()), stamp);
    bool ok = false;
    // All twelve indexes are handed out first, as the writes below pick theirs out of order.
    for (int i = 0; i < 12; ++i)
        config.nextFreeIndex(ok);
    // The record grows, then shrinks: a shorter record leaves no tail of the longer one.
    for (const int index : {5, 8, 10, 0, 1, 2, 3, 4})
        QVERIFY(config.write(quint64(index), bytes.mid(index * MiB, MiB)) == MiB);

    QSettings saved(config.cfgFilePath(), QSettings::IniFormat);
    QCOMPARE(saved.status(), QSettings::NoError);
    // Exactly the five keys checked below; the remains of an earlier, longer record could show up
    // as an additional one.
    QCOMPARE(saved.allKeys().size(), 5);
    // Writing 5, 8 and 10 splits 0,11 into 0,4,6,7,9,9,11,11; writing 0 to 4 then uses up the
    // first range, and four chunks stay missing.
    QCOMPARE(saved.value("rangData").toString(), QStringLiteral("6,7,9,9,11,11"));
    QCOMPARE(saved.value("downloadSize").toULongLong(), qulonglong(8 * MiB));
    QCOMPARE(saved.value("fileSize").toULongLong(), qulonglong(12 * MiB));
    QCOMPARE(saved.value("chunkSize").toInt(), MiB);
    QCOMPARE(saved.value("timestamp").toByteArray(), stamp);

    PDownloadConfig reread(target);
    reread.prepare(target, quint64(bytes.size()), stamp);
    QCOMPARE(reread.rangeData().toString(), QStringLiteral("6,7,9,9,11,11"));
    QCOMPARE(reread.downloadSize(), quint64(8 * MiB));
}

void TestDownloadObject::damagedProgressStartsAfresh_data()
{
    QTest::addColumn<QString>("rangData");
    QTest::addColumn<int>("chunkSize");
    QTest::addColumn<qulonglong>("downloadSize");
    QTest::addColumn<QByteArray>("serverStamp");
    QTest::addColumn<bool>("resumes");

    const qulonglong some = MiB;
    // The base row: of the chunks 0 to 3, 1 to 3 are missing and 1 MiB is written, which agrees.
    // The rows after it each spoil one value, and that alone must discard the record.
    QTest::newRow("consistent: resumes") << "1,3" << MiB << some << QByteArray("A") << true;
    QTest::newRow("end before begin") << "3,1" << MiB << some << QByteArray("A") << false;
    QTest::newRow("overlap") << "0,2,2,3" << MiB << some << QByteArray("A") << false;
    QTest::newRow("odd count") << "0,2,3" << MiB << some << QByteArray("A") << false;
    QTest::newRow("chunk size 0") << "1,3" << 0 << some << QByteArray("A") << false;
    QTest::newRow("more written than the file") << "1,3" << MiB << qulonglong(5 * MiB) << QByteArray("A") << false;
    // A 4 MiB file ends at chunk 3, so a range up to 7 can't belong to it, though the text itself
    // parses.
    QTest::newRow("range beyond the last chunk") << "1,7" << MiB << some << QByteArray("A") << false;
    QTest::newRow("server file changed") << "1,3" << MiB << some << QByteArray("B") << false;
}

void TestDownloadObject::damagedProgressStartsAfresh()
{
    QFETCH(QString, rangData);
    QFETCH(int, chunkSize);
    QFETCH(qulonglong, downloadSize);
    QFETCH(QByteArray, serverStamp);
    QFETCH(bool, resumes);

    const QString target = m_dir->filePath(QStringLiteral("four.bin"));
    const quint64 size = 4 * MiB;
    {
        // The block matters: QSettings writes its values to disk at the latest when destroyed,
        // which must happen before prepare() reads them.
        QSettings cfg(target + ".cfg.ini", QSettings::IniFormat);
        cfg.setValue("chunkSize", chunkSize);
        cfg.setValue("fileSize", qulonglong(size));
        cfg.setValue("downloadSize", downloadSize);
        cfg.setValue("timestamp", QByteArray("A"));
        cfg.setValue("rangData", rangData);
    }
    // The temporary file holds the chunk written before; starting afresh zeroes it.
    QVERIFY(PDownloadConfig::createTempFile(target + ".temp", size));
    {
        QFile temp(target + ".temp");
        // ReadWrite keeps the file's size, where WriteOnly alone would truncate it. The 16 marker
        // bytes at the start show later whether the old content survived.
        QVERIFY(temp.open(QIODevice::ReadWrite));
        temp.write(QByteArray(16, 'x'));
    }

    PDownloadConfig config(target);
    config.prepare(target, size, serverStamp);
    QVERIFY(config.isValid());
    // A discarded record means all four chunks are missing again and nothing counts as written.
    QCOMPARE(config.rangeData().toString(), resumes ? rangData : QStringLiteral("0,3"));
    QCOMPARE(config.downloadSize(), resumes ? quint64(downloadSize) : quint64(0));
    QFile temp(target + ".temp");
    QVERIFY(temp.open(QIODevice::ReadOnly));
    QCOMPARE(temp.size(), qint64(size));
    // The marker must survive exactly when the download resumes; kept after a fresh start, it
    // would be old data in a file that counts as unwritten.
    QCOMPARE(temp.read(16) == QByteArray(16, 'x'), resumes);
}

// ---- downloads against the local service ----------------------------------------------

void TestDownloadObject::downloadsWhole_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<QByteArray>>("expectedRanges");
    // At most four chunks are under way at once, so the peak is the smaller of four and the number
    // of chunks.
    QTest::addColumn<int>("maxInFlight");

    QTest::newRow("1000 bytes") << 1000 << QList<QByteArray>{rangeHeader(0, 999)} << 1;
    QTest::newRow("2 MiB") << 2 * MiB << QList<QByteArray>{rangeHeader(0, MiB - 1), rangeHeader(MiB, 2 * MiB - 1)} << 2;
    QTest::newRow("2.5 MiB") << 5 * MiB / 2
                             << QList<QByteArray>{rangeHeader(0, MiB - 1), rangeHeader(MiB, 5 * MiB / 2 - 1)} << 2;
    QList<QByteArray> seven;
    // Range ends are inclusive, and the seventh chunk takes the five spare bytes, so it ends at 7
    // MiB + 4 instead of 7 MiB - 1.
    for (int i = 0; i < 7; ++i)
        seven << rangeHeader(qint64(i) * MiB, i == 6 ? 7 * MiB + 4 : qint64(i + 1) * MiB - 1);
    // Sorted the same way as in ranges(), since the two lists are compared item by item.
    std::sort(seven.begin(), seven.end());
    QTest::newRow("seven chunks, four at a time") << 7 * MiB + 5 << seven << 4;
}

void TestDownloadObject::downloadsWhole()
{
    QFETCH(int, size);
    QFETCH(QList<QByteArray>, expectedRanges);
    QFETCH(int, maxInFlight);

    const QByteArray bytes = content(size);
    m_service.setFile("/files/whole.bin", bytes, {{"Last-Modified", "Wed, 02 Dec 2026 08:00:00 GMT"}});
    // A short hold on every chunk, so that all requests sent together are seen together.
    m_service.setFileHook("/files/whole.bin", [](const Request &r, Reply &reply) {
        if (r.method == "GET")
            reply.delayMs = 30;
    });

    const QString target = m_dir->filePath(QStringLiteral("whole.bin"));
    PDownloadObject object(target, url("/files/whole.bin"));
    int received = 0;
    int answered = 0;
    int peak = 0;
    QList<qulonglong> progress;
    QObject scope;  // the counters live as long as this test function
    connect(&m_service, &TestService::requestReceived, &scope, [&](const Request &r) {
        // Requests received minus chunks reported done is the number under way. With seven chunks
        // the first four raise it to 4; the fifth is sent after an answer and gives 5 - 1, again
        // 4.
        if (r.method == "GET")
            peak = qMax(peak, ++received - answered);
    });
    connect(&object, &PDownloadObject::sigProcessUpdated, &scope, [&](qulonglong complete, qulonglong total) {
        ++answered;
        progress << complete;
        QCOMPARE(total, qulonglong(size));
    });

    const QList<int> states = run(object);
    QCOMPARE(states, (QList<int>{PDownloadObject::STATUS_HEAD, PDownloadObject::STATUS_DOWNLOADING,
                                 PDownloadObject::STATUS_FINISHED}));
    QCOMPARE(ranges("/files/whole.bin"), expectedRanges);
    QCOMPARE(m_service.requests("/files/whole.bin").first().method, QByteArray("HEAD"));
    QCOMPARE(m_service.requests("/files/whole.bin").first().header("Accept-Encoding"), QByteArray("none"));
    QCOMPARE(m_service.requests("/files/whole.bin").first().headerNames().contains("kx-token"), false);
    QCOMPARE(peak, maxInFlight);
    QCOMPARE(progress.last(), qulonglong(size));
    // Chunks may finish in any order, but the reported total must not go backwards.
    QVERIFY(std::is_sorted(progress.begin(), progress.end()));
    QCOMPARE(fileMd5(target), md5(bytes));
    // Both side files have to be gone after success, or they would be taken up by the next
    // download to this target.
    QVERIFY(!QFileInfo::exists(target + ".temp"));
    QVERIFY(!QFileInfo::exists(target + ".cfg.ini"));
}

void TestDownloadObject::resumesAfterRestart_data()
{
    QTest::addColumn<QByteArray>("stampAfterRestart");
    QTest::addColumn<QList<QByteArray>>("rangesAfterRestart");

    const QByteArray stamp = "Thu, 03 Dec 2026 09:00:00 GMT";
    // The file has two chunks, and the second is the longer: it runs from 1 MiB to the end at 2.5
    // MiB. With an unchanged stamp the first is not asked for again.
    QTest::newRow("same server file: only the missing chunk")
        << stamp << QList<QByteArray>{rangeHeader(MiB, 5 * MiB / 2 - 1)};
    QTest::newRow("changed server file: everything again")
        << QByteArray("Fri, 04 Dec 2026 09:00:00 GMT")
        << QList<QByteArray>{rangeHeader(0, MiB - 1), rangeHeader(MiB, 5 * MiB / 2 - 1)};
}

void TestDownloadObject::resumesAfterRestart()
{
    QFETCH(QByteArray, stampAfterRestart);
    QFETCH(QList<QByteArray>, rangesAfterRestart);

    const int size = 5 * MiB / 2;
    const QByteArray bytes = content(size, 11);
    const QByteArray path = "/files/resume.bin";
    m_service.setFile(path, bytes, {{"Last-Modified", "Thu, 03 Dec 2026 09:00:00 GMT"}});
    // The second chunk never comes before the program stops.
    m_service.setFileHook(path, [](const Request &r, Reply &reply) {
        // 1048576 is the first byte of the second chunk. Matching only the start of the header
        // lets the HEAD and the first chunk through without delay.
        if (r.header("Range").startsWith("bytes=1048576-"))
            reply.delayMs = 5000;
    });

    const QString target = m_dir->filePath(QStringLiteral("resume.bin"));
    {
        // The block ends the object's life while a request is open, which stands for a program
        // that quits without cancelling.
        PDownloadObject first(target, url(path));
        QSignalSpy progress(&first, &PDownloadObject::sigProcessUpdated);
        first.start();
        QTRY_COMPARE_WITH_TIMEOUT(progress.count(), 1, 10000);
        QCOMPARE(progress.first().at(0).toULongLong(), qulonglong(MiB));
        QCOMPARE(first.status(), PDownloadObject::STATUS_DOWNLOADING);
    }  // the program ends with the second chunk in flight

    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(QFileInfo(target + ".temp").size(), qint64(size));
    QSettings saved(target + ".cfg.ini", QSettings::IniFormat);
    // The second chunk was handed out but not written, so the record still lists it as missing;
    // that is what lets the next start ask for it.
    QCOMPARE(saved.value("rangData").toString(), QStringLiteral("1,1"));

    // Without this the first object's requests would be counted among the ranges of the second.
    m_service.clearRequests();
    m_service.setFile(path, bytes, {{"Last-Modified", stampAfterRestart}});
    // An empty hook ends the five second delay, so the second object gets the missing chunk
    // promptly.
    m_service.setFileHook(path, {});
    PDownloadObject second(target, url(path));
    QCOMPARE(run(second).last(), int(PDownloadObject::STATUS_FINISHED));
    QCOMPARE(ranges(path), rangesAfterRestart);
    QCOMPARE(fileMd5(target), md5(bytes));
    QVERIFY(!QFileInfo::exists(target + ".temp"));
    QVERIFY(!QFileInfo::exists(target + ".cfg.ini"));
}

void TestDownloadObject::chunkCutMidwayIsWrittenAgain()
{
    const int size = 3 * MiB + 77;
    const QByteArray bytes = content(size, 5);
    const QByteArray path = "/files/cut.bin";
    m_service.setFile(path, bytes);
    // The first answer for the second chunk brings other bytes and breaks off within the chunk;
    // its resend must write the chunk from its start again.
    auto cutOnce = std::make_shared<bool>(true);
    // The flag is held by a shared pointer because the hook is stored in the service and may be
    // copied; copies must share it, so that just the first answer is spoiled.
    m_service.setFileHook(path, [cutOnce](const Request &r, Reply &reply) {
        if (r.header("Range").startsWith("bytes=1048576-") && *cutOnce) {
            *cutOnce = false;
            // The length stays right and only the content is wrong; the answer stops after 300000
            // of 1048576 bytes. If the resend didn't start at the chunk's beginning, some X bytes
            // would remain and the MD5 would differ.
            reply.body.fill('X');
            reply.cutAfter = 300000;
        }
    });

    const QString target = m_dir->filePath(QStringLiteral("cut.bin"));
    PDownloadObject object(target, url(path));
    QCOMPARE(run(object).last(), int(PDownloadObject::STATUS_FINISHED));
    QCOMPARE(fileMd5(target), md5(bytes));
    int secondChunkAsked = 0;
    for (const QByteArray &range : ranges(path))
        secondChunkAsked += range.startsWith("bytes=1048576-") ? 1 : 0;
    // Two requests: the one cut off and one resend. More would mean that a good chunk was fetched
    // again.
    QCOMPARE(secondChunkAsked, 2);
}

void TestDownloadObject::wrongChunkAnswerIsAnError_data()
{
    QTest::addColumn<TestService::FileHook>("hook");

    // Alters only GET answers, so the HEAD still reports the right size and the download gets as
    // far as its chunks.
    const auto onChunk = [](std::function<void(const Request &, Reply &)> change) {
        return TestService::FileHook([change](const Request &r, Reply &reply) {
            if (r.method == "GET")
                change(r, reply);
        });
    };
    QTest::newRow("server ignores Range: 200 with the whole file") << onChunk([](const Request &, Reply &reply) {
        reply.status = 200;
        reply.headers.clear();
        reply.body = content(5 * MiB / 2, 3);
    });
    QTest::newRow("short chunk") << onChunk([](const Request &, Reply &reply) { reply.body.chop(100); });
    QTest::newRow("longer chunk than asked") << onChunk([](const Request &, Reply &reply) {
        reply.body += QByteArray(4096, 'z');
    });
    QTest::newRow("other range than asked") << onChunk([](const Request &r, Reply &reply) {
        // 1 to 1048576 is as long as the 0 to 1048575 asked for, so the length can't reveal the
        // mistake; only comparing Content-Range does.
        if (r.header("Range").startsWith("bytes=0-")) {
            for (auto &h : reply.headers)
                if (h.first == "Content-Range")
                    h.second = "bytes 1-1048576/2621440";
        }
    });
    QTest::newRow("no Content-Range") << onChunk([](const Request &, Reply &reply) {
        // Runs backwards because removing an entry shifts those behind it, which have been visited
        // already.
        for (int i = reply.headers.size() - 1; i >= 0; --i)
            if (reply.headers.at(i).first == "Content-Range")
                reply.headers.removeAt(i);
    });
    QTest::newRow("chunk fails after its resends") << onChunk([](const Request &r, Reply &reply) {
        if (r.header("Range").startsWith("bytes=1048576-")) {
            reply.status = 500;
            reply.body = "{}";
        }
    });
}

void TestDownloadObject::wrongChunkAnswerIsAnError()
{
    QFETCH(TestService::FileHook, hook);
    const QByteArray path = "/files/wrong.bin";
    m_service.setFile(path, content(5 * MiB / 2));
    m_service.setFileHook(path, hook);

    const QString target = m_dir->filePath(QStringLiteral("wrong.bin"));
    PDownloadObject object(target, url(path));
    const QList<int> states = run(object);
    QCOMPARE(states.last(), int(PDownloadObject::STATUS_CANCELED));
    // Several chunks can fail in the same run, yet the end must be reported only once.
    QCOMPARE(states.count(PDownloadObject::STATUS_CANCELED), 1);
    QVERIFY(!states.contains(PDownloadObject::STATUS_FINISHED));
    QVERIFY(!QFileInfo::exists(target));
    // A wrong answer must not be counted as complete, or the record would claim data that was
    // never received.
    QVERIFY(object.config().downloadSize() < object.config().fileSize());
    // Bytes of a wrong answer never land outside their chunk.
    QCOMPARE(QFileInfo(target + ".temp").size(), qint64(5 * MiB / 2));
}

void TestDownloadObject::headWithoutUsableSizeEnds_data()
{
    QTest::addColumn<Reply>("head");
    QTest::addColumn<int>("end");

    Reply noLength;
    noLength.sendContentLength = false;
    // The statuses differ: an answered HEAD without a usable size ends as an error, while a HEAD
    // that fails even after resends ends as canceled.
    QTest::newRow("no Content-Length") << noLength << int(PDownloadObject::STATUS_ERROR);
    Reply redirect;
    redirect.status = 302;
    redirect.headers = {{"Location", "http://127.0.0.1:1/plain"}};
    redirect.body = "moved";
    // Refused by the network stack on every resend: a failed HEAD.
    QTest::newRow("redirect from https to http") << redirect << int(PDownloadObject::STATUS_CANCELED);
    Reply huge;
    // Keeps the service from adding its own length, so the header set by hand is the only one.
    huge.sendContentLength = false;
    huge.headers = {{"Content-Length", "1125899906842624"}};  // 1 PiB: more than any disk here
    QTest::newRow("larger than the free disk space") << huge << int(PDownloadObject::STATUS_ERROR);
}

void TestDownloadObject::headWithoutUsableSizeEnds()
{
    QFETCH(Reply, head);
    QFETCH(int, end);
    m_service.setReply("/files/nosize", head);
    const QString target = m_dir->filePath(QStringLiteral("nosize.bin"));
    PDownloadObject object(target, url("/files/nosize"));
    const QList<int> states = run(object, 5000);
    QCOMPARE(states, (QList<int>{PDownloadObject::STATUS_HEAD, end}));
    for (const Request &r : m_service.requests())
        QCOMPARE(r.method, QByteArray("HEAD"));
    QVERIFY(!QFileInfo::exists(target));
    // The size is judged before any file is created, so a refused download leaves nothing on disk.
    QVERIFY(!QFileInfo::exists(target + ".temp"));
}

void TestDownloadObject::followsRedirectToTheFile()
{
    const QByteArray bytes = content(MiB + 10);
    m_service.setFile("/mirror/file.bin", bytes);
    Reply moved;
    moved.status = 302;
    moved.headers = {{"Location", url("/mirror/file.bin").toLatin1()}};
    moved.body = "moved";
    m_service.setReply("/files/link.bin", moved);
    const QString target = m_dir->filePath(QStringLiteral("link.bin"));
    PDownloadObject object(target, url("/files/link.bin"));
    QCOMPARE(run(object).last(), int(PDownloadObject::STATUS_FINISHED));
    QCOMPARE(fileMd5(target), md5(bytes));
    // MiB + 10 bytes still make one chunk, since the last one takes the rest; a single range up to
    // MiB + 9 therefore covers the file.
    QCOMPARE(ranges("/mirror/file.bin"), (QList<QByteArray>{rangeHeader(0, MiB + 9)}));
}

void TestDownloadObject::existingTargetOfSameSizeFinishesAtOnce()
{
    const QByteArray bytes = content(3000);
    m_service.setFile("/files/have.bin", bytes);
    const QString target = m_dir->filePath(QStringLiteral("have.bin"));
    // The same size as the server's file but other bytes: the download ends on the size alone, and
    // the MD5 at the end shows that the local file was left as it was.
    const QByteArray mine(3000, 'm');
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(mine);
    }
    LogCapture log;
    PDownloadObject object(target, url("/files/have.bin"));
    QCOMPARE(run(object), (QList<int>{PDownloadObject::STATUS_HEAD, PDownloadObject::STATUS_FINISHED}));
    QCOMPARE(m_service.requests().size(), 1);  // the HEAD only
    QVERIFY(log.contains(QStringLiteral("[C:fileSize=3000]")));
    QVERIFY(log.contains(QStringLiteral("[C:needRequestAll=false]")));
    QCOMPARE(fileMd5(target), md5(mine));
}

void TestDownloadObject::emptyServerFileGivesEmptyFile()
{
    // A byte range can't describe zero bytes, so this download has to finish without a chunk and
    // still leave a target file.
    m_service.setFile("/files/empty.bin", QByteArray());
    const QString target = m_dir->filePath(QStringLiteral("empty.bin"));
    PDownloadObject object(target, url("/files/empty.bin"));
    QCOMPARE(run(object).last(), int(PDownloadObject::STATUS_FINISHED));
    QVERIFY(QFileInfo::exists(target));
    QCOMPARE(QFileInfo(target).size(), qint64(0));
    QVERIFY(!QFileInfo::exists(target + ".temp"));
}

void TestDownloadObject::emptyUrlOrPathIsRefused_data()
{
    QTest::addColumn<bool>("emptyUrl");
    QTest::newRow("empty url") << true;
    QTest::newRow("empty path") << false;
}

void TestDownloadObject::emptyUrlOrPathIsRefused()
{
    QFETCH(bool, emptyUrl);
    PDownloadObject object(emptyUrl ? m_dir->filePath("x") : QString(), emptyUrl ? QString() : url("/files/x"));
    QSignalSpy states(&object, &PDownloadObject::sigStateUpdated);
    object.start();
    // Checked without running the event loop, so the refusal has to come from within start()
    // itself.
    QCOMPARE(object.status(), PDownloadObject::STATUS_ERROR);
    QCOMPARE(states.count(), 1);
    QVERIFY(laterDownloadEnds());
    for (const Request &r : m_service.requests())
        QCOMPARE(r.path, QByteArray("/files/later.bin"));
    // Counted again after the later download, in case a second status was still waiting in the
    // event queue.
    QCOMPARE(states.count(), 1);
}

void TestDownloadObject::cancelStopsRequestsAndEndsOnce()
{
    const QByteArray path = "/files/slow.bin";
    m_service.setFile(path, content(6 * MiB));
    m_service.setFileHook(path, [](const Request &r, Reply &reply) {
        if (r.method == "GET")
            reply.delayMs = 5000;
    });
    const QString target = m_dir->filePath(QStringLiteral("slow.bin"));
    PDownloadObject object(target, url(path));
    QSignalSpy states(&object, &PDownloadObject::sigStateUpdated);
    object.start();
    // Two of the six chunks are still unsent here, because four are under way and their answers
    // are held for five seconds.
    QTRY_COMPARE_WITH_TIMEOUT(m_service.requests(path).size(), 5, 5000);  // HEAD and four chunks
    QCOMPARE(object.status(), PDownloadObject::STATUS_DOWNLOADING);
    object.cancel();
    // The second call must change nothing: the count below allows three statuses, namely HEAD,
    // downloading and a single canceled.
    object.cancel();
    QCOMPARE(object.status(), PDownloadObject::STATUS_CANCELED);
    QVERIFY(laterDownloadEnds());
    QCOMPARE(states.count(), 3);
    QCOMPARE(states.last().first().toInt(), int(PDownloadObject::STATUS_CANCELED));
    QCOMPARE(m_service.requests(path).size(), 5);  // nothing sent after the cancel
    QVERIFY(!QFileInfo::exists(target));
    // The side files stay for a later resume.
    QVERIFY(QFileInfo::exists(target + ".temp"));
}

// Creates a QCoreApplication, which gives the network its event loop without needing a display.
QTEST_GUILESS_MAIN(TestDownloadObject)
#include "tst_downloadobject.moc"
