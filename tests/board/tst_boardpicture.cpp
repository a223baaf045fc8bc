// Board pictures loaded from local files and from a local HTTPS service through the download manager.
#include "pixelcheck.h"
#include "boardobjectlayer.h"
#include "boardpictureloader.h"
#include "boardeventhandler.h"
#include "boardpictureobject.h"
#include "plainboardview.h"
#include "synctypeconvert.h"
#include "pdownloadmanager.h"
#include "ploginmanager.h"
#include "ppathmanager.h"
#include "temphome.h"
#include "testservice.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace KX;

namespace {

// This id is set both as the logged-in uid and as the creator of each test picture, so the
// pictures belong to the local user.
constexpr int kLocal = 8101;

QByteArray png(const QSize &size) { return PixelCheck::pngBytes(size, Qt::red); }

} // namespace

// The tests share one service, scene, layer and picture cache, and only the service is reset
// between them. A test that counts downloads therefore needs a path of its own, because a file
// cached earlier under the same address would be found again without a request.
class TestBoardPicture : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void oneDownloadForTwoPictures();
    void failedDownloadLeavesNoImage();
    void onlyHttpAndHttpsFetched();
    void cacheName_data();
    void cacheName();
    void localInsertAnnouncedAfterUpload();
    void missingLocalFileSendsNothing();
    void fourRotations();
    void rotatedImageKeptAndRestored();

private:
    // Drops the leading slash of the path, so "/pic/a.png" is appended as "pic/a.png" and the base
    // address has to end in a slash.
    QString url(const QByteArray &path) const { return m_service.httpsUrl() + QString::fromLatin1(path.mid(1)); }
    BoardPictureObject *newPicture();
    int gets(const QByteArray &path) const;

    TestService m_service;
    std::unique_ptr<TempHome> m_home;
    QTemporaryDir m_files;
    QGraphicsScene m_scene;
    BoardObjectLayer *m_layer = nullptr;
    QString m_localFile;
};

// Runs once before the tests, and a failed check here stops them all from running. The login info
// is read, changed and written back so that its other fields keep their values.
void TestBoardPicture::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    PDownloadManager::install();
    m_home = std::make_unique<TempHome>();
    PLoginManager::LoginInfo info = PLoginManager::getInstance()->getInfo();
    info.uid = kLocal;
    PLoginManager::getInstance()->setInfo(info);
    m_layer = new BoardObjectLayer(&m_scene);
    m_localFile = m_files.filePath(QStringLiteral("local.png"));
    QFile file(m_localFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The picture is wider than high so that a quarter turn shows in its size. The file is flushed
    // and closed when it goes out of scope, before a test reads it.
    file.write(png(QSize(40, 20)));
}

void TestBoardPicture::init() { m_service.clear(); }

// The caller owns the returned picture and deletes it at the end of the test.
BoardPictureObject *TestBoardPicture::newPicture()
{
    auto *picture = new BoardPictureObject(m_layer);
    picture->setCreator(kLocal);
    picture->show();
    picture->onForeground(); // what the scene does while the size is still empty
    return picture;
}

// Requests with another method, such as HEAD, add nothing to the count.
int TestBoardPicture::gets(const QByteArray &path) const
{
    int n = 0;
    for (const TestService::Request &r : m_service.requests(path))
        n += r.method == "GET" ? 1 : 0;
    return n;
}

void TestBoardPicture::oneDownloadForTwoPictures()
{
    m_service.setFile("/pic/shared.png", png(QSize(60, 30)));
    const QString address = url("/pic/shared.png");
    BoardPictureObject *first = newPicture();
    QSignalSpy created(first, &BoardStandardObject::created);
    first->insertFromUrl(address);
    QCOMPARE(created.count(), 1); // a network insertion is announced at once
    // The download needs the event loop, which this wait keeps running. hasImage() is tested first
    // so that image() is not dereferenced before there is one.
    QTRY_VERIFY_WITH_TIMEOUT(first->hasImage() && !first->image()->isNull(), 5000);
    QCOMPARE(first->size(), QSizeF(60, 30));
    QVERIFY(first->isSelected());
    QVERIFY(first->loader()->isCached());

    BoardPictureObject *second = newPicture();
    QSignalSpy secondCreated(second, &BoardStandardObject::created);
    second->loadFromUrl(address);
    // There is no wait here, so a cache hit has to set the size within loadFromUrl() itself.
    QCOMPARE(second->size(), QSizeF(60, 30)); // straight from the cache
    QCOMPARE(secondCreated.count(), 0);
    QCOMPARE(gets("/pic/shared.png"), 1);
    delete first;
    delete second;
}

