// Course cache tasks against the demo service: downloads into the per-user cache folder and
// packages unpacked into folders of the same name.
#include "coursecompressedcachetask.h"
#include "coursewarecachetaskfactory.h"
#include "demoserviceprocess.h"
#include "globaldownloadmanager.h"
#include "pdownloadmanager.h"
#include "ppathmanager.h"
#include "servicetrust.h"
#include "temphome.h"
#include "zipfixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QtTest>

using namespace KX;

namespace {
// The tests build the expected key and content suffix themselves, as 32 lower-case hex digits, so
// a changed naming scheme in the tasks fails here.
QString md5(const QByteArray &bytes) { return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()); }

// A file that cannot be opened reads as empty. The callers compare with non-empty content, so a
// missing file still fails the test.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// The slots share one demo service, one cache folder and the global download manager, and nothing
// is reset between them. Each download therefore uses a URL of its own, which gives it a cache
// path of its own.
class TestCourseCache : public QObject
{
    Q_OBJECT
private:
    // Declared before the demo process, so it is constructed first and destroyed last.
    TempHome m_home;
    DemoServiceProcess m_demo;
    // Grows with each serve() call and is sent whole, so files published by earlier tests stay in
    // the list.
    QJsonObject m_files;

    // The path must begin with "/": the slash is part of the key in m_files, but mid(1) drops it
    // before the path is joined to filesUrl(). A reply without a code counts as -1, and a failure
    // comes back as an empty URL.
    QString serve(const QString &path, const QByteArray &bytes)
    {
        m_files.insert(path, QJsonObject{{"type", "application/zip"}, {"base64", QString::fromLatin1(bytes.toBase64())}});
        const QJsonObject r = m_demo.control(QStringLiteral("item"), {{"name", "files"}, {"value", m_files}});
        return r.value(QStringLiteral("code")).toInt(-1) == 0 ? m_demo.filesUrl() + path.mid(1) : QString();
    }
    // The task is returned even if the manager did not accept it. It is then not started, and the
    // caller notices only when its wait times out.
    QSharedPointer<CourseCacheTask> start(const CourseCacheInfo &info)
    {
        QSharedPointer<CourseCacheTask> task = CoursewareCacheTaskFactory::createSharedTask(info);
        if (task && GlobalDownloadManager::instance()->addDownloadTask(task))
            task->start();
        return task;
    }

private slots:
    // A failed check here makes Qt Test skip the remaining slots. The service starts first because
    // the description file's path is taken from it, and the variable is set before
    // InstallServiceTrust() runs.
    void initTestCase()
    {
        QVERIFY2(m_demo.start(), qPrintable(m_demo.errorString()));
        qputenv("TAVRIN_SERVICE_FILE", m_demo.descriptionFile().toUtf8());
        QVERIFY(InstallServiceTrust());
        PDownloadManager::install();
    }

    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        // "none" means the factory returns a null task, "package" a CourseCompressedCacheTask, and
        // "plain" some other CourseCacheTask.
        QTest::addColumn<QString>("kind");
        QTest::newRow("document") << "lesson.pdf" << "https://cdn.example/a/lesson.pdf" << "plain";
        QTest::newRow("package") << "pack.zip" << "https://cdn.example/a/pack.zip" << "package";
        QTest::newRow("upper-case ending is a plain file") << "pack.ZIP" << "https://cdn.example/a/pack.ZIP" << "plain";
        QTest::newRow("mixed-case ending is a plain file") << "pack.Zip" << "https://cdn.example/a/pack.Zip" << "plain";
        QTest::newRow("empty name") << "" << "https://cdn.example/a/pack.zip" << "none";
        QTest::newRow("empty url") << "pack.zip" << "" << "none";
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(QString, url);
        QFETCH(QString, kind);
        const CourseCacheInfo info(name, url);
        // An empty URL must give an empty key, not the MD5 of zero bytes.
        QCOMPARE(info.key, url.isEmpty() ? QString() : md5(url.toUtf8()));
        // The path is built even for rows that get no task: an empty name gives "/V1__" followed
        // by the key.
        QCOMPARE(CourseCacheTask::cachePath(info),
                 PPathManager::getInstance()->getCachePath() + QStringLiteral("/V1_") + name + "_" + info.key);
        // The URL decides, not the name, and the comparison is case-sensitive. The "empty name"
        // row still counts as a zip although no task is made for it.
        QCOMPARE(isCourseCacheZip(info), url.endsWith(QLatin1String(".zip")));
        const QSharedPointer<CourseCacheTask> task = CoursewareCacheTaskFactory::createSharedTask(info);
        QCOMPARE(task.isNull(), kind == QLatin1String("none"));
        if (task) {
            QCOMPARE(qobject_cast<CourseCompressedCacheTask *>(task.data()) != nullptr, kind == QLatin1String("package"));
            QCOMPARE(task->localPath(), CourseCacheTask::cachePath(info));
            QVERIFY(!task->isStarted());
        }
    }

    void keys()
    {
        const CourseCacheInfo a(QStringLiteral("x.pdf"), QStringLiteral("https://cdn.example/1/x.pdf"));
        const CourseCacheInfo same(QStringLiteral("x.pdf"), QStringLiteral("https://cdn.example/1/x.pdf"));
        const CourseCacheInfo other(QStringLiteral("x.pdf"), QStringLiteral("https://cdn.example/2/x.pdf"));
        QCOMPARE(CourseCacheTask::cachePath(a), CourseCacheTask::cachePath(same));
        // The name is the same, but the key hashes the whole URL, so "/1/" and "/2/" give separate
        // cache paths.
        QVERIFY(CourseCacheTask::cachePath(a) != CourseCacheTask::cachePath(other));
        CourseCacheInfo kept = a;
        // Setting an empty URL keeps the old key while the info turns invalid, so a non-empty key
        // alone does not prove that an info is usable.
        kept.set(QStringLiteral("y.pdf"), QString());
        QCOMPARE(kept.key, a.key);
        QVERIFY(!kept.isValid());
    }

    void plainFileWithContentName()
    {
        const QByteArray content = "a converted page";
        const QString url = serve(QStringLiteral("/cdn/doc/page.pdf"), content);
        QVERIFY(!url.isEmpty());
        const CourseCacheInfo info(QStringLiteral("page.pdf"), url);
        QSharedPointer<CourseCacheTask> task = CoursewareCacheTaskFactory::createSharedTask(info);
        // Set before start(). The content's MD5 is then appended straight to the usual cache path,
        // with no separator between them.
        task->setRenameWithMd5();
        QSignalSpy finished(task.data(), &CourseCacheTask::finished);
        QVERIFY(GlobalDownloadManager::instance()->addDownloadTask(task));
        task->start();
        QVERIFY(finished.wait(15000));
        const QString expected = CourseCacheTask::cachePath(info) + md5(content);
        QCOMPARE(finished.first().first().toString(), expected);
        QCOMPARE(readAll(expected), content);
        // The path without the suffix must be gone, so looking up the plain cachePath() does not
        // find this download.
        QVERIFY(!QFileInfo::exists(CourseCacheTask::cachePath(info)));
    }

    void packageBecomesFolder()
    {
        const QString url = serve(QStringLiteral("/cdn/a/pack.zip"),
                                  ZipFixture::bytes({{"index.html", "<p>page</p>", 0, false}, {"img\\a.png", "png", 0, false}}));
        const CourseCacheInfo info(QStringLiteral("pack.zip"), url);
        // A folder left by an earlier run is emptied before unpacking.
        const QString leftover = CourseCompressedCacheTask::extractionPath(info);
        // The folder and its stale file must exist before the task starts, or the check for
        // stale.txt at the end would prove nothing.
        QVERIFY(QDir().mkpath(leftover));
        QFile stale(leftover + QStringLiteral("/stale.txt"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();

        QSharedPointer<CourseCacheTask> task = start(info);
        // The spies are attached after start(), so the test relies on the signals arriving later,
        // while wait() runs the event loop.
        QSignalSpy finished(task.data(), &CourseCacheTask::finished);
        QSignalSpy failed(task.data(), &CourseCacheTask::taskNetError);
        QVERIFY(finished.wait(15000));
        QCOMPARE(failed.count(), 0);
        const QString path = CourseCacheTask::cachePath(info);
        // The reported path is the ordinary cache path, which now names a folder instead of the
        // downloaded zip.
        QCOMPARE(finished.first().first().toString(), path);
        QVERIFY(QFileInfo(path).isDir());
        QVERIFY(CourseCacheTask::isCached(info));
        QCOMPARE(readAll(path + QStringLiteral("/index.html")), QByteArray("<p>page</p>"));
        // The entry was named with a backslash, so finding it under img/ shows that the separator
        // was converted.
        QCOMPARE(readAll(path + QStringLiteral("/img/a.png")), QByteArray("png"));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("/stale.txt")));
        // The extraction folder is only a stage on the way: after success the content is at the
        // cache path alone.
        QVERIFY(!QFileInfo::exists(leftover));
        QVERIFY(!GlobalDownloadManager::instance()->contains(path));
    }

    void failedUnpackLeavesNothing()
    {
        // The bytes start with a zip entry signature but have no central directory. The download
        // succeeds, and the failure comes from unpacking.
        const QString url = serve(QStringLiteral("/cdn/bad/broken.zip"), QByteArrayLiteral("PK\x03\x04 this is not a zip"));
        const CourseCacheInfo info(QStringLiteral("broken.zip"), url);
        QSharedPointer<CourseCacheTask> task = start(info);
        QSignalSpy finished(task.data(), &CourseCacheTask::finished);
        QSignalSpy failed(task.data(), &CourseCacheTask::taskNetError);
        // Qt Test fails the slot if this message never appears, which confirms that the unpack
        // step was reached.
        QTest::ignoreMessage(QtCriticalMsg, "Uncompress Course Cache Failed");
        QVERIFY(failed.wait(15000));
        QCOMPARE(finished.count(), 0);
        const QString path = CourseCacheTask::cachePath(info);
        QCOMPARE(failed.first().at(0).toString(), path);
        // A failed unpack is reported through taskNetError with code -1 and an empty text.
        QCOMPARE(failed.first().at(1).toInt(), -1);
        QCOMPARE(failed.first().at(2).toString(), QString());
        // Neither the zip, its ".tmp" file nor the extraction folder may remain, and the manager
        // must have let go of the path, so that the item does not pass for cached.
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".tmp")));
        QVERIFY(!QFileInfo::exists(CourseCompressedCacheTask::extractionPath(info)));
        QVERIFY(!CourseCacheTask::isCached(info));
        QVERIFY(!GlobalDownloadManager::instance()->contains(path));
    }

    void twoPackagesOfOneNameStayApart()
    {
        // Enough entries in each that the two unpackings overlap on the pool.
        QList<ZipFixture::Entry> first;
        QList<ZipFixture::Entry> second;
        for (int i = 0; i < 200; ++i) {
            const QByteArray name = "page" + QByteArray::number(i) + ".html";
            first.append({name, "first " + QByteArray::number(i), 0, false});
            second.append({name, "second " + QByteArray::number(i), 0, false});
        }
        // The extra file makes the counts differ, 201 against 200, so files leaking from one
        // package into the other change a count.
        first.append({"only-first.txt", "1", 0, false});
        const CourseCacheInfo a(QStringLiteral("same.zip"), serve(QStringLiteral("/cdn/one/same.zip"), ZipFixture::bytes(first)));
        const CourseCacheInfo b(QStringLiteral("same.zip"), serve(QStringLiteral("/cdn/two/same.zip"), ZipFixture::bytes(second)));
        QVERIFY(CourseCompressedCacheTask::extractionPath(a) != CourseCompressedCacheTask::extractionPath(b));
        QSharedPointer<CourseCacheTask> ta = start(a);
        QSharedPointer<CourseCacheTask> tb = start(b);
        QSignalSpy fa(ta.data(), &CourseCacheTask::finished);
        QSignalSpy fb(tb.data(), &CourseCacheTask::finished);
        // Either package may finish first, so both counters are polled together instead of waiting
        // on one spy after the other.
        QTRY_VERIFY_WITH_TIMEOUT(fa.count() == 1 && fb.count() == 1, 15000);
        const QString pa = CourseCacheTask::cachePath(a);
        const QString pb = CourseCacheTask::cachePath(b);
        QCOMPARE(QDir(pa).entryList(QDir::Files).size(), 201);
        QCOMPARE(QDir(pb).entryList(QDir::Files).size(), 200);
        // Samples pages 0, 37, 74, 111, 148 and 185. The names are equal in both packages, so only
        // the content tells them apart.
        for (int i = 0; i < 200; i += 37) {
            const QString name = QStringLiteral("/page%1.html").arg(i);
            QCOMPARE(readAll(pa + name), "first " + QByteArray::number(i));
            QCOMPARE(readAll(pb + name), "second " + QByteArray::number(i));
        }
    }
};

QTEST_GUILESS_MAIN(TestCourseCache)
#include "tst_coursecache.moc"
