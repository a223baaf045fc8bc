/*
 * Runs the download helpers, the download manager, and the tasks with their registry against a
 * local test service, checking each outcome by signals, files on disk and the requests the service
 * saw. A typical case sets up a reply, starts a transfer, spins the event loop until a count or
 * signal settles, then compares. The service and the singleton manager live for the whole run, so
 * the service is cleared and the folder and home are replaced before a case, and leftover
 * downloads are ended after it. Cases about timing hold back the GET replies, which leaves a
 * window to cancel, shut down or fire the watchdog in.
 */
#include "coursecacheinfo.h"
#include "coursecachetask.h"
#include "downloadfixture.h"
#include "downloadtask.h"
#include "downloadutils.h"
#include "globaldownloadmanager.h"
#include "pdownloadmanager.h"
#include "pdownloadobject.h"
#include "temphome.h"
#include "testservice.h"
#include "wyxlog.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <zlib.h>

#include <memory>

using namespace DownloadFixture;
using Reply = TestService::Reply;
using Request = TestService::Request;
using WYXHttp::DownloadStatusData;
using WYXHttp::PDownloadId;

namespace {

// Builds the compressed input for the inflate rows in a single deflate() call. That works only
// because the output buffer is sized for the worst case beforehand; there is no loop to supply
// more room.
QByteArray gzip(const QByteArray &data)
{
    // The empty braces zero the allocator fields, which deflateInit2 reads: null there selects
    // zlib's own allocation functions.
    z_stream stream{};
    // 31 is 15 + 16: the largest window (32 KiB) plus zlib's flag for a gzip header and trailer.
    // Plain 15 would write the zlib format instead.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream, since the bound depends on the chosen settings,
    // so this has to follow deflateInit2.
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))) + 32, '\0');
    // zlib declares next_in without const by default; deflate only reads from it, so the caller's
    // data stays unchanged.
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // The buffer was sized for the worst case; total_out is what was really written. Without the
    // cut the zero padding would follow the gzip trailer.
    out.resize(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// A spy stores each emission as a list of QVariants, and the status is the signal's first
// argument. The index must be below spy.count().
DownloadStatusData statusAt(const QSignalSpy &spy, int i) { return spy.at(i).at(0).value<DownloadStatusData>(); }

} // namespace

// Qt Test calls the private slots in order of declaration: initTestCase() once, and init() and
// cleanup() around each case and each of its data rows. A slot ending in _data supplies the rows
// for the slot of the same name.
class TestDownloadTask : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void md5Hex_data();
    void md5Hex();
    void gzipInflate_data();
    void gzipInflate();
    void encodeUrlPath_data();
    void encodeUrlPath();
    void countsAbove2GiBKeepTheirRatio_data();
    void countsAbove2GiBKeepTheirRatio();

    void twoCallersShareOneTransfer();
    void samePairAfterTheEndStartsAgain();
    void existingFileNotOverwrittenReportsAtOnce();
    void coveredExistingFileIsFetchedAgain();
    void cancelRemovesOnceAndSparesNewerDownload();
    void refusedStartReportsAfterReturn();
    void uninitializeEndsEveryDownload();
    void secondUrlIntoBusyPathIsRefused();
    void taskIgnoresOtherDownloads();

    void taskDownloadsReplacingOldFile();
    void taskFailureIsNetError();
    void watchdogErrorThenTransferStillFinishes();
    void unusableLocalFilesEndTask_data();
    void unusableLocalFilesEndTask();
    void registryRefusesSecondTaskForPath();
    void registryRemovesBySender();
    void downloadByUrlGoesToCache_data();
    void downloadByUrlGoesToCache();

private:
    // The path must begin with a slash. That slash is dropped because the service's base URL
    // already supplies it: "/f/a.bin" is appended as "f/a.bin".
    QString url(const QByteArray &path) const { return m_service.httpsUrl() + QString::fromLatin1(path.mid(1)); }
    // Number of requests the service recorded for path with this method; tests use it to prove
    // that a transfer was shared, repeated or never begun.
    int count(const QByteArray &path, const QByteArray &method) const;
    // Runs a download started after the case's own to its end: whatever the first one would
    // still send or report has come by then.
    bool laterDownloadEnds();

    TestService m_service;
    // Holds the download targets. Replacing the object deletes the previous case's folder with
    // everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // A pointer rather than a plain member, so that init() can end the old home before it builds
    // the next.
    std::unique_ptr<TempHome> m_home;
};

void TestDownloadTask::initTestCase()
{
    // A failure here makes Qt Test skip the cases, so a service that can't start shows up once,
    // with its reason, and not as a row of timeouts.
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    // url() gives HTTPS addresses, so the test certificate has to be accepted before the first
    // download starts.
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    WYX::setLogMinLevel(WYX::LOG_LEVEL_INFO);
    PDownloadManager::install();
}