void TestBoardPicture::failedDownloadLeavesNoImage()
{
    m_service.setReply("/pic/missing.png", TestService::Reply::json("{}", 404));
    BoardPictureObject *picture = newPicture();
    QSignalSpy error(picture, &BoardStandardObject::modified);
    picture->loadFromUrl(url("/pic/missing.png"));
    // The spy is attached after loading has begun, so the error has to be emitted later from the
    // event loop, not inside loadFromUrl().
    QSignalSpy loaderError(picture->loader(), &BoardPictureLoader::loadedError);
    QTRY_COMPARE_WITH_TIMEOUT(loaderError.count(), 1, 5000);
    QVERIFY(picture->size().isEmpty());
    QCOMPARE(error.count(), 0);
    delete picture;
}

void TestBoardPicture::onlyHttpAndHttpsFetched()
{
    BoardPictureObject *picture = newPicture();
    // The manager is shared with the other tests, so the count is compared with its earlier value
    // and not with zero.
    const int before = PDownloadManager::getInstance()->downloadCount();
    picture->loadFromUrl(QStringLiteral("httpx://127.0.0.1/pic/a.png"));
    QSignalSpy loaderError(picture->loader(), &BoardPictureLoader::loadedError);
    QCOMPARE(PDownloadManager::getInstance()->downloadCount(), before);
    QTRY_COMPARE(loaderError.count(), 1);
    QVERIFY(picture->size().isEmpty());
    delete picture;
}

void TestBoardPicture::cacheName_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name");
    // Only the part from the last dot is kept after the 32 hex digits: "photo.large.png" gives
    // ".png". Without a dot the whole file name is appended.
    QTest::newRow("extension") << "https://h.example/p/photo.large.png" << "5003eb2dfc88f2093ac19df088ca950c.png";
    QTest::newRow("no dot") << "https://h.example/p/picture" << "ee573555c0d40e09b4031de3a633f24bpicture";
    QTest::newRow("no file name") << "https://h.example/p/" << "3224ff3d7b5ef0c0b47d18444f874c1c";
    // "%2F" decodes to a slash, so the decoded name could climb out of the directory. Only "evil",
    // the text after the last slash, may remain.
    QTest::newRow("encoded separators") << "https://h.example/p/a.%2F..%2F..%2Fevil"
                                        << "36820074552a382daba5bed1aa99d89cevil";
    QTest::newRow("encoded climb") << "https://h.example/p/x%2F..%2F..%2F" << "8ca478bccae6d3865dac2d35832e724d";
    // The colon and the asterisk are dropped from the suffix, which turns ".p:n*g" into ".png".
    QTest::newRow("odd characters") << "https://h.example/p/a.p:n*g" << "3d3a7c66a601a5acd6c438b50d1366ce.png";
}

void TestBoardPicture::cacheName()
{
    QFETCH(QString, address);
    QFETCH(QString, name);
    QCOMPARE(BoardPictureLoader::cacheName(QUrl(address)), name);
    BoardPictureLoader loader(address);
    const QFileInfo file(loader.cachePath());
    // absolutePath() leaves out the file name, so a separator left in the cache name would show up
    // here as a different directory.
    QCOMPARE(file.absolutePath(), QFileInfo(PPathManager::getInstance()->getCachePath()).absoluteFilePath());
}

