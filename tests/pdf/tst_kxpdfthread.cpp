// The render thread: newest request first, duplicates dropped, one report per request, and the
// renderer's output.
#include "kxkey.h"
#include "kxpdffileinfo.h"
#include "kxpdfmanager.h"
#include "kxpdfreaderthread.h"
#include "kxpdfutils.h"
#include "pdffixtures.h"
#include "renderedkeys.h"
#include "temphome.h"

#include <QFile>
#include <QImage>
#include <QtTest>

#include <memory>
#include <mutex>

// Tests the render thread and the renderer below the reader, with keys built by hand. Work added
// through the manager goes to the thread, which takes the newest request first and reports a
// request even when no file came of it. A result lies at the key's lock path, where the checks
// look for it. The cases share one sample PDF, made in initTestCase(), and take the poppler mutex
// to stop the thread or to open and drop a document.
class TestKXPdfThread : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void newestFirstAndDuplicatesDropped();
    void deletedFileIsReportedWithoutAFile();
    void renderIsExactlyTheAskedSize_data();
    void renderIsExactlyTheAskedSize();
    void renderFailures();
    void logLevels();

private:
    KXKey key(int page, QSize size) const;
    // Made in initTestCase() and kept for the later cases, since m_pdf lies inside it.
    std::unique_ptr<TempHome> m_home;
    QString m_pdf;
    KXPdfFileInfo m_info;
};

void TestKXPdfThread::initTestCase()
{
    m_home = std::make_unique<TempHome>();
    m_pdf = m_home->path() + "/sample.pdf";
    QVERIFY(PdfFixtures::writeSample(m_pdf));
    QVERIFY(KXPdfUtils::loadFileInfo(m_pdf, m_info));
}

// Keys from here differ only in page and size and start at the default scale of 100.
KXKey TestKXPdfThread::key(int page, QSize size) const
{
    return KXKey(page, size, m_info.pageCount, m_pdf, m_info.md5);
}

void TestKXPdfThread::newestFirstAndDuplicatesDropped()
{
    KXPdfReaderThread *thread = KXPdfManager::getInstance()->readerThread();
    RenderedKeys finished;
    QtMessages messages;
    const KXKey blocker = key(0, QSize(40, 40));
    const KXKey a = key(0, QSize(41, 41)), b = key(1, QSize(42, 42)), c = key(2, QSize(43, 43));
    {
        // While the test holds poppler, the thread waits inside its first request.
        std::lock_guard<std::mutex> poppler(KXPdfUtils::popplerLock());
        KXPdfManager::getInstance()->addWork(blocker);
        // Wait until blocker has been taken: queued beside the others it would be the oldest and
        // come last.
        QTRY_COMPARE(thread->queuedCount(), 0);
        KXPdfManager::getInstance()->addWork(a);
        KXPdfManager::getInstance()->addWork(b);
        KXKey again = a;
        again.scale = 70; // another scale is still the same request
        KXPdfManager::getInstance()->addWork(again);
        KXPdfManager::getInstance()->addWork(c);
        QCOMPARE(thread->queuedCount(), 3);
        QCOMPARE(messages.count(QtCriticalMsg, "[KXPDF] key is in work list,id=" + again.toString()), 1);
    }
    QTRY_COMPARE(finished.count(), 4);
    QCOMPARE(finished.keys, (QList<KXKey>{blocker, c, b, a}));
    for (const KXKey &k : qAsConst(finished.keys)) {
        // This holds for a as well, so the waiting request was kept and the one at 70 dropped.
        QCOMPARE(k.scale, 100);
        QVERIFY2(QFile::exists(k.lockPath()), qPrintable(k.lockPath()));
    }
}

void TestKXPdfThread::deletedFileIsReportedWithoutAFile()
{
    const QString copy = m_home->path() + "/gone.pdf";
    QVERIFY(QFile::copy(m_pdf, copy));
    // The copy has the same bytes as the sample, so the sample's digest holds here too.
    const KXKey gone(0, QSize(50, 70), m_info.pageCount, copy, m_info.md5);
    QVERIFY(QFile::remove(copy));
    RenderedKeys finished;
    KXPdfManager::getInstance()->addWork(gone);
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.last(), gone);
    QVERIFY(!QFile::exists(gone.lockPath()));
    QVERIFY(!QFile::exists(gone.pngPath()));
}

