// The courseware cache against a real HTTPS service: cached files, downloads into the cache,
// two fetchers of one file, streamed kinds, and packages that must unpack whole and only inside
// the cache folder.
#include "coursecachetask.h"
#include "coursewarebasewidget.h"
#include "coursewarecachesolver.h"
#include "coursewarecommon.h"
#include "downloadstatusview.h"
#include "klocale.h"
#include "logcapture.h"
#include "pdownloadmanager.h"
#include "ppathmanager.h"
#include "temphome.h"
#include "testservice.h"
#include "zipfixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace KX;

namespace {
// Creates the parent folders first, because opening a QFile for writing does not make them. The
// result of mkpath is not looked at, since a folder that could not be made shows up as a failed
// open. True means the file opened and write() took as many bytes as were given, so an empty array
// counts as success.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Every file below the folder, relative to it.
QStringList filesUnder(const QString &root)
{
    QStringList out;
    // Hidden and System widen the walk to dot files and special entries such as broken links, so a
    // stray file is listed too. Folders are walked but not listed, which means an empty folder
    // leaves no trace in the result.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    // QDirIterator promises no order, and the lists are compared position by position. Expected
    // lists must therefore be written in sorted order, as "index.html" before "res/img.png".
    out.sort();
    return out;
}

// A view that opens nothing itself, so the test sees what the cache decided.
class FileView : public CoursewareBaseWidget
{
public:
    // The flag goes to the solver that the base widget holds, so it is set before a test calls
    // StartDownload() or LoadFile().
    FileView(const CoursewareInfo &info, bool download) : CoursewareBaseWidget(ClassModeLive, info)
    {
        GetCacheSolver()->SetDownloadEnabled(download);
    }
    void OpenFile() override { ++opened; }
    void OpenFileOnDownloadSucceed(const QString &path) override
    {
        // Stored before the base handler runs, so whatever the base sets off from here, such as a
        // signal a test waits for, finds the path already in place.
        readyPath = path;
        CoursewareBaseWidget::OpenFileOnDownloadSucceed(path);
    }
    // Counts the fallback openings. 1 after a miss means the view went to OpenFile(), and 0 means
    // the file came by way of OpenFileOnDownloadSucceed().
    int opened = 0;
    QString readyPath;
};
} // namespace

// One HTTPS service lives for the whole run, while each test function and each data row gets a new
// home, and with it an empty cache, from init(). A case builds a record, works out with
// CourseCacheTask::cachePath() where the file belongs, calls Fetch() on a solver or goes through a
// FileView, and then reads the outcome from signals, the captured log, the service's request list
// and the disk.
class TestCoursewareCache : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cachedFileFinishesAtOnce();
    void missingFileDownloadsOnceThenHits();
    void twoSolversOnOneFile();
    void streamedKindsMiss_data();
    void streamedKindsMiss();
    void emptyCacheUrl();
    void packages_data();
    void packages();
    void viewOpensFromUrlOnMiss();
    void viewDownloadsIntoCache();
    void safeNames_data();
    void safeNames();
    void plainDownloadWithStatusAndRetry();

private:
    CoursewareInfo record(int type, const QString &path) const;
    // The path must start with a slash, because mid(1) drops its first character before joining it
    // to the service's base address: "/files/b.pdf" is appended as "files/b.pdf".
    QString url(const QByteArray &path) const { return m_service.httpsUrl() + QString::fromLatin1(path.mid(1)); }

    TestService m_service;
    std::unique_ptr<TempHome> m_home;
};

void TestCoursewareCache::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    // The service answers with a test certificate, so the default TLS configuration has to trust
    // it before the first download is made.
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    PDownloadManager::install();
    // The failure text compared in plainDownloadWithStatusAndRetry() is a literal from this
    // language table.
    Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
}

void TestCoursewareCache::init()
{
    // A new home for each case keeps a file cached by one case from turning the next case's miss
    // into a hit.
    m_home = std::make_unique<TempHome>();
    QVERIFY(m_home->isValid());
    m_service.clear();
}

// Dropped here and not left to init(), because make_unique would build the new home before the
// assignment destroyed the old one.
void TestCoursewareCache::cleanup() { m_home.reset(); }

// For "b.pdf" the record gets net_path "/lessons/b.pdf" and an original URL ending in
// "files/b.pdf". The converted and package URLs stay empty: packages() fills in its own, and
// emptyCacheUrl() depends on the gap.
CoursewareInfo TestCoursewareCache::record(int type, const QString &path) const
{
    CoursewareInfo info;
    info.id = 11;
    info.type = type;
    info.net_path = QStringLiteral("/lessons/") + path;
    info.file_name = path;
    info.original_file_url = url("/files/" + path.toUtf8());
    return info;
}