void TestBoardPicture::localInsertAnnouncedAfterUpload()
{
    BoardPictureObject *picture = newPicture();
    QSignalSpy created(picture, &BoardStandardObject::created);
    picture->loadFromLocalFile(m_localFile);
    QVERIFY(picture->hasImage());
    QCOMPARE(picture->size(), QSizeF(40, 20));
    QVERIFY(!picture->hasUrl());
    QCOMPARE(created.count(), 0);
    const QString address = url("/uploaded/local.png");
    // The upload result gives the picture its address and stores the local file under that
    // address's cache name. Only then is the picture announced, since others need an address to
    // load from.
    picture->uploaded(address);
    QCOMPARE(created.count(), 1);
    QCOMPARE(picture->url(), address);
    QFile copy(picture->loader()->cachePath());
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), png(QSize(40, 20)));
    // Another participant's copy finds the file in the cache without downloading.
    BoardPictureObject *other = newPicture();
    other->loadFromUrl(address);
    QCOMPARE(other->size(), QSizeF(40, 20));
    QCOMPARE(gets("/uploaded/local.png"), 0);
    delete picture;
    delete other;
}

void TestBoardPicture::missingLocalFileSendsNothing()
{
    BoardPictureObject *picture = newPicture();
    QSignalSpy created(picture, &BoardStandardObject::created);
    QSignalSpy modified(picture, &BoardStandardObject::modified);
    picture->loadFromLocalFile(m_files.filePath(QStringLiteral("gone.png")));
    QVERIFY(picture->size().isEmpty());
    // Even with an address, a picture whose file never loaded must stay silent.
    picture->uploaded(url("/uploaded/gone.png"));
    QCOMPARE(created.count(), 0);
    QCOMPARE(modified.count(), 0);
    delete picture;
}

void TestBoardPicture::fourRotations()
{
    BoardPictureObject *picture = newPicture();
    picture->loadFromLocalFile(m_localFile);
    picture->setPos(100, 200);
    QVERIFY(picture->isSelected());
    // Rotation swaps the sides around this fixed centre. At (100, 200) with size 40x20 it is (120,
    // 210), so after 90 degrees the 20x40 picture has to sit at (110, 190).
    const QPointF centre = QRectF(picture->pos(), picture->size()).center();
    QSignalSpy modified(picture, &BoardStandardObject::modified);
    const int angles[] = {90, 180, 270, 0};
    for (int angle : angles) {
        picture->rotate();
        QCOMPARE(picture->angle(), angle);
        const QSizeF expected = angle % 180 ? QSizeF(20, 40) : QSizeF(40, 20);
        QCOMPARE(picture->size(), expected);
        QCOMPARE(QSizeF(picture->image()->size()), expected);
        QCOMPARE(QRectF(picture->pos(), picture->size()).center(), centre);
    }
    // One signal for each turn; the spy was created after setPos(), so that move is not counted.
    QCOMPARE(modified.count(), 4);
    // Not selected: the tool-bar action does nothing.
    picture->setSelected(false);
    picture->rotate();
    QCOMPARE(picture->angle(), 0);
    delete picture;
}

void TestBoardPicture::rotatedImageKeptAndRestored()
{
    BoardPictureObject *picture = newPicture();
    picture->loadFromLocalFile(m_localFile);
    picture->rotate();
    // The key changes when the image is replaced or altered, so an equal key after two paints
    // shows that painting reuses the rotated image.
    const qint64 key = picture->image()->cacheKey();
    QImage target(100, 100, QImage::Format_ARGB32);
    QPainter painter(&target);
    picture->paint(&painter);
    picture->paint(&painter);
    painter.end();
    QCOMPARE(picture->image()->cacheKey(), key);

    picture->onBackground();
    QVERIFY(!picture->hasImage());
    picture->onForeground();
    // The image was dropped in the background, so the reload has to apply the 90 degree angle
    // again to give 20x40.
    QCOMPARE(picture->image()->size(), QSize(20, 40));
    // A room update of the angle rotates the reloaded image from the file.
    picture->setGeometry(QPointF(0, 0), QSizeF(40, 20), 0);
    QCOMPARE(picture->image()->size(), QSize(40, 20));
    QCOMPARE(picture->size(), QSizeF(40, 20));
    delete picture;
}

QTEST_MAIN(TestBoardPicture)
#include "tst_boardpicture.moc"
