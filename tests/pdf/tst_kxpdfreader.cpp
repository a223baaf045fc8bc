// The reader: open, close and pause, page requests and their order, the caches and the retry
// ladder, against PDFs made at test time.
#include "kxkey.h"
#include "kxpdfmanager.h"
#include "kxpdfreader.h"
#include "kxpdfreaderprivate.h"
#include "kxpdfreaderthread.h"
#include "kxpdfutils.h"
#include "pdffixtures.h"
#include "renderedkeys.h"
#include "temphome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <mutex>

namespace {

// Drives the reader against PDFs written to a temporary home. A page request waits in the reader's
// own list, goes to the render thread one at a time, comes out under a lock name and is moved to
// its final name by a reader that takes it. Many cases build KXPdfReaderPrivate directly to check
// its lists, scales and flags. The readers share one render thread and one poppler mutex, so
// holding that mutex stops rendering while requests pile up in a known order.
KXPdfReaderThread *renderThread()
{
    return KXPdfManager::getInstance()->readerThread();
}

// Works the digest out apart from KXPdfUtils, so log lines and cache folder names are checked
// against an independent value. An unreadable file gives a null string.
QString md5Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex();
}

// Puts a plain file where the cache folder belongs, so no rendered page can be saved although the
// PDF stays readable. Call it before the folder exists: a folder cannot be opened for writing.
bool blockCacheFolder(const QString &pdf, const QString &md5)
{
    QFile plain(QFileInfo(pdf).absolutePath() + "/cache_" + md5);
    return plain.open(QIODevice::WriteOnly) && plain.write("not a folder") > 0;
}

// The list tests give each request its own width, so a row of widths shows the order of the keys.
QList<int> widths(const QList<KXKey> &keys)
{
    QList<int> out;
    for (const KXKey &k : keys)
        out << k.size.width();
    return out;
}

// Holds poppler so that the render thread waits inside a request of a file no reader has open;
// later requests stay queued in the order they came.
class RenderThreadHeld
{
public:
    // The initialiser takes the lock before the body queues the request, so the render thread
    // cannot get past it. The file held.pdf is not needed.
    explicit RenderThreadHeld(const QString &folder) : m_locker(KXPdfUtils::popplerLock())
    {
        KXPdfManager::getInstance()->addWork(KXKey(0, QSize(7, 7), 1, folder + "/held.pdf", "held"));
    }
    // An empty queue means the thread has taken the held request and is stopped at the mutex.
    // Without this wait a later request could overtake it, because the newest goes first.
    bool waitTaken() { return QTest::qWaitFor([] { return renderThread()->queuedCount() == 0; }); }
    // Call it at most once: unlocking a unique_lock that no longer owns its mutex throws.
    void release() { m_locker.unlock(); }

private:
    std::unique_lock<std::mutex> m_locker;
};

} // namespace

class TestKXPdfReader : public QObject
{
    Q_OBJECT
private slots:
    void defaultsBeforeOpen();
    void open_data();
    void open();
    void digestOfUnreadableFile();
    void openOfAnotherPathKeepsTheFirst();
    void closePausesAndOpenResumes();
    void pageIsExactlyTheAskedSize();
    void twoReadersShareAFinishedPage();
    void destroyedReaderReceivesNothing();
    void deletedFileGivesNoImage();
    void requestListOrderAndCap();
    void memoryCacheKeepsThree();
    void retryLadderEndsAt34();
    void reducedScaleIsDelivered();
};

void TestKXPdfReader::defaultsBeforeOpen()
{
    // With no file path, a cache folder would land in the working directory. Comparing with a list
    // taken first tolerates folders that were already there.
    const QStringList strayBefore = QDir::current().entryList({"cache_*"});
    KXPdfReader reader;
    QCOMPARE(reader.getVersion(), QStringLiteral("1.0.0"));
    QVERIFY(!reader.isOpen());
    QCOMPARE(reader.getPageCount(), 0);
    QCOMPARE(reader.getDefaultPageSize(), QSizeF(1, 1));
    QVERIFY(reader.getFilePath().isEmpty());
    QVERIFY(reader.getPagePixmap(0, QSize(100, 100), true).isNull());
    QCOMPARE(QDir::current().entryList({"cache_*"}), strayBefore);
}