void TestCoursewareCache::cachedFileFinishesAtOnce()
{
    const CoursewareInfo info = record(CoursewarePdf, QStringLiteral("a.pdf"));
    CoursewareCacheSolver solver(&info);
    solver.SetDownloadEnabled(true);
    // Taken from the solver's own CacheInfo(), so the file is planted exactly where Fetch() will
    // look for it.
    const QString path = CourseCacheTask::cachePath(solver.CacheInfo());
    // The cache name is the prefix "V1_", the file name, an underscore and the key, in that order.
    // PlainDownloadPath() puts its hash before the name instead, as the rows of safeNames_data()
    // show.
    QVERIFY(path.endsWith(QStringLiteral("/V1_a.pdf_") + solver.CacheInfo().key));
    QVERIFY(writeFile(path, "%PDF-1.4 cached"));
    // Both spies must exist before Fetch(), because on a hit the finished signal is emitted inside
    // that call. The count of 1 below is read without the event loop having run.
    QSignalSpy started(&solver, &CoursewareCacheSolver::downloadStart);
    QSignalSpy finished(&solver, &CoursewareCacheSolver::cacheDownloadFinished);
    solver.Fetch();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toString(), path);
    QCOMPARE(started.count(), 0);
    QVERIFY(m_service.requests().isEmpty());
}

void TestCoursewareCache::missingFileDownloadsOnceThenHits()
{
    m_service.setFile("/files/b.pdf", "%PDF-1.4 downloaded");
    const CoursewareInfo info = record(CoursewarePdf, QStringLiteral("b.pdf"));
    CoursewareCacheSolver solver(&info);
    solver.SetDownloadEnabled(true);
    QSignalSpy started(&solver, &CoursewareCacheSolver::downloadStart);
    QSignalSpy finished(&solver, &CoursewareCacheSolver::cacheDownloadFinished);
    QSignalSpy missed(&solver, &CoursewareCacheSolver::cacheMiss);
    solver.Fetch();
    // downloadStart is emitted within Fetch(), while the end of the download arrives later through
    // the event loop. That is why the one is counted at once and the other waited for.
    QCOMPARE(started.count(), 1);
    QVERIFY(finished.wait(15000));
    QCOMPARE(missed.count(), 0);
    const QString path = CourseCacheTask::cachePath(solver.CacheInfo());
    QCOMPARE(finished.first().first().toString(), path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("%PDF-1.4 downloaded"));
    // One download may take more than one request, so the number is kept and not assumed to be 1.
    // The second fetch below must leave it unchanged.
    const int served = m_service.requests("/files/b.pdf").size();
    QVERIFY(served >= 1);

    // A second view of the same file finds it in the cache.
    CoursewareCacheSolver again(&info);
    again.SetDownloadEnabled(true);
    QSignalSpy againStarted(&again, &CoursewareCacheSolver::downloadStart);
    QSignalSpy againFinished(&again, &CoursewareCacheSolver::cacheDownloadFinished);
    again.Fetch();
    QCOMPARE(againFinished.count(), 1);
    QCOMPARE(againStarted.count(), 0);
    QCOMPARE(m_service.requests("/files/b.pdf").size(), served);
}

void TestCoursewareCache::twoSolversOnOneFile()
{
    m_service.setFile("/files/c.pdf", QByteArray(64 * 1024, 'c'));
    // Holding the reply back for 300 ms keeps the first download under way while the second solver
    // asks for the same file.
    m_service.setFileHook("/files/c.pdf", [](const TestService::Request &, TestService::Reply &reply) { reply.delayMs = 300; });
    const CoursewareInfo info = record(CoursewarePdf, QStringLiteral("c.pdf"));
    CoursewareCacheSolver first(&info);
    CoursewareCacheSolver second(&info);
    first.SetDownloadEnabled(true);
    second.SetDownloadEnabled(true);
    QSignalSpy firstDone(&first, &CoursewareCacheSolver::cacheDownloadFinished);
    QSignalSpy secondMissed(&second, &CoursewareCacheSolver::cacheMiss);
    QSignalSpy secondStarted(&second, &CoursewareCacheSolver::downloadStart);
    // The capture has to be alive before Fetch(), since the reason for a miss is read from the log
    // and is not carried by the checks on the signals.
    LogCapture log;
    first.Fetch();
    second.Fetch();
    // The second solver announces a start and then misses, both inside Fetch(). A listener must
    // therefore be ready for downloadStart to be followed by cacheMiss and no file.
    QCOMPARE(secondStarted.count(), 1);
    QCOMPARE(secondMissed.count(), 1);
    QVERIFY(log.contains(QStringLiteral("reason=4")));
    // The refusal of the second solver must not disturb the first, whose download still runs to
    // its end.
    QVERIFY(firstDone.wait(15000));
}

