// Host pictures of course cards: one transfer per local path, however many cards ask.
#include "pixelcheck.h"
#include "coursedownloadmanager.h"
#include "coursedownloadtag.h"
#include "pdownloadmanager.h"
#include "temphome.h"
#include "testservice.h"
#include "wyxlog.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace KX;

// Checks that downloads of course pictures are joined by local path and end with exactly one kind
// of signal. CourseDownloadManager hands out a tag for a path, and callers asking for that path
// during the transfer get the same tag. Reports arrive through the status signal of
// PDownloadManager and reach a tag by an id made from URL and path. After downloadFinished the tag
// is deleted, so the tests connect their spies before they let the event loop run. Each test has
// its own target directory, because a file that already exists is not fetched again.
class TestCourseDownloads : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tenCardsShareOneTransfer();
    void secondUrlForRunningPathGetsSameTag();
    void failedTransferEndsTagAndNextRequestRetries();
    void progressAndForeignReportsChangeNothing();
    void emptyUrlIsRefused();

private:
    // The base address ends in a slash, so mid(1) drops the one in path: "/photo/a.png" is
    // appended as "photo/a.png". A path without a leading slash would lose its first letter.
    QString url(const char *path) const { return m_service.httpsUrl() + QLatin1String(path).mid(1); }
    int gets(const QByteArray &path) const
    {
        int n = 0;
        for (const auto &r : m_service.requests(path))
            n += r.method == "GET";
        return n;
    }

    TestService m_service;
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_png;
};

void TestCourseDownloads::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    WYX::setLogMinLevel(WYX::LOG_LEVEL_INFO);
    PDownloadManager::install();
    m_png = PixelCheck::pngBytes(QSize(18, 18), Qt::red);
    QVERIFY(!m_png.isEmpty());
}