void TestDownloadTask::init()
{
    m_service.clear();
    // The old home gives back the environment first, then the new one takes it over.
    m_home.reset();
    m_home = std::make_unique<TempHome>();
    // The new folder is created before the assignment deletes the old one, so the two can't share
    // a name and no late writer of the last case can hit a path of this one.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestDownloadTask::cleanup()
{
    // A failed QCOMPARE leaves its case at once, with transfers perhaps still running. This call
    // ends them, so they can't carry over into the next case; cleanup() runs after failures too.
    PDownloadManager::getInstance()->uninitialize();
    // Objects given to deleteLater() are destroyed here. Left queued, they would go at some point
    // during the next case.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Returns true only for a successful end; a failed download or ten seconds without an end gives
// false. Call it at most once per case: on a second call later.bin would already exist, and with
// overwriting off the manager would report it without any transfer.
bool TestDownloadTask::laterDownloadEnds()
{
    m_service.setFile("/f/later.bin", QByteArray("later"));
    PDownloadManager *manager = PDownloadManager::getInstance();
    // Connected before the start, so that no report of this download can be missed.
    QSignalSpy reports(manager, &PDownloadManager::sigDownloadStatusChanged);
    const PDownloadId id = manager->downloadFile(url("/f/later.bin"), m_dir->filePath("later.bin"), false);
    return QTest::qWaitFor([&] {
        // The manager's signal covers its other downloads too, so every poll searches the whole
        // list for this id's final report.
        for (int i = 0; i < reports.count(); ++i)
            if (statusAt(reports, i).id == id && statusAt(reports, i).finished)
                return statusAt(reports, i).success;
        return false;
    }, 10000);
}

// Reports in spy about the download id.
static int reportsOf(const QSignalSpy &spy, const PDownloadId &id)
{
    int n = 0;
    for (int i = 0; i < spy.count(); ++i)
        n += statusAt(spy, i).id == id ? 1 : 0;
    return n;
}

int TestDownloadTask::count(const QByteArray &path, const QByteArray &method) const
{
    int n = 0;
    for (const Request &r : m_service.requests(path))
        n += r.method == method ? 1 : 0;
    return n;
}

// ---- helpers ------------------------------------------------------------------------

void TestDownloadTask::md5Hex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hex");
    QTest::newRow("empty") << "" << "d41d8cd98f00b204e9800998ecf8427e";
    QTest::newRow("abc") << "abc" << "900150983cd24fb0d6963f7d28e17f72";
    // Two characters outside ASCII: the digest is right only if the helper hashes their UTF-8
    // bytes, not UTF-16 units or a Latin-1 conversion.
    QTest::newRow("UTF-8 bytes") << QStringLiteral("中文") << "a7bac2239fcdcb3a067903d8077c4a07";
}

void TestDownloadTask::md5Hex()
{
    QFETCH(QString, text);
    QFETCH(QString, hex);
    QCOMPARE(KX::md5Hex(text), hex);
}

void TestDownloadTask::gzipInflate_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");

    // 29 characters repeated 400 times give 11600 bytes that shrink to a small fraction, so the
    // output is far longer than the input.
    const QByteArray text = QByteArray("a body that compresses well, ").repeated(400);
    // Large enough that the inflater has to go round its output loop repeatedly.
    const QByteArray big = content(300000);
    QTest::newRow("gzip") << gzip(text) << text;
    QTest::newRow("gzip of many output buffers") << gzip(big) << big;
    // The input here is not empty: it is a header and trailer around no data, unlike the last row.
    QTest::newRow("gzip of nothing") << gzip(QByteArray()) << QByteArray();
    // Bodies without a gzip header must come back unchanged, so a caller can pass a reply through
    // without knowing whether it was compressed.
    QTest::newRow("not gzip passes through") << QByteArray("{\"code\":0}") << QByteArray("{\"code\":0}");
    // 40 bytes keep the header and the first compressed data but lose the trailer. The helper must
    // stop when input runs out, and give nothing back rather than a partial text.
    QTest::newRow("truncated gzip ends, empty") << gzip(text).left(40) << QByteArray();
    QTest::newRow("empty input") << QByteArray() << QByteArray();
}

void TestDownloadTask::gzipInflate()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    // QByteArray compares a null and an empty array as equal, so the rows expecting nothing accept
    // either.
    QCOMPARE(KX::gzipInflate(input), output);
}

void TestDownloadTask::encodeUrlPath_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("plain") << "https://cdn.example.org/a/b.pdf" << "https://cdn.example.org/a/b.pdf";
    // Each CJK character becomes three escaped UTF-8 bytes and each blank %20, while the slashes
    // between the segments stay as they are.
    QTest::newRow("blank and CJK in path") << QStringLiteral("https://cdn.example.org/课件/第 1 讲.pdf")
                                           << "https://cdn.example.org/%E8%AF%BE%E4%BB%B6/%E7%AC%AC%201%20%E8%AE%B2.pdf";
    // The colon before 8080 must not be escaped as if it belonged to the path; only the blank
    // changes.
    QTest::newRow("port stays a port") << "http://127.0.0.1:8080/x y" << "http://127.0.0.1:8080/x%20y";
    // In the query the blank is escaped, but ?, = and & keep their meaning as separators.
    QTest::newRow("query separators stay") << "https://h.example/f?a=1 2&b=c" << "https://h.example/f?a=1%202&b=c";
}