void TestCoursewareCache::streamedKindsMiss_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    // The column is declared as int and QtTest checks the type of each streamed value against it,
    // so the enum value has to be cast.
    QTest::newRow("audio") << int(CoursewareAudio) << "song.mp3";
    QTest::newRow("video") << int(CoursewareVideo) << "clip.mp4";
}

void TestCoursewareCache::streamedKindsMiss()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    const CoursewareInfo info = record(type, name);
    // SetDownloadEnabled() is not called, unlike in missingFileDownloadsOnceThenHits(), so these
    // kinds are tried under the solver's default setting. The miss comes at once, with no
    // downloadStart and no request.
    CoursewareCacheSolver solver(&info);
    QSignalSpy started(&solver, &CoursewareCacheSolver::downloadStart);
    QSignalSpy missed(&solver, &CoursewareCacheSolver::cacheMiss);
    LogCapture log;
    solver.Fetch();
    QCOMPARE(missed.count(), 1);
    QCOMPARE(started.count(), 0);
    QVERIFY(log.contains(QStringLiteral("reason=3")));
    QVERIFY(m_service.requests().isEmpty());
}

void TestCoursewareCache::emptyCacheUrl()
{
    // A document is cached by its converted PDF, which it does not have yet.
    const CoursewareInfo info = record(CoursewareDocument, QStringLiteral("d.docx"));
    // The record does carry an original URL, but for this type it is not used as a substitute for
    // the missing converted one. Fetch() reports a start and then a miss, with the same reason=4
    // as the second solver in twoSolversOnOneFile().
    CoursewareCacheSolver solver(&info);
    solver.SetDownloadEnabled(true);
    QSignalSpy started(&solver, &CoursewareCacheSolver::downloadStart);
    QSignalSpy missed(&solver, &CoursewareCacheSolver::cacheMiss);
    LogCapture log;
    solver.Fetch();
    QCOMPARE(started.count(), 1);
    QCOMPARE(missed.count(), 1);
    QVERIFY(log.contains(QStringLiteral("reason=4")));
}

void TestCoursewareCache::packages_data()
{
    QTest::addColumn<QList<ZipFixture::Entry>>("entries");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QStringList>("files");
    // The second name uses a backslash, yet the file is expected at "res/img.png": the separator
    // is turned into a slash and the folder is made, so no file named "res\img.png" may appear.
    QTest::newRow("complete") << QList<ZipFixture::Entry>{{"index.html", "<p>1</p>", 0, false},
                                                          {"res\\img.png", "png", 0, false}}
                              << true << QStringList{"index.html", "res/img.png"};
    // Both files are unpacked here, but the empty one makes the folder count as incomplete. This
    // is the one row where files are listed and complete is false.
    QTest::newRow("a 0-byte entry") << QList<ZipFixture::Entry>{{"index.html", "<p>1</p>", 0, false},
                                                                {"res/empty.js", "", 0, false}}
                                    << false << QStringList{"index.html", "res/empty.js"};
    // The harmless index.html comes first and is still expected to be absent: one entry that
    // leaves the folder rejects the whole package, including what stands before it.
    QTest::newRow("climbs out") << QList<ZipFixture::Entry>{{"index.html", "<p>1</p>", 0, false},
                                                            {"../x", "escaped", 0, false}}
                                << false << QStringList{};
    QTest::newRow("absolute") << QList<ZipFixture::Entry>{{"/abs", "escaped", 0, false}} << false << QStringList{};
    // In a zip archive a symbolic link is an entry whose content is the target path, here "/tmp",
    // marked as a link by its attributes.
    QTest::newRow("link") << QList<ZipFixture::Entry>{{"lnk", "/tmp", ZipFixture::kLinkAttr, false}} << false
                          << QStringList{};
}