void TestCourseDownloads::init()
{
    m_service.clear();
    m_home.reset();
    m_home = std::make_unique<TempHome>();
    // A file left by an earlier test would make a download finish without any request and spoil
    // the GET counts.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestCourseDownloads::cleanup()
{
    PDownloadManager::getInstance()->uninitialize();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestCourseDownloads::tenCardsShareOneTransfer()
{
    m_service.setFile("/photo/host.png", m_png);
    const QString path = m_dir->filePath("host.png");
    QList<CourseDownloadTag *> tags;
    for (int i = 0; i < 10; ++i)
        tags << CourseDownloadManager::instance()->download(url("/photo/host.png"), path);
    // Has to come before the count, since ten null pointers would also be ten equal entries.
    QVERIFY(tags.first());
    QCOMPARE(tags.count(tags.first()), 10);

    QSignalSpy finished(tags.first(), &CourseDownloadTag::downloadFinished);
    // Follows the tag's deletion. Once it is null, the plain pointers in tags must not be used.
    QPointer<CourseDownloadTag> tag = tags.first();
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(gets("/photo/host.png"), 1);
    QCOMPARE(QImage(path).size(), QSize(18, 18));
    // The tag goes once it has told its cards.
    QTRY_VERIFY(tag.isNull());

    // A later card starts a new download, which finds the file already there.
    CourseDownloadTag *again = CourseDownloadManager::instance()->download(url("/photo/host.png"), path);
    QVERIFY(again);
    QSignalSpy againFinished(again, &CourseDownloadTag::downloadFinished);
    // Even when the file is already there, the end is reported through the signal. The GET count
    // stays at 1 from the first download.
    QVERIFY(againFinished.wait(10000));
    QCOMPARE(gets("/photo/host.png"), 1);
}

void TestCourseDownloads::secondUrlForRunningPathGetsSameTag()
{
    m_service.setFile("/photo/a.png", m_png);
    // Keeps the first transfer open for 300 ms, so the second call meets a path that is still
    // running.
    m_service.setFileHook("/photo/a.png", [](const TestService::Request &, TestService::Reply &reply) { reply.delayMs = 300; });
    m_service.setFile("/photo/b.png", m_png);
    const QString path = m_dir->filePath("shared.png");
    CourseDownloadTag *first = CourseDownloadManager::instance()->download(url("/photo/a.png"), path);
    CourseDownloadTag *second = CourseDownloadManager::instance()->download(url("/photo/b.png"), path);
    QCOMPARE(second, first);
    // The tag keeps the URL it was started with. The second URL is dropped, which is why b.png is
    // never requested below.
    QCOMPARE(first->url, url("/photo/a.png"));
    QSignalSpy finished(first, &CourseDownloadTag::downloadFinished);
    QVERIFY(finished.wait(10000));
    QVERIFY(m_service.requests("/photo/b.png").isEmpty());
}

void TestCourseDownloads::failedTransferEndsTagAndNextRequestRetries()
{
    // The 404 makes the transfer fail; setFile below puts a real picture under the same path for
    // the retry.
    m_service.setReply("/photo/missing.png", TestService::Reply::json("{}", 404));
    const QString path = m_dir->filePath("missing.png");
    CourseDownloadTag *tag = CourseDownloadManager::instance()->download(url("/photo/missing.png"), path);
    QVERIFY(tag);
    QSignalSpy finished(tag, &CourseDownloadTag::downloadFinished);
    QSignalSpy failed(tag, &CourseDownloadTag::downloadNetError);
    QVERIFY(failed.wait(10000));
    QCOMPARE(finished.count(), 0);
    QCOMPARE(tag->localPath, path);

    m_service.setFile("/photo/missing.png", m_png);
    CourseDownloadTag *retry = CourseDownloadManager::instance()->download(url("/photo/missing.png"), path);
    QVERIFY(retry);
    QSignalSpy retryFinished(retry, &CourseDownloadTag::downloadFinished);
    // Finishing shows that the failed path was not left marked as running, which would have tied
    // the retry to the dead transfer.
    QVERIFY(retryFinished.wait(10000));
    QVERIFY(QFileInfo::exists(path));
}

void TestCourseDownloads::progressAndForeignReportsChangeNothing()
{
    m_service.setFile("/photo/slow.png", m_png);
    // Leaves 500 ms before the real end, in which the two hand-made reports are sent.
    m_service.setFileHook("/photo/slow.png", [](const TestService::Request &, TestService::Reply &reply) { reply.delayMs = 500; });
    const QString path = m_dir->filePath("slow.png");
    CourseDownloadTag *tag = CourseDownloadManager::instance()->download(url("/photo/slow.png"), path);
    QSignalSpy finished(tag, &CourseDownloadTag::downloadFinished);
    QSignalSpy failed(tag, &CourseDownloadTag::downloadNetError);

    PDownloadManager *downloads = PDownloadManager::getInstance();
    WYXHttp::DownloadStatusData progress;
    // The same URL and path as the running download, so this report does concern the tag. It must
    // be ignored only because it is not marked finished.
    progress.id = WYXHttp::PDownloadId(url("/photo/slow.png"), path);
    progress.progress = 40;
    emit downloads->sigDownloadStatusChanged(progress);
    // Another component's download that ends under the same path has a different id.
    WYXHttp::DownloadStatusData foreign;
    foreign.id = WYXHttp::PDownloadId(url("/elsewhere.png"), path);
    foreign.finished = true;
    // A failed end would raise downloadNetError if the tag were matched by path alone. The other
    // URL makes the id differ.
    foreign.success = false;
    emit downloads->sigDownloadStatusChanged(foreign);
    // No event loop has run since the emits, so the real transfer cannot have reported yet. A sum
    // of 0 means that both spies are empty.
    QCOMPARE(finished.count() + failed.count(), 0);

    // The tag still answers to its real transfer after the two ignored reports.
    QVERIFY(finished.wait(10000));
    QCOMPARE(failed.count(), 0);
}

void TestCourseDownloads::emptyUrlIsRefused()
{
    // QCOMPARE needs the same type on both sides, so the null pointer is cast to the tag type.
    QCOMPARE(CourseDownloadManager::instance()->download(QString(), m_dir->filePath("x.png")),
             static_cast<CourseDownloadTag *>(nullptr));
}

// This runs without a GUI application: QImage works under it, but widgets and pixmaps would not.
QTEST_GUILESS_MAIN(TestCourseDownloads)
#include "tst_coursedownloads.moc"