void TestKXPdfThread::renderIsExactlyTheAskedSize_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QColor>("centre");
    QTest::newRow("page 1, white paper") << 0 << QSize(800, 1131) << 100 << QColor(Qt::white);
    QTest::newRow("page 2, filled") << 1 << QSize(800, 1131) << 100 << PdfFixtures::fillColour();
    // 333 x 100 is far from the shape of the 595 x 842 page, so the page must be stretched to the
    // asked size.
    QTest::newRow("page 2, other aspect") << 1 << QSize(333, 100) << 100 << PdfFixtures::fillColour();
    QTest::newRow("page 2, at 70 percent") << 1 << QSize(800, 1131) << 70 << PdfFixtures::fillColour();
}

void TestKXPdfThread::renderIsExactlyTheAskedSize()
{
    QFETCH(int, page);
    QFETCH(QSize, size);
    QFETCH(int, scale);
    QFETCH(QColor, centre);
    KXKey k = key(page, size);
    k.scale = scale;
    // An output left by an earlier render could pass for this one's.
    QFile::remove(k.lockPath());
    {
        // The document is opened under the mutex and render() is called with it free. It is locked
        // again at the end because opened, declared later, is destroyed before poppler and so
        // while the mutex is held.
        std::unique_lock<std::mutex> poppler(KXPdfUtils::popplerLock());
        auto opened = KXPdfUtils::openDocument(m_pdf);
        QVERIFY(opened);
        poppler.unlock();
        QVERIFY(KXPdfUtils::render(opened->document.get(), k));
        poppler.lock();
    }
    const QImage image(k.lockPath());
    // At 70 percent, 800 x 1131 becomes 560 x 792.
    QCOMPARE(image.size(), k.renderSize());
    QCOMPARE(QColor(image.pixel(0, 0)), page == 0 ? QColor(Qt::white) : centre);
    QCOMPARE(QColor(image.pixel(image.width() / 2, image.height() / 2)), centre);
    // The last pixel, 799, 1130 at full size, shows that the drawing reaches the far corner.
    QCOMPARE(QColor(image.pixel(image.width() - 1, image.height() - 1)), centre);
}

void TestKXPdfThread::renderFailures()
{
    std::unique_lock<std::mutex> poppler(KXPdfUtils::popplerLock());
    auto opened = KXPdfUtils::openDocument(m_pdf);
    QVERIFY(opened);
    poppler.unlock();
    QVERIFY(!KXPdfUtils::render(nullptr, key(0, QSize(10, 10))));
    QVERIFY(!KXPdfUtils::render(opened->document.get(), key(3, QSize(10, 10))));
    // A plain file where the cache folder should be: the PNG cannot be written.
    const QString pdf = m_home->path() + "/blocked/book.pdf";
    QVERIFY(QDir().mkpath(m_home->path() + "/blocked"));
    QFile plain(m_home->path() + "/blocked/cache_" + m_info.md5);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    // No book.pdf is made: render() draws the document already open and needs the key's path only
    // to place the PNG.
    const KXKey blocked(0, QSize(10, 10), m_info.pageCount, pdf, m_info.md5);
    QVERIFY(!KXPdfUtils::render(opened->document.get(), blocked));
    poppler.lock();
}

// Level 0 is logged as debug, 4 as info and 1 as critical; 7, which is none of these, also goes
// out as critical.
void TestKXPdfThread::logLevels()
{
    QtMessages messages;
    KXPdfUtils::log(0, "d");
    KXPdfUtils::log(4, "i");
    KXPdfUtils::log(1, "c");
    KXPdfUtils::log(7, "other");
    QCOMPARE(messages.count(QtDebugMsg, "[KXPDF] d"), 1);
    QCOMPARE(messages.count(QtInfoMsg, "[KXPDF] i"), 1);
    QCOMPARE(messages.count(QtCriticalMsg, "[KXPDF] c"), 1);
    QCOMPARE(messages.count(QtCriticalMsg, "[KXPDF] other"), 1);
}

QTEST_MAIN(TestKXPdfThread)
#include "tst_kxpdfthread.moc"