void TestDownloadTask::encodeUrlPath()
{
    QFETCH(QString, url);
    QFETCH(QString, encoded);
    QCOMPARE(KX::encodeUrlPath(url), encoded);
}

// Byte counts are 64 bits wide but the task reports them as int, whose limit is 2147483647. These
// rows check that the percentage survives the scaling; the scaled values themselves are left open.
void TestDownloadTask::countsAbove2GiBKeepTheirRatio_data()
{
    QTest::addColumn<qulonglong>("cur");
    QTest::addColumn<qulonglong>("total");
    QTest::addColumn<int>("percent");
    QTest::newRow("small") << qulonglong(500) << qulonglong(1000) << 50;
    // 3 << 30 is 3221225472, already past the int limit; a plain cast would turn it negative.
    QTest::newRow("3 GiB of 6 GiB") << (qulonglong(3) << 30) << (qulonglong(6) << 30) << 50;
    QTest::newRow("5 GiB of 5 GiB") << (qulonglong(5) << 30) << (qulonglong(5) << 30) << 100;
}

void TestDownloadTask::countsAbove2GiBKeepTheirRatio()
{
    QFETCH(qulonglong, cur);
    QFETCH(qulonglong, total);
    QFETCH(int, percent);
    // Starting from -1 makes the range check below fail if scaleToInt leaves either output
    // unwritten.
    int c = -1;
    int t = -1;
    KX::DownloadTask::scaleToInt(cur, total, c, t);
    QVERIFY(c >= 0 && t > 0);
    // Widened first because the product can leave the int range: a c of one billion times 100
    // would overflow 32 bits.
    QCOMPARE(int(qint64(c) * 100 / t), percent);
}

// ---- the download manager -----------------------------------------------------------

void TestDownloadTask::twoCallersShareOneTransfer()
{
    // Three chunks with 17 bytes over: the size checks that the odd remainder costs no fourth GET
    // and is not lost from the file.
    const QByteArray bytes = content(3 * MiB + 17);
    m_service.setFile("/f/shared.bin", bytes);
    PDownloadManager *manager = PDownloadManager::getInstance();
    QSignalSpy reports(manager, &PDownloadManager::sigDownloadStatusChanged);
    const QString target = m_dir->filePath("shared.bin");
    const QString other = m_dir->filePath("other.bin");

    // An id is the pair of URL and target path. The second call repeats the pair and joins the
    // running transfer; the third changes the path and so gets a transfer of its own.
    const PDownloadId first = manager->downloadFile(url("/f/shared.bin"), target, false);
    const PDownloadId second = manager->downloadFile(url("/f/shared.bin"), target, false);
    const PDownloadId third = manager->downloadFile(url("/f/shared.bin"), other, false);
    QCOMPARE(first, PDownloadId(url("/f/shared.bin"), target));
    QCOMPARE(second, first);
    QVERIFY(third != first);
    QCOMPARE(manager->downloadCount(), 2);

    // The reports are read right after this without further waiting, so a download must have sent
    // its final report by the time it leaves the count.
    QTRY_COMPARE_WITH_TIMEOUT(manager->downloadCount(), 0, 10000);
    // One HEAD and one GET per chunk for each path: the second caller started nothing.
    QCOMPARE(count("/f/shared.bin", "HEAD"), 2);
    // Two target paths with three chunk requests each. A second caller that started its own
    // transfer would make it nine.
    QCOMPARE(count("/f/shared.bin", "GET"), 2 * 3);

    QList<int> progress;
    int ends = 0;
    for (int i = 0; i < reports.count(); ++i) {
        const DownloadStatusData data = statusAt(reports, i);
        // The reports for other.bin arrive on the same signal, interleaved with these.
        if (data.id != first)
            continue;
        if (data.finished) {
            ++ends;
            QVERIFY(data.success);
            QCOMPARE(data.progress, 100);
            // The final report carries no byte count even on success; listeners must go by
            // progress and the success flag.
            QCOMPARE(data.complete, qulonglong(0));
        } else {
            QVERIFY2(ends == 0, "a progress report after the final one");
            QCOMPARE(data.fileSize, qulonglong(bytes.size()));
            // Integer division rounds down: after one MiB of 3145745 bytes it is 104857600 /
            // 3145745 = 33, after two it is 66.
            QCOMPARE(data.progress, int(data.complete * 100 / data.fileSize));
            progress << data.progress;
        }
    }
    QCOMPARE(ends, 1);
    // One report per completed chunk, in rising order. The 100 here is still a progress report;
    // the final one comes separately.
    QCOMPARE(progress, (QList<int>{33, 66, 100}));
    QCOMPARE(fileMd5(target), md5(bytes));
    QCOMPARE(fileMd5(other), md5(bytes));
}