void TestCoursewareCache::packages()
{
    QFETCH(QList<ZipFixture::Entry>, entries);
    QFETCH(bool, complete);
    QFETCH(QStringList, files);
    m_service.setFile("/files/deck.zip", ZipFixture::bytes(entries));
    CoursewareInfo info = record(CoursewareSlides, QStringLiteral("deck.pptx"));
    info.zip_file_url = url("/files/deck.zip");
    CoursewareCacheSolver solver(&info);
    solver.SetDownloadEnabled(true);
    QSignalSpy finished(&solver, &CoursewareCacheSolver::cacheDownloadFinished);
    QSignalSpy missed(&solver, &CoursewareCacheSolver::cacheMiss);
    LogCapture log;
    solver.Fetch();
    // A package ends in one of two signals, so the wait covers both, and the sum of 1 also
    // requires that they do not both arrive. Which of them came is checked below.
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() + missed.count() == 1, 15000);
    const QString cacheDir = PPathManager::getInstance()->getCachePath();
    const QString path = CourseCacheTask::cachePath(solver.CacheInfo());
    QCOMPARE(finished.count(), complete ? 1 : 0);
    QCOMPARE(CoursewareCacheSolver::IsFolderComplete(path), complete);
    // An empty list stands for a package that was refused, a filled one for a package that was
    // unpacked, whether or not it is complete.
    if (!files.isEmpty()) {
        // Unpacked into the entry's folder, and found there the next time too.
        QCOMPARE(filesUnder(path), files);
        if (!complete)
            QVERIFY(log.contains(QStringLiteral("reason=7")));
        // A second solver, without downloads switched on, judges the folder on disk alone. A
        // complete folder gives no miss, while the one with the 0-byte file misses again within
        // Fetch().
        CoursewareCacheSolver again(&info);
        QSignalSpy againMissed(&again, &CoursewareCacheSolver::cacheMiss);
        again.Fetch();
        QCOMPARE(againMissed.count(), complete ? 0 : 1);
    } else {
        // A refused package has its own reason and must leave no entry folder behind, since a
        // half-filled one could be taken for a cached package later.
        QVERIFY(log.contains(QStringLiteral("reason=2")));
        QVERIFY(!QFileInfo::exists(path));
    }
    // Nothing anywhere in the home but what the cache folder holds.
    const QStringList all = filesUnder(m_home->path());
    // The slash added to cacheDir matters: without it a sibling folder whose name merely begins
    // like the cache folder's would pass the prefix test.
    for (const QString &file : all)
        QVERIFY2(QFileInfo(m_home->path() + QLatin1Char('/') + file).absoluteFilePath().startsWith(cacheDir + QLatin1Char('/')),
                 qPrintable(file));
    // This is the folder above the cache, where "../x" would land if it were resolved against the
    // cache folder itself.
    QVERIFY(!QFileInfo::exists(QFileInfo(cacheDir).absolutePath() + QStringLiteral("/x")));
    // An absolute name would land outside the temporary home, where the walk above cannot see it,
    // so it is looked for separately.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/abs")));
}

void TestCoursewareCache::viewOpensFromUrlOnMiss()
{
    const CoursewareInfo info = record(CoursewareAudio, QStringLiteral("e.mp3"));
    FileView view(info, false);
    view.StartDownload();
    // The miss comes back inside StartDownload() and sends the view to OpenFile(), so no waiting
    // is needed. With nothing to download, the status panel stays hidden.
    QCOMPARE(view.opened, 1);
    QVERIFY(view.GetDownloadStatusView()->isHidden());

    const CoursewareInfo pdf = record(CoursewarePdf, QStringLiteral("f.pdf"));
    FileView cached(pdf, true);
    // Planted through the view's own solver and before LoadFile(), which then reports ready within
    // the call and hands over the cached path without touching OpenFile().
    QVERIFY(writeFile(CourseCacheTask::cachePath(cached.GetCacheSolver()->CacheInfo()), "%PDF"));
    QSignalSpy ready(&cached, &CoursewareBaseWidget::sigCWReady);
    cached.LoadFile();
    QCOMPARE(ready.count(), 1);
    QCOMPARE(cached.readyPath, CourseCacheTask::cachePath(cached.GetCacheSolver()->CacheInfo()));
    QCOMPARE(cached.opened, 0);
}

void TestCoursewareCache::viewDownloadsIntoCache()
{
    m_service.setFile("/files/h.pdf", QByteArray(200000, 'h'));
    const CoursewareInfo info = record(CoursewarePdf, QStringLiteral("h.pdf"));
    FileView view(info, true);
    view.resize(800, 450);
    // isVisible() is false for a child of a hidden widget, so the view must be shown before the
    // status panel can be checked.
    view.show();
    QSignalSpy ready(&view, &CoursewareBaseWidget::sigCWReady);
    view.LoadFile();
    DownloadStatusView *status = view.GetDownloadStatusView();
    QVERIFY(status->isVisible());
    // The panel covers the view's whole area while the download runs, 800 by 450 here.
    QCOMPARE(status->geometry(), view.rect());
    QVERIFY(ready.wait(15000));
    QVERIFY(status->isHidden());
    QCOMPARE(view.readyPath, CourseCacheTask::cachePath(view.GetCacheSolver()->CacheInfo()));
    QCOMPARE(view.opened, 0);
}

