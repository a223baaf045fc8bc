/*
 * Checks a label that shows a picture file scaled and clipped to a circle or a rounded rectangle,
 * with an optional border. Setting a file looks in QPixmapCache under a key made of path and size;
 * a hit is shown at once, a miss starts a task whose result comes in later. Tests therefore wait
 * with QTRY for a first picture and check without waiting where a cache hit is expected. The label
 * remembers the key of its newest file and does not show results that carry another key.
 */
#include "imagescalingtask.h"
#include "pixelcheck.h"
#include "roundimglabel.h"

#include <QImage>
#include <QPixmapCache>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

namespace {
// Null until the first picture has arrived, so wait for the pixmap before reading pixels.
QImage shown(const KX::RoundImgLabel &label) { return label.pixmap(Qt::ReturnByValue).toImage(); }

// The default tolerance allows for small colour shifts from scaling. Border checks pass 60,
// because their pixels lie close to the smoothed edge.
bool near(const QColor &a, const QColor &b, int tolerance = 12) { return PixelCheck::near(a, b, tolerance); }
} // namespace

class TestRoundImgLabel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // The cache belongs to the whole process and outlives the labels. Without this, red.png at 80
    // by 80 from one test would be an instant hit in the next and its task would never run.
    void init() { QPixmapCache::clear(); }
    void circleFromCentredSquare();
    void roundedRectangleKeepsCorners();
    void sameSizeLabelsShareCachedImage();
    void lateResultDoesNotReplaceNewerPicture();
    void borderDrawnWhenImageArrives();
    void unreadableFileKeepsOldPicture();
    void clickedByLeftButtonOnly();

private:
    QString writeImage(const QString &name, const QImage &image);
    // The folder and its files last as long as the test object, so all tests can read them.
    QTemporaryDir m_dir;
    QString m_red;
    QString m_blue;
    QString m_wide;
};

QString TestRoundImgLabel::writeImage(const QString &name, const QImage &image)
{
    const QString path = m_dir.filePath(name);
    // PNG keeps colours exactly, so a difference found later comes from scaling or drawing.
    image.save(path, "PNG");
    return path;
}

void TestRoundImgLabel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QImage red(64, 64, QImage::Format_ARGB32);
    red.fill(Qt::red);
    m_red = writeImage(QStringLiteral("red.png"), red);
    QImage blue(64, 64, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    m_blue = writeImage(QStringLiteral("blue.png"), blue);
    // A wide photo: green thirds on the sides, red in the centred square.
    QImage wide(300, 100, QImage::Format_ARGB32);
    wide.fill(Qt::green);
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x)
            wide.setPixelColor(x, y, Qt::red);
    m_wide = writeImage(QStringLiteral("wide.png"), wide);
}

void TestRoundImgLabel::circleFromCentredSquare()
{
    KX::RoundImgLabel label;
    label.resize(40, 40);
    label.setImageFile(m_wide);
    // The key is the path, the width and the height joined by underscores. The size is twice the
    // label's: 40 by 40 gives _80_80.
    QCOMPARE(label.cacheKey(), m_wide + QStringLiteral("_80_80"));
    QTRY_VERIFY_WITH_TIMEOUT(!label.pixmap(Qt::ReturnByValue).isNull(), 5000);
    const QImage image = shown(label);
    QCOMPARE(image.size(), QSize(80, 80));
    // Needed because the picture has 80 pixels a side and the label only 40.
    QVERIFY(label.hasScaledContents());
    // From the centre (40, 40) this pixel is 39 off both ways, about 55 in all, and so outside the
    // radius of 40.
    QCOMPARE(image.pixelColor(1, 1).alpha(), 0);
    QCOMPARE(image.pixelColor(78, 78).alpha(), 0);
    QVERIFY(near(image.pixelColor(40, 40), Qt::red));
    // The left edge of the circle comes from the centred square, not the green side.
    QVERIFY(near(image.pixelColor(3, 40), Qt::red));
    QPixmap cached;
    QVERIFY(QPixmapCache::find(label.cacheKey(), &cached));
}

void TestRoundImgLabel::roundedRectangleKeepsCorners()
{
    KX::RoundImgLabel label;
    label.resize(40, 40);
    label.setRadius(4, 4);
    label.setImageFile(m_red);
    QTRY_VERIFY_WITH_TIMEOUT(!label.pixmap(Qt::ReturnByValue).isNull(), 5000);
    // In an 80 pixel picture the point (10, 4) used below is 30 and 36 away from the centre, about
    // 47 in all; a circle of radius 40 would leave it transparent.
    const QImage image = shown(label);
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    // Outside the circle but inside the rounded rectangle.
    QVERIFY(near(image.pixelColor(10, 4), Qt::red));
}