// A finished pair must not be remembered as running or done. The service's file grows from 2000 to
// 3000 bytes between the calls, so the size on disk shows which transfer wrote it.
void TestDownloadTask::samePairAfterTheEndStartsAgain()
{
    m_service.setFile("/f/again.bin", content(2000));
    PDownloadManager *manager = PDownloadManager::getInstance();
    const QString target = m_dir->filePath("again.bin");
    manager->downloadFile(url("/f/again.bin"), target, true);
    QTRY_COMPARE_WITH_TIMEOUT(manager->downloadCount(), 0, 5000);
    m_service.setFile("/f/again.bin", content(3000));
    // Overwriting has to be on: the first run left the file in place, and with false the manager
    // would report that file without asking the server.
    manager->downloadFile(url("/f/again.bin"), target, true);
    QCOMPARE(manager->downloadCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(manager->downloadCount(), 0, 5000);
    QCOMPARE(QFileInfo(target).size(), qint64(3000));
    QCOMPARE(count("/f/again.bin", "HEAD"), 2);
}

void TestDownloadTask::existingFileNotOverwrittenReportsAtOnce()
{
    m_service.setFile("/f/have.bin", content(5000));
    const QString target = m_dir->filePath("have.bin");
    {
        // The inner block closes the file, which flushes the four bytes to disk before the manager
        // looks at the path.
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    PDownloadManager *manager = PDownloadManager::getInstance();
    const PDownloadId id = manager->downloadFile(url("/f/have.bin"), target, false);
    // Connected only after the call returned: the report still reaches this caller.
    QSignalSpy reports(manager, &PDownloadManager::sigDownloadStatusChanged);
    // No event loop has run yet, so a report already counted here would mean it was sent from
    // inside a call.
    QCOMPARE(reports.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(reports.count(), 1, 2000);
    const DownloadStatusData data = statusAt(reports, 0);
    QCOMPARE(data.id, id);
    QVERIFY(data.success);
    QVERIFY(data.finished);
    QCOMPARE(data.progress, 100);
    QCOMPARE(data.complete, qulonglong(0));
    // The size is reported as 0 although the file holds four bytes: no transfer took place, so
    // there are no counts to give.
    QCOMPARE(data.fileSize, qulonglong(0));
    QCOMPARE(manager->downloadCount(), 0);
    QVERIFY(laterDownloadEnds());
    // Still one report after another download has run to its end, so the early answer is not
    // followed by a second.
    QCOMPARE(reportsOf(reports, id), 1);
    // Neither HEAD nor GET: the decision is made from the local file alone.
    QVERIFY(m_service.requests("/f/have.bin").isEmpty());
    QCOMPARE(fileMd5(target), md5("mine"));
}

void TestDownloadTask::coveredExistingFileIsFetchedAgain()
{
    const QByteArray bytes = content(5000);
    m_service.setFile("/f/cover.bin", bytes);
    const QString target = m_dir->filePath("cover.bin");
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Shorter than the 5000 bytes served, with different content; the MD5 at the end fails if
        // any of it survives.
        file.write("an older, shorter file");
    }
    PDownloadManager *manager = PDownloadManager::getInstance();
    manager->downloadFile(url("/f/cover.bin"), target, true);
    QTRY_COMPARE_WITH_TIMEOUT(manager->downloadCount(), 0, 5000);
    QCOMPARE(fileMd5(target), md5(bytes));
}

void TestDownloadTask::cancelRemovesOnceAndSparesNewerDownload()
{
    m_service.setFile("/f/slow.bin", content(4 * MiB));
    // Only the GETs are held for three seconds. HEAD answers at once, so the download gets as far
    // as requesting its chunks and then waits.
    m_service.setFileHook("/f/slow.bin", [](const Request &r, Reply &reply) {
        if (r.method == "GET")
            reply.delayMs = 3000;
    });
    PDownloadManager *manager = PDownloadManager::getInstance();
    QSignalSpy reports(manager, &PDownloadManager::sigDownloadStatusChanged);
    const QString target = m_dir->filePath("slow.bin");
    const PDownloadId id = manager->downloadFile(url("/f/slow.bin"), target, false);
    // Once all four chunk requests have reached the service, the cancel is sure to hit a download
    // in mid-transfer.
    QTRY_COMPARE_WITH_TIMEOUT(count("/f/slow.bin", "GET"), 4, 5000);

    manager->cancelDownload(id);
    manager->cancelDownload(id);
    manager->cancelDownload(url("/f/slow.bin"), target);
    // Three cancels, by id and by pair, give one report. It is sent inside the first call, since
    // no event loop runs in between; the others find nothing to cancel.
    QCOMPARE(reports.count(), 1);
    QCOMPARE(statusAt(reports, 0).id, id);
    QVERIFY(!statusAt(reports, 0).success);
    QVERIFY(statusAt(reports, 0).finished);
    QVERIFY(!manager->isDownloading(id));

    // A new download of the same pair is not touched by what is left of the old one.
    m_service.setFileHook("/f/slow.bin", {});
    manager->downloadFile(url("/f/slow.bin"), target, false);
    QVERIFY(manager->isDownloading(id));
    // Destroys what the cancelled download left queued for deletion. Its id equals the new one's,
    // so a clean-up that removed entries by id would take out the new download here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(manager->isDownloading(id));
    QTRY_COMPARE_WITH_TIMEOUT(manager->downloadCount(), 0, 10000);
    QVERIFY(statusAt(reports, reports.count() - 1).success);
    QCOMPARE(QFileInfo(target).size(), qint64(4 * MiB));
}

// Even a start that fails outright returns an id and reports later, from the event loop. A caller
// can therefore connect after the call, as here, and still match the failure to its request.
void TestDownloadTask::refusedStartReportsAfterReturn()
{
    PDownloadManager *manager = PDownloadManager::getInstance();
    const PDownloadId id = manager->downloadFile(QString(), m_dir->filePath("nothing.bin"), false);
    QSignalSpy reports(manager, &PDownloadManager::sigDownloadStatusChanged);
    QTRY_COMPARE_WITH_TIMEOUT(reports.count(), 1, 2000);
    QCOMPARE(statusAt(reports, 0).id, id);
    QVERIFY(!statusAt(reports, 0).success);
    QCOMPARE(manager->downloadCount(), 0);
}

// Shutting down counts as a failed end for a running download: its listeners get one final report,
// sent before uninitialize() returns.
void TestDownloadTask::uninitializeEndsEveryDownload()
{
    m_service.setFile("/f/long.bin", content(2 * MiB));
    m_service.setFileHook("/f/long.bin", [](const Request &r, Reply &reply) {
        if (r.method == "GET")
            reply.delayMs = 3000;
    });
    PDownloadManager *manager = PDownloadManager::getInstance();
    const PDownloadId id = manager->downloadFile(url("/f/long.bin"), m_dir->filePath("long.bin"), false);
    // Both chunk requests are waiting at the service, so the download is certainly active when the
    // manager is shut down.
    QTRY_COMPARE_WITH_TIMEOUT(count("/f/long.bin", "GET"), 2, 5000);
    QSignalSpy reports(manager, &PDownloadManager::sigDownloadStatusChanged);
    manager->uninitialize();
    QCOMPARE(manager->downloadCount(), 0);
    QCOMPARE(reports.count(), 1);
    QCOMPARE(statusAt(reports, 0).id, id);
    QVERIFY(statusAt(reports, 0).finished && !statusAt(reports, 0).success);
    // This also shows that the manager takes new downloads after uninitialize(), which cleanup()
    // depends on between cases.
    QVERIFY(laterDownloadEnds());
    QCOMPARE(reportsOf(reports, id), 1);
}

void TestDownloadTask::secondUrlIntoBusyPathIsRefused()
{
    const QByteArray bytes = content(2 * MiB);
    m_service.setFile("/f/a.bin", bytes);
    // The same size as a.bin, so a size check could not tell which file reached the target; the
    // MD5 at the end does.
    m_service.setFile("/f/b.bin", content(2 * MiB, 99));
    PDownloadManager *manager = PDownloadManager::getInstance();
    QSignalSpy reports(manager, &PDownloadManager::sigDownloadStatusChanged);
    const QString target = m_dir->filePath("busy.bin");
    const PDownloadId first = manager->downloadFile(url("/f/a.bin"), target, false);
    // The two ids differ because the URLs do, but both would write the same file. The later one is
    // turned away so that two transfers can't mix their bytes in it.
    const PDownloadId second = manager->downloadFile(url("/f/b.bin"), target, false);
    QCOMPARE(manager->downloadCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(manager->downloadCount(), 0, 10000);
    // No HEAD for the second URL: the refusal happens before anything goes out to the network.
    QCOMPARE(count("/f/b.bin", "HEAD"), 0);
    bool refused = false;
    bool done = false;
    for (int i = 0; i < reports.count(); ++i) {
        const DownloadStatusData data = statusAt(reports, i);
        // The order of the two final reports isn't fixed by this test, so each is searched for in
        // the whole list.
        refused |= data.id == second && data.finished && !data.success;
        done |= data.id == first && data.finished && data.success;
    }
    QVERIFY(refused);
    QVERIFY(done);
    QCOMPARE(fileMd5(target), md5(bytes));
}

void TestDownloadTask::taskIgnoresOtherDownloads()
{
    m_service.setFile("/f/mine.bin", content(MiB));
    // With its GET held for three seconds, this task has nothing of its own to report while the
    // other download runs.
    m_service.setFileHook("/f/mine.bin", [](const Request &r, Reply &reply) {
        if (r.method == "GET")
            reply.delayMs = 3000;
    });
    m_service.setFile("/f/theirs.bin", content(MiB));
    const QString target = m_dir->filePath("mine.bin");
    // Created and started without the registry: a task works on its own, and the registry only
    // tracks it by path.
    auto task = QSharedPointer<KX::DownloadTask>::create(target, url("/f/mine.bin"));
    QSignalSpy finished(task.data(), &KX::DownloadTask::finished);
    QSignalSpy progress(task.data(), &KX::DownloadTask::progressChanged);
    QSignalSpy errors(task.data(), &KX::DownloadTask::taskNetError);
    task->start();
    PDownloadManager *manager = PDownloadManager::getInstance();
    QSignalSpy reports(manager, &PDownloadManager::sigDownloadStatusChanged);
    // Another download ends meanwhile: its reports are not this task's.
    manager->downloadFile(url("/f/theirs.bin"), m_dir->filePath("theirs.bin"), false);
    QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty() && statusAt(reports, reports.count() - 1).finished, 5000);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(progress.count(), 0);
    QCOMPARE(errors.count(), 0);
    // The watchdog must still run; a task that took the other download's end for its own would
    // have stopped it.
    QVERIFY(task->activityTimer()->isActive());
}

// ---- tasks and their registry -------------------------------------------------------

void TestDownloadTask::taskDownloadsReplacingOldFile()
{
    const QByteArray bytes = content(MiB + 300);
    m_service.setFile("/f/task.bin", bytes);
    const QString target = m_dir->filePath("task.bin");
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("stale");
    }
    KX::GlobalDownloadManager *registry = KX::GlobalDownloadManager::instance();
    QSharedPointer<KX::DownloadTask> task = registry->download(url("/f/task.bin"), target);
    QVERIFY(task);
    QVERIFY(registry->contains(target));
    QCOMPARE(registry->download(url("/f/task.bin"), target), task);  // the running task
    // Connected after the task has started. Its progress and end come from the event loop, which
    // hasn't run since, so nothing is missed.
    QSignalSpy finished(task.data(), &KX::DownloadTask::finished);
    QSignalSpy progress(task.data(), &KX::DownloadTask::progressChanged);
    QSignalSpy errors(task.data(), &KX::DownloadTask::taskNetError);
    QVERIFY(task->activityTimer()->isActive());
    // Milliseconds without progress before the watchdog reports an error.
    QCOMPARE(task->activityTimer()->interval(), 10000);

    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QCOMPARE(finished.first().first().toString(), target);
    QCOMPARE(errors.count(), 0);
    QVERIFY(progress.count() >= 1);
    // At the end both counts equal the file size; a file this small needs no scaling to fit an
    // int.
    QCOMPARE(progress.last().at(1).toInt(), bytes.size());
    QCOMPARE(progress.last().at(2).toInt(), bytes.size());
    QVERIFY(!task->activityTimer()->isActive());
    QCOMPARE(fileMd5(target), md5(bytes));
    // The side file next to the target must be gone once the finished file is in place.
    QVERIFY(!QFileInfo::exists(target + ".tmp"));
    QVERIFY(!registry->contains(target));
    // The registry let go of its reference from the event loop, not while the task emitted.
    QWeakPointer<KX::DownloadTask> weak = task;
    // The test's own reference has to go first; after that the weak pointer becomes null as soon
    // as nobody else holds the task.
    task.reset();
    QTRY_VERIFY(weak.isNull());
}

void TestDownloadTask::taskFailureIsNetError()
{
    m_service.setFile("/f/norange.bin", content(3 * MiB));
    // Answers each chunk request with status 200 and the whole 3 MiB body, as a server without
    // range support does. Accepting it as a chunk would put wrong bytes in the file, so the task
    // has to fail.
    m_service.setFileHook("/f/norange.bin", [](const Request &r, Reply &reply) {
        if (r.method == "GET") {
            reply.status = 200;
            reply.headers.clear();
            reply.body = content(3 * MiB);
        }
    });
    const QString target = m_dir->filePath("norange.bin");
    auto task = QSharedPointer<KX::DownloadTask>::create(target, url("/f/norange.bin"));
    QVERIFY(KX::GlobalDownloadManager::instance()->startTask(task));
    QSignalSpy errors(task.data(), &KX::DownloadTask::taskNetError);
    QSignalSpy finished(task.data(), &KX::DownloadTask::finished);
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 10000);
    QCOMPARE(errors.first().at(0).toString(), target);
    QCOMPARE(errors.first().at(1).toInt(), -999);
    QCOMPARE(errors.first().at(2).toString(), QStringLiteral("task net error"));
    QCOMPARE(finished.count(), 0);
    // A failure leaves neither a partial target nor a side file behind.
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(!QFileInfo::exists(target + ".tmp"));
    QVERIFY(!KX::GlobalDownloadManager::instance()->contains(target));
}