void TestCoursewareCache::safeNames_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    // Expected names are "V1_", 32 hex digits, an underscore and the cleaned last part of the
    // URL's path.
    QTest::newRow("plain") << "https://h/a/lesson.pdf" << "V1_7a1a9b0b2b4480cde398cab68e9bbec0_lesson.pdf";
    QTest::newRow("decoded") << "https://h/a/%E8%AF%BE%20one.pdf" << "V1_c94c743bf89d3343e9e63f613b3de271_课 one.pdf";
    // The escapes are decoded before the name is cut: "..%2F..%2Fevil.sh" becomes "../../evil.sh",
    // of which the part after the last slash is kept.
    QTest::newRow("encoded slash") << "https://h/a/..%2F..%2Fevil.sh" << "V1_55a683da42694659ae6faa3842be4a49_evil.sh";
    // A decoded backslash is replaced and not treated as a separator, so "x\y.pdf" becomes
    // "x_y.pdf".
    QTest::newRow("encoded backslash") << "https://h/a/x%5Cy.pdf" << "V1_08381eac67c423b538a5c72fcd8f262e_x_y.pdf";
    // The name decodes to "..", which would mean the parent folder. Both dots become underscores,
    // and with the one that ends the prefix this makes three.
    QTest::newRow("dot dot") << "https://h/a/%2E%2E" << "V1_5d7dab50d154e84b01fd3c1004b9ef6a___";
    // The line feed and the zero character each become an underscore, giving "a_b_.pdf".
    QTest::newRow("control") << "https://h/a/a%0Ab%00.pdf" << "V1_433d1116eca0b0f07c34a2d8d95a0969_a_b_.pdf";
}

void TestCoursewareCache::safeNames()
{
    QFETCH(QString, url);
    QFETCH(QString, name);
    const QString path = CoursewareBaseWidget::PlainDownloadPath(url);
    const QString cacheDir = PPathManager::getInstance()->getCachePath();
    // Checking the parent folder as well as the name shows that no separator or dot part survived
    // in the path.
    QCOMPARE(QFileInfo(path).absolutePath(), cacheDir);
    QCOMPARE(QFileInfo(path).fileName(), name);
}

void TestCoursewareCache::plainDownloadWithStatusAndRetry()
{
    const CoursewareInfo info = record(CoursewarePdf, QStringLiteral("g.pdf"));
    FileView view(info, false);
    view.resize(800, 450);
    view.show();
    m_service.setReply("/files/g.pdf", TestService::Reply::json("{}", 404));
    const QString fileUrl = url("/files/g.pdf");
    view.DownloadFile(fileUrl);
    DownloadStatusView *status = view.GetDownloadStatusView();
    QVERIFY(status->isVisible());
    QCOMPARE(status->findChild<QLabel *>(QStringLiteral("DownloadViewFileNameLabel"))->text(), QStringLiteral("g.pdf"));
    auto *retry = status->findChild<QPushButton *>(QStringLiteral("DownloadViewRetryBtn"));
    // The retry button appears once the 404 has come back through the event loop, so it serves as
    // the sign that the download has failed.
    QTRY_VERIFY_WITH_TIMEOUT(retry->isVisible(), 15000);
    // A 404: the file is not there, which the failure says.
    QCOMPARE(status->findChild<QLabel *>(QStringLiteral("DownloadViewStatusLabel"))->text(),
             QStringLiteral("下载失败: 文件不存在，请重新上传"));

    // Removes the 404 set above, so that the retry meets the file and not the old answer.
    m_service.clear();
    m_service.setFile("/files/g.pdf", "%PDF-1.4 plain");
    QSignalSpy ready(&view, &CoursewareBaseWidget::sigCWReady);
    QTest::mouseClick(retry, Qt::LeftButton);
    QVERIFY(ready.wait(15000));
    QVERIFY(status->isHidden());
    // The retry uses the same URL and therefore ends at the same path that the first attempt aimed
    // at.
    QCOMPARE(view.readyPath, CoursewareBaseWidget::PlainDownloadPath(fileUrl));
    QFile file(view.readyPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("%PDF-1.4 plain"));
}

QTEST_MAIN(TestCoursewareCache)
#include "tst_coursewarecache.moc"
