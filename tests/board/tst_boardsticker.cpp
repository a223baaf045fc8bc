// Stickers recoloured from their drawings and sized to cover the requested area.
#include "boardboundingbox.h"
#include "boardobjectlayer.h"
#include "boardstickerobject.h"

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace KX;

namespace {

// Paints the sticker at its own size. At least one pixel is kept, because QPainter cannot paint on
// an empty image.
QImage render(BoardStickerObject &sticker)
{
    QImage image(sticker.rect().size().toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, which holds() could mistake for the colour it looks
    // for.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    sticker.paint(&painter);
    return image;
}

// Looks for an exact match, so blended edge pixels do not count and at least one pixel must have
// the full colour.
bool holds(const QImage &image, const QColor &color)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == color)
                return true;
    return false;
}

} // namespace

// The stickers are locals declared after their layer, so they are destroyed before it.
class TestBoardSticker : public QObject
{
    Q_OBJECT
private slots:
    void recoloured_data();
    void recoloured();
    void coversRequest_data();
    void coversRequest();
    void unknownTypePaintsNothing();
    void setStickerOnlyOnce();

private:
    QGraphicsScene m_scene;
};

void TestBoardSticker::recoloured_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("filled");
    QTest::newRow("star fill") << 1 << true;
    QTest::newRow("heart fill") << 2 << true;
    QTest::newRow("cloud stroke") << 3 << false;
}

void TestBoardSticker::recoloured()
{
    QFETCH(int, type);
    QFETCH(bool, filled);
    BoardObjectLayer layer(&m_scene);
    const QColor green("#00AA00");
    BoardStickerObject sticker(type, green, &layer);
    QVERIFY(sticker.hasRenderer());
    // The size has to be set before rendering, since render() takes the image size from rect().
    sticker.setDisplaySize(QSizeF(200, 200));
    const QImage image = render(sticker);
    const QColor centre = image.pixelColor(image.rect().center());
    // A stroked cloud keeps its white inside; the others are filled with the colour.
    QCOMPARE(centre, filled ? green : QColor(Qt::white));
    // For the cloud this finds the outline, as its centre has just been checked to be white.
    QVERIFY(holds(image, green));
    QCOMPARE(sticker.stickerColor(), green);
    QCOMPARE(sticker.stickerType(), type);
}

void TestBoardSticker::coversRequest_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QSizeF>("request");
    QTest::newRow("star wide") << 1 << QSizeF(300, 100);
    QTest::newRow("star tall") << 1 << QSizeF(50, 200);
    QTest::newRow("heart square") << 2 << QSizeF(120, 120);
    QTest::newRow("cloud small") << 3 << QSizeF(10, 40);
}

// The size grows in proportion until it covers the request, with one side matching exactly. A
// drawing with equal sides asked for 300 x 100 would become 300 x 300.
void TestBoardSticker::coversRequest()
{
    QFETCH(int, type);
    QFETCH(QSizeF, request);
    BoardObjectLayer layer(&m_scene);
    BoardStickerObject sticker(&layer);
    sticker.setSticker(type, Qt::red);
    sticker.setDisplaySize(request);
    const QSizeF size = sticker.syncSize();
    // Scaling can leave a side a rounding error short of the request, which the small tolerance
    // allows.
    QVERIFY(size.width() >= request.width() - 1e-9 && size.height() >= request.height() - 1e-9);
    QVERIFY(qFuzzyCompare(size.width(), request.width()) || qFuzzyCompare(size.height(), request.height()));
    QCOMPARE(sticker.rect(), QRectF(QPointF(0, 0), size));
    QVERIFY(sticker.boundingBox());
    QCOMPARE(sticker.boundingBox()->handles().size(), 4);
}

void TestBoardSticker::unknownTypePaintsNothing()
{
    BoardObjectLayer layer(&m_scene);
    BoardStickerObject sticker(&layer);
    sticker.setSticker(4, Qt::red);
    QVERIFY(!sticker.hasRenderer());
    sticker.setDisplaySize(QSizeF(100, 100));
    // Uses an image of fixed size instead of render(), so the result does not depend on the size a
    // sticker without a drawing takes.
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    sticker.paint(&painter);
    painter.end();
    QVERIFY(!holds(image, Qt::red));
}

// A sticker takes its type and colour once. Calls with type 0 or an invalid colour load nothing,
// and after a valid pair a later call changes neither value.
void TestBoardSticker::setStickerOnlyOnce()
{
    BoardObjectLayer layer(&m_scene);
    BoardStickerObject fresh(&layer);
    // Type 0 and an invalid colour are what a fresh sticker already holds.
    fresh.setSticker(0, Qt::red);
    // The type is valid here, so the invalid colour alone is enough to have the call refused.
    fresh.setSticker(1, QColor());
    QVERIFY(!fresh.hasRenderer());

    BoardStickerObject sticker(1, Qt::red, &layer);
    sticker.setSticker(2, Qt::blue);
    QCOMPARE(sticker.stickerType(), 1);
    QCOMPARE(sticker.stickerColor(), QColor(Qt::red));
}

QTEST_MAIN(TestBoardSticker)
#include "tst_boardsticker.moc"