void TestDownloadTask::watchdogErrorThenTransferStillFinishes()
{
    const QByteArray bytes = content(2 * MiB + 10);
    m_service.setFile("/f/stall.bin", bytes);
    // Long enough that no chunk can arrive before the watchdog is fired by hand, yet short enough
    // for the test to finish quickly.
    m_service.setFileHook("/f/stall.bin", [](const Request &r, Reply &reply) {
        if (r.method == "GET")
            reply.delayMs = 400;
    });
    const QString target = m_dir->filePath("stall.bin");
    KX::GlobalDownloadManager *registry = KX::GlobalDownloadManager::instance();
    QSharedPointer<KX::DownloadTask> task = registry->download(url("/f/stall.bin"), target);
    QSignalSpy errors(task.data(), &KX::DownloadTask::taskNetError);
    QSignalSpy finished(task.data(), &KX::DownloadTask::finished);
    // Records the timer's state inside each progress signal, so the later check also proves that
    // the watchdog is running again by the time progress is announced.
    QList<bool> timerActiveAtProgress;
    connect(task.data(), &KX::DownloadTask::progressChanged, this,
            [&] { timerActiveAtProgress << task->activityTimer()->isActive(); });

    // Ten seconds without progress, played by firing the watchdog's timer.
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression(QStringLiteral("^download task inactive!  url : \".*stall\\.bin\" "
                                                           "local path : \".*stall\\.bin\"$")));
    // QTimer's timeout is a private signal that outside code can't emit, so it is raised by name.
    // The direct connection runs the handlers before the call returns, which is why the error can
    // be checked on the next line.
    QMetaObject::invokeMethod(task->activityTimer(), "timeout", Qt::DirectConnection);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().at(1).toInt(), -999);
    QCOMPARE(errors.first().at(2).toString(), QStringLiteral("task net error"));
    QVERIFY(!task->activityTimer()->isActive());
    QVERIFY(!QFileInfo::exists(target + ".tmp"));
    // The error frees the path in the registry although the transfer goes on. From here the test's
    // own pointer is what it relies on to keep the task alive.
    QTRY_VERIFY(!registry->contains(target));

    // The link was only slow: the next progress restarts the watchdog and the file still arrives.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QCOMPARE(finished.first().first().toString(), target);
    QVERIFY(!timerActiveAtProgress.isEmpty());
    QVERIFY(!timerActiveAtProgress.contains(false));
    // The error sent earlier is not withdrawn or repeated: a listener can see one error followed
    // by a successful finish from the same task.
    QCOMPARE(errors.count(), 1);
    QVERIFY(!task->activityTimer()->isActive());
    QCOMPARE(fileMd5(target), md5(bytes));
    // After the end the watchdog has nothing left to report.
    QMetaObject::invokeMethod(task->activityTimer(), "timeout", Qt::DirectConnection);
    QCOMPARE(errors.count(), 1);
}