void TestKXPdfReader::open_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<QSizeF>("pageSize");
    QTest::newRow("sample") << "sample" << "lesson.pdf" << true << 3 << QSizeF(595, 842);
    QTest::newRow("non-ASCII path") << "sample" << "课件 één/第1课.pdf" << true << 3 << QSizeF(595, 842);
    // poppler gives a page without an area the Letter size; such a file still opens.
    QTest::newRow("page 0 of 0 x 0") << "zero" << "zero.pdf" << true << 1 << QSizeF(612, 792);
    QTest::newRow("random bytes") << "random" << "noise.pdf" << false << 0 << QSizeF(1, 1);
    QTest::newRow("password-locked") << "locked" << "locked.pdf" << false << 0 << QSizeF(1, 1);
    QTest::newRow("missing file") << "none" << "missing.pdf" << false << 0 << QSizeF(1, 1);
    QTest::newRow("a folder") << "folder" << "folder.pdf" << false << 0 << QSizeF(1, 1);
}

void TestKXPdfReader::open()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(bool, opens);
    QFETCH(int, pageCount);
    QFETCH(QSizeF, pageSize);
    TempHome home;
    const QString path = home.path() + "/" + name;
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    if (kind == "sample")
        QVERIFY(PdfFixtures::writeSample(path));
    else if (kind == "zero")
        QVERIFY(PdfFixtures::writeZeroSizePage(path));
    else if (kind == "random")
        QVERIFY(PdfFixtures::writeRandomBytes(path));
    else if (kind == "locked")
        QVERIFY(PdfFixtures::writeLocked(path));
    else if (kind == "folder")
        QVERIFY(QDir().mkpath(path));

    QtMessages messages;
    KXPdfReader reader;
    QCOMPARE(reader.open(path), opens);
    QCOMPARE(reader.isOpen(), opens);
    QCOMPARE(reader.getPageCount(), pageCount);
    QCOMPARE(reader.getDefaultPageSize(), pageSize);
    if (opens) {
        QCOMPARE(reader.getFilePath(), path);
        const QString md5 = md5Of(path);
        QCOMPARE(md5.size(), 32);
        QCOMPARE(messages.count(QtInfoMsg,
                                QStringLiteral("[KXPDF] open file=T,md5=%1,pageCount=%2,(w:%3h:%4),path=%5")
                                    .arg(md5)
                                    .arg(pageCount)
                                    .arg(pageSize.width())
                                    .arg(pageSize.height())
                                    .arg(path)),
                 1);
    } else {
        QVERIFY(reader.getFilePath().isEmpty());
        QCOMPARE(messages.count(QtInfoMsg, "[KXPDF] open file=F,"), 1);
        QCOMPARE(messages.count(QtInfoMsg, "[KXPDF] open file is error," + path), 1);
        // A closed reader asks for nothing.
        QVERIFY(reader.getPagePixmap(0, QSize(10, 10), true).isNull());
        QCOMPARE(renderThread()->queuedCount(), 0);
    }
}