void TestRoundImgLabel::sameSizeLabelsShareCachedImage()
{
    KX::RoundImgLabel first;
    first.resize(40, 40);
    first.setImageFile(m_red);
    QTRY_VERIFY_WITH_TIMEOUT(!first.pixmap(Qt::ReturnByValue).isNull(), 5000);

    // The second finds the scaled image at once, with no task of its own.
    KX::RoundImgLabel second;
    second.resize(40, 40);
    second.setImageFile(m_red);
    // The event loop has not run since setImageFile(), so only the cache can have supplied this
    // picture.
    QVERIFY(!second.pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(near(shown(second).pixelColor(40, 40), Qt::red));

    // Another size is another key.
    KX::RoundImgLabel bigger;
    bigger.resize(50, 50);
    bigger.setImageFile(m_red);
    // Still null straight after the call: the 100 by 100 key missed, and the 80 by 80 picture was
    // not stretched in its place.
    QVERIFY(bigger.pixmap(Qt::ReturnByValue).isNull());
    QTRY_VERIFY_WITH_TIMEOUT(!bigger.pixmap(Qt::ReturnByValue).isNull(), 5000);
    QCOMPARE(shown(bigger).size(), QSize(100, 100));
}

void TestRoundImgLabel::lateResultDoesNotReplaceNewerPicture()
{
    KX::RoundImgLabel label;
    label.resize(40, 40);
    const QString redKey = KX::ImageScalingTask::cacheKey(m_red, QSize(80, 80));
    const QString blueKey = KX::ImageScalingTask::cacheKey(m_blue, QSize(80, 80));
    QPixmap blue(80, 80);
    blue.fill(Qt::blue);
    // Put in by hand, so that the second setImageFile() is answered at once while the red result
    // is still to come.
    QPixmapCache::insert(blueKey, blue);

    // The red file is being scaled when the blue one, already cached, replaces it.
    label.setImageFile(m_red);
    label.setImageFile(m_blue);
    QVERIFY(near(shown(label).pixelColor(40, 40), Qt::blue));
    // The late red result is still stored under its own key, which gives the test something to
    // wait for.
    QTRY_VERIFY_WITH_TIMEOUT(QPixmapCache::find(redKey, nullptr), 5000);
    // One more turn, in case the label is told only after the cache was filled.
    QCoreApplication::processEvents();
    QVERIFY(near(shown(label).pixelColor(40, 40), Qt::blue));
    QCOMPARE(label.cacheKey(), blueKey);

    // The same holds for a result handed in directly.
    QPixmap green(80, 80);
    green.fill(Qt::green);
    // The key belongs to no file of this label: the picture must go into the cache but not onto
    // the label.
    label.onScalingTaskFinished(green, QStringLiteral("elsewhere_80_80"));
    QVERIFY(near(shown(label).pixelColor(40, 40), Qt::blue));
    QVERIFY(QPixmapCache::find(QStringLiteral("elsewhere_80_80"), nullptr));
}

void TestRoundImgLabel::borderDrawnWhenImageArrives()
{
    KX::RoundImgLabel label;
    label.resize(40, 40);
    label.setBorder(Qt::blue, 6);
    // A border alone makes no picture; it is kept until an image arrives.
    QVERIFY(label.pixmap(Qt::ReturnByValue).isNull());
    label.setImageFile(m_red);
    QTRY_VERIFY_WITH_TIMEOUT(!label.pixmap(Qt::ReturnByValue).isNull(), 5000);
    QVERIFY(near(shown(label).pixelColor(40, 1), Qt::blue, 60));
    QVERIFY(near(shown(label).pixelColor(40, 40), Qt::red));

    // Repaints at once from the picture already there, with no new task to wait for.
    label.setBorder(Qt::green, 6);
    QVERIFY(near(shown(label).pixelColor(40, 1), Qt::green, 60));
    // Width 0 brings the red back at the edge, so the borders drawn before must not have stayed in
    // the picture.
    label.setBorder(Qt::green, 0);
    QVERIFY(near(shown(label).pixelColor(40, 2), Qt::red, 60));
}

void TestRoundImgLabel::unreadableFileKeepsOldPicture()
{
    KX::RoundImgLabel label;
    label.resize(40, 40);
    label.setImageFile(m_red);
    QTRY_VERIFY_WITH_TIMEOUT(!label.pixmap(Qt::ReturnByValue).isNull(), 5000);
    label.setImageFile(m_dir.filePath(QStringLiteral("missing.png")));
    // A failed load leaves no result to wait for. The test lets the pool run empty instead, then
    // handles events so that a wrong result would have reached the label.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
    QCoreApplication::processEvents();
    QVERIFY(near(shown(label).pixelColor(40, 40), Qt::red));
    // An empty path does not clear the label either.
    label.setImageFile(QString());
    QVERIFY(near(shown(label).pixelColor(40, 40), Qt::red));
}

void TestRoundImgLabel::clickedByLeftButtonOnly()
{
    KX::RoundImgLabel label;
    label.resize(40, 40);
    QSignalSpy clicked(&label, &KX::ClickableLabel::clicked);
    // The right button goes first, while the count is still 0, so a click wrongly reported cannot
    // be mistaken for the left one.
    QTest::mouseClick(&label, Qt::RightButton);
    QCOMPARE(clicked.count(), 0);
    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
}

QTEST_MAIN(TestRoundImgLabel)
#include "tst_roundimglabel.moc"