void TestDownloadTask::unusableLocalFilesEndTask_data()
{
    QTest::addColumn<QString>("folderAt");
    // A folder cannot be removed as a file nor opened as one.
    QTest::newRow("side file is a folder") << QStringLiteral("t.bin.tmp");
    QTest::newRow("old file is a folder") << QStringLiteral("t.bin");
}

void TestDownloadTask::unusableLocalFilesEndTask()
{
    QFETCH(QString, folderAt);
    m_service.setFile("/f/t.bin", content(1000));
    // The extra inner folder makes the obstacle non-empty, so removing it as an empty directory
    // would fail as well.
    QVERIFY(QDir(m_dir->path()).mkpath(folderAt + QStringLiteral("/inner")));
    const QString target = m_dir->filePath("t.bin");
    auto task = QSharedPointer<KX::DownloadTask>::create(target, url("/f/t.bin"));
    // The spies must exist before the start: this failure is raised inside startTask(), before it
    // returns.
    QSignalSpy errors(task.data(), &KX::DownloadTask::taskNetError);
    QSignalSpy finished(task.data(), &KX::DownloadTask::finished);
    // True means the registry accepted and started the task, not that the start went well; the
    // failure arrives only through the signal.
    QVERIFY(KX::GlobalDownloadManager::instance()->startTask(task));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().at(1).toInt(), -999);
    QVERIFY(!task->activityTimer()->isActive());
    // The user's folder is left where it was.
    QVERIFY(QFileInfo(m_dir->filePath(folderAt)).isDir());
    // Nothing was asked of the server, and nothing comes later.
    QCOMPARE(count("/f/t.bin", "HEAD"), 0);
    QVERIFY(laterDownloadEnds());
    QCOMPARE(count("/f/t.bin", "HEAD"), 0);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(errors.count(), 1);
}

