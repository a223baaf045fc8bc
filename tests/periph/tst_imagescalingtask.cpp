/*
 * Runs image scaling tasks on the global thread pool and checks what they signal back. Each test
 * makes a task for a file in a temporary folder, attaches its spies, starts the task and then
 * waits in the event loop. The pictures have margins in another colour, so a wrong cut shows in
 * the pixels and not only in the size.
 */
#include "imagescalingtask.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

namespace {

// Red margins around a green middle square: the margins must be cut away.
QImage bandedPicture(int width, int height)
{
    // For 300 x 200 the square has a side of 200 and starts at x = 50, leaving 50 red columns on
    // each side.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter painter(&image);
    const int side = qMin(width, height);
    painter.fillRect((width - side) / 2, (height - side) / 2, side, side, Qt::green);
    return image;
}

bool allGreen(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Pure green is 0, 255, 0; the bounds leave some room for blending at the edges while
            // scaling.
            if (c.red() > 40 || c.green() < 200)
                return false;
        }
    }
    return true;
}

} // namespace

class TestImageScalingTask : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void centredSquare_data();
    void centredSquare();
    void createdOffTheGuiThread();
    void missingFile();
    void undecodableFile();
    void cacheKey();

private:
    QTemporaryDir m_dir;
};

// These files are shared by all tests in the class. The junk file is closed, and so written out,
// when the function ends.
void TestImageScalingTask::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(bandedPicture(300, 200).save(m_dir.filePath("wide.png")));
    QVERIFY(bandedPicture(120, 360).save(m_dir.filePath("tall.bmp")));
    // A suffix that names no format: the picture is found from its bytes.
    QVERIFY(bandedPicture(300, 200).save(m_dir.filePath("avatar.dat"), "PNG"));
    QFile junk(m_dir.filePath("junk.png"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
}

void TestImageScalingTask::centredSquare_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<QSize>("expected");

    QTest::newRow("wide to square") << "wide.png" << QSize(100, 100) << QSize(100, 100);
    QTest::newRow("tall to square") << "tall.bmp" << QSize(60, 60) << QSize(60, 60);
    // The result is a square with the longer side of the target: 80 x 40 gives 80 x 80.
    QTest::newRow("wide target") << "wide.png" << QSize(80, 40) << QSize(80, 80);
    QTest::newRow("high target") << "tall.bmp" << QSize(30, 50) << QSize(50, 50);
    QTest::newRow("format from data") << "avatar.dat" << QSize(64, 64) << QSize(64, 64);
}

void TestImageScalingTask::centredSquare()
{
    QFETCH(QString, file);
    QFETCH(QSize, target);
    QFETCH(QSize, expected);
    const QString path = m_dir.filePath(file);

    auto *task = new KX::ImageScalingTask(path, target);
    // The task deletes itself, so the raw pointer may dangle later; this one turns null instead.
    QPointer<KX::ImageScalingTask> alive(task);
    // The spies must be attached before the start, or a fast task could signal unseen.
    QSignalSpy finished(task, &KX::ImageScalingTask::taskFinished);
    QSignalSpy failed(task, &KX::ImageScalingTask::taskFailed);
    QThread *emittedOn = nullptr;
    // A direct connection runs the lambda on the emitting thread. A queued one would run it on the
    // test's own thread and prove nothing.
    connect(task, &KX::ImageScalingTask::taskFinished, this,
            [&emittedOn] { emittedOn = QThread::currentThread(); }, Qt::DirectConnection);
    QThreadPool::globalInstance()->start(task);

    QVERIFY(finished.wait(5000));
    QCOMPARE(failed.count(), 0);
    // The pixmap is made on the GUI thread.
    QCOMPARE(emittedOn, QCoreApplication::instance()->thread());
    const QPixmap pixmap = finished.at(0).at(0).value<QPixmap>();
    // The key is built from the requested size, not from the size of the square that comes out.
    QCOMPARE(finished.at(0).at(1).toString(), KX::ImageScalingTask::cacheKey(path, target));
    QCOMPARE(pixmap.size(), expected);
    QVERIFY(allGreen(pixmap.toImage()));
    // The task cleans itself up once the result is out.
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 2000);
}

// The constructor runs on a worker thread that has ended before the task starts. The task must
// still belong to the GUI thread, or its signal would have no running event loop to pass through.
void TestImageScalingTask::createdOffTheGuiThread()
{
    KX::ImageScalingTask *task = nullptr;
    QScopedPointer<QThread> worker(QThread::create([&task, this] {
        task = new KX::ImageScalingTask(m_dir.filePath("wide.png"), QSize(20, 20));
    }));
    worker->start();
    QVERIFY(worker->wait(5000));
    QVERIFY(task);
    // The pixmap is still made where pixmaps may be made.
    QCOMPARE(task->thread(), QCoreApplication::instance()->thread());
    QSignalSpy finished(task, &KX::ImageScalingTask::taskFinished);
    QThreadPool::globalInstance()->start(task);
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.at(0).at(0).value<QPixmap>().size(), QSize(20, 20));
}

// A file that isn't there ends in taskFailed. The other count is checked after the task is gone,
// when nothing more can come from it.
void TestImageScalingTask::missingFile()
{
    auto *task = new KX::ImageScalingTask(m_dir.filePath("gone.png"), QSize(10, 10));
    QPointer<KX::ImageScalingTask> alive(task);
    QSignalSpy finished(task, &KX::ImageScalingTask::taskFinished);
    QSignalSpy failed(task, &KX::ImageScalingTask::taskFailed);
    QThreadPool::globalInstance()->start(task);
    QVERIFY(failed.wait(5000));
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 2000);
    QCOMPARE(finished.count(), 0);
}

// A file that exists but can't be decoded still counts as finished, with a null pixmap, so a
// receiver has to check for that.
void TestImageScalingTask::undecodableFile()
{
    auto *task = new KX::ImageScalingTask(m_dir.filePath("junk.png"), QSize(10, 10));
    QSignalSpy finished(task, &KX::ImageScalingTask::taskFinished);
    QSignalSpy failed(task, &KX::ImageScalingTask::taskFailed);
    QThreadPool::globalInstance()->start(task);
    QVERIFY(finished.wait(5000));
    QVERIFY(finished.at(0).at(0).value<QPixmap>().isNull());
    QCOMPARE(failed.count(), 0);
}

// Path, width and height are joined in this order, so swapping the sides gives another key.
void TestImageScalingTask::cacheKey()
{
    const QString key = KX::ImageScalingTask::cacheKey(QStringLiteral("/a/b.png"), QSize(80, 40));
    QCOMPARE(key, QStringLiteral("/a/b.png_80_40"));
    QCOMPARE(KX::ImageScalingTask::cacheKey(QStringLiteral("/a/b.png"), QSize(80, 40)), key);
    QVERIFY(KX::ImageScalingTask::cacheKey(QStringLiteral("/a/b.png"), QSize(40, 80)) != key);
}

// QPixmap needs a GUI application, which the guiless main wouldn't create.
QTEST_MAIN(TestImageScalingTask)
#include "tst_imagescalingtask.moc"