// Compares fileMd5() with a digest of the same bytes in memory, then checks that a missing file
// and a folder give a null string rather than the digest of no data.
void TestKXPdfReader::digestOfUnreadableFile()
{
    TempHome home;
    const QString path = home.path() + "/abc.bin";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray bytes;
    // 12305 bytes: three blocks of 4096 and 17 more, so a digest that reads in such blocks must
    // also take in a short last one.
    for (int i = 0; i < 3 * 4096 + 17; ++i)
        bytes += char(i * 31);
    file.write(bytes);
    file.close();
    QCOMPARE(KXPdfUtils::fileMd5(path),
             QString(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
    QVERIFY(KXPdfUtils::fileMd5(home.path() + "/missing").isNull());
    QVERIFY(KXPdfUtils::fileMd5(home.path()).isNull());
}

// An open reader stays with its first path: another path returns false and changes nothing, while
// the first path returns true without a new read.
void TestKXPdfReader::openOfAnotherPathKeepsTheFirst()
{
    TempHome home;
    const QString first = home.path() + "/first.pdf", second = home.path() + "/second.pdf";
    QVERIFY(PdfFixtures::writeSample(first));
    QVERIFY(PdfFixtures::writeZeroSizePage(second));
    KXPdfReader reader;
    QVERIFY(reader.open(first));
    QtMessages messages;
    QVERIFY(!reader.open(second));
    QCOMPARE(messages.count(QtInfoMsg, "[KXPDF] open refused,path=" + second), 1);
    QCOMPARE(reader.getFilePath(), first);
    QCOMPARE(reader.getPageCount(), 3);
    QVERIFY(reader.isOpen());

    // The same path again is the file already open: it is not read or hashed again.
    QFile::remove(first);
    // QFile::copy does not overwrite, hence the remove. The path now holds a one-page file, so the
    // page count of 3 below can only be what the reader remembers.
    QVERIFY(QFile::copy(second, first));
    messages.clear();
    QVERIFY(reader.open(first));
    QCOMPARE(messages.count(QtInfoMsg, "open file="), 0);
    QCOMPARE(reader.getPageCount(), 3);
}

// Here close() is a pause: the document stays open, but waiting requests, reduced scales and
// cached images go and the re-read timer stops. An open() of the same path lifts the pause without
// logging a second opening.
void TestKXPdfReader::closePausesAndOpenResumes()
{
    TempHome home;
    const QString pdf = home.path() + "/book.pdf";
    QVERIFY(PdfFixtures::writeSample(pdf));
    KXPdfReaderPrivate d(nullptr);
    QVERIFY(!d.m_rereadTimer.isActive());
    QVERIFY(d.open(pdf));
    QVERIFY(d.m_rereadTimer.isActive());
    QCOMPARE(d.m_rereadTimer.interval(), 2000);
    const KXKey key(1, QSize(20, 20), 3, pdf, d.m_fileInfo.md5);
    d.m_rereadList << key;
    d.m_scaleMap.insert(key, 70);
    d.m_runningReaderHList << key;
    d.addToMemoryCache(QImage(1, 1, QImage::Format_RGB32), key);

    QtMessages messages;
    d.close();
    QVERIFY(d.m_isOpen);
    QVERIFY(d.m_isPause);
    QVERIFY(!d.m_rereadTimer.isActive());
    QVERIFY(d.m_rereadList.isEmpty() && d.m_scaleMap.isEmpty() && d.m_runningReaderHList.isEmpty()
            && d.m_pixmapCache.isEmpty());
    QCOMPARE(messages.count(QtInfoMsg, "m_fileInfo=" + d.m_fileInfo.toString()), 1);

    QVERIFY(d.open(pdf));
    QVERIFY(!d.m_isPause);
    QVERIFY(d.m_rereadTimer.isActive());
    QCOMPARE(messages.count(QtInfoMsg, "open file="), 0);
}

void TestKXPdfReader::pageIsExactlyTheAskedSize()
{
    TempHome home;
    const QString pdf = home.path() + "/课件/第一课.pdf";
    QVERIFY(QDir().mkpath(home.path() + "/课件"));
    QVERIFY(PdfFixtures::writeSample(pdf));
    KXPdfReader reader;
    QSignalSpy finished(&reader, &KXPdfReader::sigReadFinished);
    QVERIFY(reader.open(pdf));
    const QSize size(800, 1131);
    QVERIFY(reader.getPagePixmap(0, size, true).isNull());
    QVERIFY(finished.wait());
    QCOMPARE(finished.takeFirst(), (QList<QVariant>{0, size}));
    const QImage first = reader.getPagePixmap(0, size, true);
    QCOMPARE(first.size(), size);
    QCOMPARE(QColor(first.pixel(0, 0)), QColor(Qt::white));

    QVERIFY(reader.getPagePixmap(1, size, true).isNull());
    QVERIFY(finished.wait());
    const QImage second = reader.getPagePixmap(1, size, true);
    QCOMPARE(second.size(), size);
    QCOMPARE(QColor(second.pixel(400, 565)), PdfFixtures::fillColour());
    const QString md5 = md5Of(pdf);
    QVERIFY(QFile::exists(home.path() + "/课件/cache_" + md5 + "/V1_0001_w_800_h_1131_p1_s100.png"));
    // The lock name is only for a result that no reader has taken yet, so none is left after
    // delivery.
    QVERIFY(!QFile::exists(home.path() + "/课件/cache_" + md5 + "/V1_0001_w_800_h_1131_p1_s100_lock.png"));

    // The same page at another size is another file; the first stays.
    QVERIFY(reader.getPagePixmap(1, QSize(400, 565), true).isNull());
    QVERIFY(finished.wait());
    QVERIFY(QFile::exists(home.path() + "/课件/cache_" + md5 + "/V1_0001_w_400_h_565_p1_s100.png"));
    QVERIFY(QFile::exists(home.path() + "/课件/cache_" + md5 + "/V1_0001_w_800_h_1131_p1_s100.png"));

    // Another reader of the file takes the page from disk without asking for it.
    KXPdfReader other;
    QVERIFY(other.open(pdf));
    const QImage fromDisk = other.getPagePixmap(1, size, false);
    QCOMPARE(fromDisk.size(), size);
    QCOMPARE(fromDisk.pixel(400, 565), second.pixel(400, 565));
}

// Two readers want the same page of the same file while the render thread is held. Only one
// request is queued, yet its result must reach both: each ends its reading state, signals once and
// caches the image.
void TestKXPdfReader::twoReadersShareAFinishedPage()
{
    TempHome home;
    const QString pdf = home.path() + "/shared.pdf";
    QVERIFY(PdfFixtures::writeSample(pdf));
    KXPdfReader r1, r2;
    KXPdfReaderPrivate d1(&r1), d2(&r2);
    QVERIFY(d1.open(pdf));
    QVERIFY(d2.open(pdf));
    QSignalSpy s1(&r1, &KXPdfReader::sigReadFinished), s2(&r2, &KXPdfReader::sigReadFinished);
    QtMessages messages;
    // Declared after the readers, so it is destroyed first and frees the render thread if a check
    // returns early.
    RenderThreadHeld held(home.path());
    QVERIFY(held.waitTaken());
    QVERIFY(d1.getPagePixmap(2, QSize(60, 85), true).isNull());
    QVERIFY(d2.getPagePixmap(2, QSize(60, 85), true).isNull());
    // The second request of the same page waits on the first one's result.
    QCOMPARE(messages.count(QtCriticalMsg, "[KXPDF] key is in work list,id="), 1);
    QVERIFY(d1.m_isReading && d2.m_isReading);
    held.release();
    // One of the readers handles the result first and moves the lock file away; the other must
    // still get its image.
    QTRY_VERIFY(!d1.m_isReading && !d2.m_isReading);
    QTRY_COMPARE(s1.count(), 1);
    QTRY_COMPARE(s2.count(), 1);
    QCOMPARE(s2.at(0), (QList<QVariant>{2, QSize(60, 85)}));
    QCOMPARE(d1.m_pixmapCache.size(), 1);
    QCOMPARE(d2.m_pixmapCache.size(), 1);
    QCOMPARE(d2.m_pixmapCache.at(0).image.size(), QSize(60, 85));
}

// Deletes a reader while its request is inside the render thread: the render still runs to its end
// and is reported, with nobody left to deliver it to.
void TestKXPdfReader::destroyedReaderReceivesNothing()
{
    TempHome home;
    const QString pdf = home.path() + "/gone.pdf";
    QVERIFY(PdfFixtures::writeSample(pdf));
    auto *reader = new KXPdfReader;
    QVERIFY(reader->open(pdf));
    QSignalSpy delivered(reader, &KXPdfReader::sigReadFinished);
    RenderedKeys rendered;
    const KXKey key(0, QSize(90, 90), 3, pdf, md5Of(pdf));
    {
        // With the mutex held the request can be taken but not finished, so the delete is sure to
        // fall within it. The block must end before the wait below, or the render could not
        // finish.
        std::lock_guard<std::mutex> poppler(KXPdfUtils::popplerLock());
        QVERIFY(reader->getPagePixmap(0, QSize(90, 90), true).isNull());
        QTRY_COMPARE(renderThread()->queuedCount(), 0);
        delete reader;
    }
    QTRY_COMPARE(rendered.count(), 1);
    // Runs any delivery still in the event queue, so that the count of 0 is not just too early a
    // look.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(delivered.count(), 0);
    // Nobody took the result to its final name.
    QVERIFY(QFile::exists(key.lockPath()));
    QVERIFY(!QFile::exists(key.pngPath()));
}

// The document was opened before its file went away, so only the render fails. The failure lowers
// the page's scale from 100 to 70 and puts the key on the re-read list; no signal is sent.
void TestKXPdfReader::deletedFileGivesNoImage()
{
    TempHome home;
    const QString pdf = home.path() + "/deleted.pdf";
    QVERIFY(PdfFixtures::writeSample(pdf));
    KXPdfReader reader;
    KXPdfReaderPrivate d(&reader);
    QVERIFY(d.open(pdf));
    QVERIFY(QFile::remove(pdf));
    QSignalSpy delivered(&reader, &KXPdfReader::sigReadFinished);
    RenderedKeys rendered;
    QVERIFY(d.getPagePixmap(0, QSize(30, 40), true).isNull());
    QTRY_VERIFY(rendered.count() == 1 && !d.m_isReading);
    const KXKey key = rendered.last();
    QVERIFY(!QFile::exists(key.lockPath()) && !QFile::exists(key.pngPath()));
    QCOMPARE(delivered.count(), 0);
    QCOMPARE(d.m_scaleMap.value(key), 70);
    QCOMPARE(d.m_rereadList, QList<KXKey>{key});
}

// Checks the reader's own request list, which is apart from the thread's queue. Its end is the
// most urgent place: a focused request goes there, a read-ahead goes before the last two, and six
// entries are the cap.
void TestKXPdfReader::requestListOrderAndCap()
{
    TempHome home;
    const QString pdf = home.path() + "/list.pdf";
    QVERIFY(PdfFixtures::writeSample(pdf));
    KXPdfReaderPrivate d(nullptr);
    QVERIFY(d.open(pdf));
    const QString md5 = d.m_fileInfo.md5;
    auto ask = [&](int w, bool focus) { return d.getPagePixmap(0, QSize(w, w), focus).isNull(); };
    {
        RenderThreadHeld held(home.path());
        QVERIFY(held.waitTaken());
        QVERIFY(ask(10, true)); // sent at once, stays in the list until its result
        QVERIFY(d.m_isReading);
        QVERIFY(ask(11, true));
        QVERIFY(ask(12, false)); // read-ahead goes before the last two
        // From 10, 11 the read-ahead of 12 gave 12, 10, 11; this one goes before the same last two
        // and gives 12, 13, 10, 11.
        QVERIFY(ask(13, false));
        QCOMPARE(widths(d.m_runningReaderHList), (QList<int>{12, 13, 10, 11}));
        QVERIFY(ask(12, true)); // asked again: moved to the end
        QCOMPARE(widths(d.m_runningReaderHList), (QList<int>{13, 10, 11, 12}));
        // 11 is taken out first, leaving 13, 10, 12, and is then put in at index 3 - 2 = 1.
        QVERIFY(ask(11, false)); // moved to two before the end
        QCOMPARE(widths(d.m_runningReaderHList), (QList<int>{13, 11, 10, 12}));
        QVERIFY(ask(14, true));
        QVERIFY(ask(15, true));
        QCOMPARE(d.m_runningReaderHList.size(), 6);
        // 13 is first in the list and about to be dropped, while 99 is in no request, so only 13
        // may vanish from the re-read list.
        d.m_rereadList << KXKey(0, QSize(13, 13), 3, pdf, md5) << KXKey(0, QSize(99, 99), 3, pdf, md5);
        QVERIFY(ask(16, true)); // the 7th drops the first, from the re-read list too
        QCOMPARE(widths(d.m_runningReaderHList), (QList<int>{11, 10, 12, 14, 15, 16}));
        QCOMPARE(widths(d.m_rereadList), QList<int>{99});
        QCOMPARE(renderThread()->queuedCount(), 1); // one key of a reader in flight at a time
        // A page outside the document or without a size is never asked for.
        QVERIFY(d.getPagePixmap(3, QSize(10, 10), true).isNull());
        QVERIFY(d.getPagePixmap(0, QSize(0, 10), true).isNull());
        QCOMPARE(d.m_runningReaderHList.size(), 6);
        held.release();
    }
    // The one in flight first, then the rest one by one, newest request first.
    QTRY_VERIFY(d.m_runningReaderHList.isEmpty() && !d.m_isReading);
    // 10 ends first, then 16, 15, 14, 12 and 11. The cache holds three, so the last three to
    // finish remain, oldest first.
    QCOMPARE(d.m_pixmapCache.size(), 3);
    QCOMPARE(widths(QList<KXKey>{d.m_pixmapCache.at(0).key, d.m_pixmapCache.at(1).key,
                                 d.m_pixmapCache.at(2).key}),
             (QList<int>{14, 12, 11}));
}

void TestKXPdfReader::memoryCacheKeepsThree()
{
    TempHome home;
    const QString pdf = home.path() + "/cache.pdf";
    QVERIFY(PdfFixtures::writeSample(pdf));
    KXPdfReaderPrivate d(nullptr);
    QVERIFY(d.open(pdf));
    // Pages already on disk: each lands in the memory cache.
    for (int w = 20; w < 24; ++w) {
        const KXKey key(0, QSize(w, w), 3, pdf, d.m_fileInfo.md5);
        QImage image(w, w, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(key.pngPath()));
        QCOMPARE(d.getPagePixmap(0, QSize(w, w), true).size(), QSize(w, w));
    }
    // Widths 20 to 23 went in; the fourth pushed out 20, the oldest.
    QCOMPARE(widths({d.m_pixmapCache.at(0).key, d.m_pixmapCache.at(1).key, d.m_pixmapCache.at(2).key}),
             (QList<int>{21, 22, 23}));
    // A hit is served from memory and does not reorder the cache.
    QVERIFY(QFile::remove(KXKey(0, QSize(21, 21), 3, pdf, d.m_fileInfo.md5).pngPath()));
    QCOMPARE(d.getPagePixmap(0, QSize(21, 21), true).size(), QSize(21, 21));
    // 21 stays first, so the order is that of arrival: the next new page would push it out
    // although it was just used.
    QCOMPARE(d.m_pixmapCache.at(0).key.size.width(), 21);
    QVERIFY(!d.m_isReading);
}

// Lets a page fail at each scale until the reader gives up. A failure takes 70 percent of the
// scale and drops the fraction: 100, 70, 49, 34 (from 34.3), then 23 (from 23.8), at which no
// request is made.
void TestKXPdfReader::retryLadderEndsAt34()
{
    TempHome home;
    const QString pdf = home.path() + "/ladder.pdf";
    QVERIFY(PdfFixtures::writeSample(pdf));
    KXPdfReader reader;
    KXPdfReaderPrivate d(&reader);
    QVERIFY(d.open(pdf));
    QVERIFY(blockCacheFolder(pdf, d.m_fileInfo.md5));
    QSignalSpy delivered(&reader, &KXPdfReader::sigReadFinished);
    RenderedKeys rendered;
    QtMessages messages;
    const QSize size(200, 283);
    QVERIFY(d.getPagePixmap(1, size, true).isNull());
    QList<int> scales;
    // The first pass sees the request made above. The timeouts of passes 1 to 3 send the page
    // again at 70, 49 and 34; that of pass 4 finds 23 and drops it.
    for (int attempt = 1; attempt <= 4; ++attempt) {
        QTRY_VERIFY(rendered.count() == attempt && !d.m_isReading);
        scales << rendered.last().scale;
        QCOMPARE(d.m_rereadList.size(), 1);
        d.onRereadTimeout(); // the timer's turn, without waiting for it
    }
    QCOMPARE(scales, (QList<int>{100, 70, 49, 34}));
    // This key has the default scale of 100 and still finds the entry, since keys are compared
    // without their scale.
    const KXKey key(1, size, 3, pdf, d.m_fileInfo.md5);
    QCOMPARE(d.m_scaleMap.value(key), 23);
    // At 23 the page is no longer asked for at all.
    QVERIFY(!d.m_isReading);
    QVERIFY(d.m_rereadList.isEmpty() && d.m_runningReaderHList.isEmpty());
    QVERIFY(d.getPagePixmap(1, size, true).isNull());
    QVERIFY(!d.m_isReading);
    QCOMPARE(delivered.count(), 0);
    QCOMPARE(messages.count(QtInfoMsg, "[KXPDF] reread key=V1_0001_w_200_h_283_p1_s49"), 1);
    QCOMPARE(messages.count(QtInfoMsg, "[KXPDF] scale key=V1_0001_w_200_h_283_p1_s70"), 1);
    // The first timeout lists the key with the scale it failed at, 100; the 70 for the next
    // attempt is held in m_scaleMap at that point.
    QCOMPARE(messages.count(QtInfoMsg,
                            "[KXPDF] onRereadTimeout;m_rereadList=1;m_rereadList=(V1_0001_w_200_h_283_p1_s100);"
                            "m_runningReaderHList=();reread key=V1_0001_w_200_h_283_p1_s100"),
             1);

    // A close forgets the reduced scales: the page starts again at full size.
    d.close();
    QVERIFY(d.open(pdf));
    QVERIFY(d.getPagePixmap(1, size, true).isNull());
    QTRY_VERIFY(rendered.count() == 5 && !d.m_isReading);
    QCOMPARE(rendered.last().scale, 100);

    // No re-read is queued for a failure that lands while paused.
    d.close();
    QCOMPARE(d.m_scaleMap.size(), 0);
    QVERIFY(d.open(pdf));
    QVERIFY(d.getPagePixmap(1, size, true).isNull());
    // No event loop runs between the request and this close, so the failure is handled while the
    // reader is paused. It must still end the reading state.
    d.close();
    QTRY_VERIFY(rendered.count() == 6 && !d.m_isReading);
    QVERIFY(d.m_rereadList.isEmpty());
}

// Lets the attempt at 100 fail and the one at 70 succeed, then checks that the smaller image is
// handed out for the size asked: 800 x 0.7 = 560, and 1131 x 0.7 = 791.7, rounded to 792.
void TestKXPdfReader::reducedScaleIsDelivered()
{
    TempHome home;
    const QString pdf = home.path() + "/seventy.pdf";
    QVERIFY(PdfFixtures::writeSample(pdf));
    KXPdfReader reader;
    KXPdfReaderPrivate d(&reader);
    QVERIFY(d.open(pdf));
    const QString folder = home.path() + "/cache_" + d.m_fileInfo.md5;
    QVERIFY(blockCacheFolder(pdf, d.m_fileInfo.md5));
    QSignalSpy delivered(&reader, &KXPdfReader::sigReadFinished);
    const QSize size(800, 1131);
    QVERIFY(d.getPagePixmap(1, size, true).isNull());
    // A scale entry shows that the failure has been handled. Only then may the folder be
    // unblocked, or the first attempt could succeed at 100.
    QTRY_VERIFY(!d.m_isReading && !d.m_scaleMap.isEmpty());
    QVERIFY(QFile::remove(folder)); // the folder can be made now

    QVERIFY(d.getPagePixmap(1, size, true).isNull());
    QVERIFY(delivered.wait());
    QCOMPARE(delivered.at(0), (QList<QVariant>{1, QSize(560, 792)}));
    QVERIFY(d.m_rereadList.isEmpty());
    const QImage image = d.getPagePixmap(1, size, true);
    QCOMPARE(image.size(), QSize(560, 792));
    QCOMPARE(QColor(image.pixel(280, 396)), PdfFixtures::fillColour());
    // The name keeps the asked 800 x 1131 and marks the reduction only by s70, so the same page at
    // 100 would be another file.
    QVERIFY(QFile::exists(folder + "/V1_0001_w_800_h_1131_p1_s70.png"));
    // Out of memory, the reduced page is found on disk under its scale.
    d.m_pixmapCache.clear();
    QCOMPARE(d.getPagePixmap(1, size, true).size(), QSize(560, 792));
    QVERIFY(!d.m_isReading);
}

QTEST_MAIN(TestKXPdfReader)
#include "tst_kxpdfreader.moc"