void TestDownloadTask::registryRefusesSecondTaskForPath()
{
    KX::GlobalDownloadManager *registry = KX::GlobalDownloadManager::instance();
    const QString path = m_dir->filePath("one.bin");
    m_service.setReply("/f/missing.bin", Reply::json("{}", 404));
    // This address is never contacted, because the first task is registered but not started.
    auto first = QSharedPointer<KX::DownloadTask>::create(path, QStringLiteral("https://h.example/a"));
    auto second = QSharedPointer<KX::DownloadTask>::create(path, url("/f/missing.bin"));
    // An empty pointer is refused rather than stored.
    QVERIFY(!registry->addDownloadTask({}));
    QVERIFY(registry->addDownloadTask(first));
    QVERIFY(!registry->addDownloadTask(second));
    // The path is checked before starting, so a refused task stays unstarted and can be used again
    // later, as it is below.
    QVERIFY(!registry->startTask(second));
    QVERIFY(!second->isStarted());
    QVERIFY(!first->isStarted());  // starting is the caller's business

    // No task of the program stops on its own (it only finishes or fails), so the registry's
    // answer to a stop can only be raised here.
    emit first->stopped(path);
    // No waiting here: the path is released while the stopped signal is being delivered.
    QVERIFY(!registry->contains(path));
    // The path is free again; the second task fails at the service and leaves it.
    QSignalSpy errors(second.data(), &KX::DownloadTask::taskNetError);
    QVERIFY(registry->startTask(second));
    QVERIFY(registry->contains(path));
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 10000);
    QVERIFY(!registry->contains(path));
}

void TestDownloadTask::registryRemovesBySender()
{
    KX::GlobalDownloadManager *registry = KX::GlobalDownloadManager::instance();
    // A course file kept under the MD5 of its content reports its end under that new name, here
    // the path another task is registered under.
    m_service.setFile("/f/cw.bin", QByteArray("course cache body"));
    const KX::CourseCacheInfo info(QStringLiteral("cw"), url("/f/cw.bin"));
    // The path the task is registered under, fixed before the content and so the final name are
    // known.
    const QString path = KX::CourseCacheTask::cachePath(info);
    // The final name is this path with the content's MD5 in hex appended, so the digits belong to
    // the body set above and must change with it.
    const QString bystander = path + QStringLiteral("b2d7b3782146ce6cf4222ba164b6bf0c");
    auto task = QSharedPointer<KX::CourseCacheTask>::create(info);
    task->setRenameWithMd5();
    auto other = QSharedPointer<KX::DownloadTask>::create(bystander, url("/f/cw.bin"));
    // Registered but not started: it only occupies the path that the other task is about to
    // report.
    QVERIFY(registry->addDownloadTask(other));
    QSignalSpy finished(task.data(), &KX::DownloadTask::finished);
    QVERIFY(registry->startTask(task));
    QVERIFY(registry->contains(path));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    // The signal names the renamed file, not the path the task was registered under. A registry
    // that looked up this argument would remove the wrong task.
    QCOMPARE(finished.first().first().toString(), bystander);
    // The report removes the sender, not the bystander.
    QVERIFY(!registry->contains(path));
    QVERIFY(registry->contains(bystander));
    QSignalSpy otherFinished(other.data(), &KX::DownloadTask::finished);
    // Started directly this time. The registry has been listening since the task was added, so it
    // still drops it at the end.
    other->start();
    QTRY_COMPARE_WITH_TIMEOUT(otherFinished.count(), 1, 10000);
    QVERIFY(!registry->contains(bystander));
}

void TestDownloadTask::downloadByUrlGoesToCache_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("file name") << "/f/cached%20one.bin" << "cached one.bin";
    // An empty name marks an address that must be refused: there is nothing after the last slash
    // to call the file.
    QTest::newRow("no file name") << "/f/" << "";
    // Taken as a file name, ".." would point at the folder above the cache.
    QTest::newRow("dot dot") << "/f/.." << "";
    // The decoded name is what follows the last slash: it cannot climb out of the cache.
    QTest::newRow("encoded slashes") << "/f/a%2F..%2F..%2Fcached%20one.bin" << "cached one.bin";
}

void TestDownloadTask::downloadByUrlGoesToCache()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    const QByteArray bytes = content(1234);
    // Registered under the escaped form, since the service matches the path as it is sent; the
    // blank appears only in the local file name.
    m_service.setFile("/f/cached%20one.bin", bytes);
    m_service.setFile("/f/a%2F..%2F..%2Fcached%20one.bin", bytes);
    QSharedPointer<KX::DownloadTask> task =
        KX::GlobalDownloadManager::instance()->download(m_service.httpsUrl() + path.mid(1));
    // Refusal shows as a null task, returned directly with no signal, so these rows end here.
    if (name.isEmpty()) {
        QVERIFY(!task);
        return;
    }
    QVERIFY(task);
    QCOMPARE(QFileInfo(task->localPath()).fileName(), name);
    // The folder is chosen by the registry, and it has to lie inside the temporary home; otherwise
    // the test would write into the real user's cache.
    QVERIFY2(task->localPath().startsWith(m_home->path()), qPrintable(task->localPath()));
    QSignalSpy finished(task.data(), &KX::DownloadTask::finished);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
    QCOMPARE(fileMd5(task->localPath()), md5(bytes));
}

// Runs on QCoreApplication, which supplies the event loop that downloads need without requiring a
// display. The moc file is included after it because the Q_OBJECT class is defined in this source
// file, not in a header.
QTEST_GUILESS_MAIN(TestDownloadTask)
#include "tst_downloadtask.moc"
