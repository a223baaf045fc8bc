// What replaces a recognised stroke, and the strokes kept in collection mode.
#include "boardglobaldata.h"
#include "boardlineshapeobject.h"
#include "boardobjectlayer.h"
#include "boardshapeobject.h"
#include "boardstickerobject.h"
#include "boardwritinglayer.h"
#include "logcapture.h"
#include "recognizedobjectfactory.h"
#include "strokeimagesaver.h"
#include "temphome.h"

#include <QDir>
#include <QGraphicsScene>
#include <QImage>
#include <QPainterPath>
#include <QtTest>

#include <memory>

using namespace KX;

// These tests feed hand-made recognition results to the object factory and hand-made strokes to
// the picture saver, so no recogniser runs. The factory cases compare the class, parent,
// identifier and style of what comes back, or expect null when the stroke must stay. The saver
// cases work in a temporary home folder and inspect the folders, the picture's pixels and the log.
// The layers and the board's global data are set up before the factory is called, since the
// results are checked against them.
class TestRecognizedObjects : public QObject
{
    Q_OBJECT

private slots:
    void create_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVector<QPointF>>("points");
        QTest::addColumn<QString>("made"); // class name, empty when the stroke must stay
        const QVector<QPointF> two{{120, 130}, {260, 210}};
        const QVector<QPointF> three{{120, 130}, {260, 210}, {140, 250}};
        // Lines, arrows, ellipses and rectangles are given exactly two points here.
        QTest::newRow("line") << 1 << two << "KX::BoardLineShapeObject";
        QTest::newRow("arrow") << 2 << two << "KX::BoardArrowShapeObject";
        QTest::newRow("ellipse") << 3 << two << "KX::BoardCircleShapeObject";
        QTest::newRow("rectangle") << 4 << two << "KX::BoardRectangleShapeObject";
        QTest::newRow("closed polyline") << 51 << three << "KX::BoardPolylineShapeObject";
        QTest::newRow("open polyline of two") << 52 << two << "KX::BoardPolylineShapeObject";
        QTest::newRow("star") << 101 << two << "KX::BoardStickerObject";
        // A sticker is placed by the stroke's rectangle, so it can be made with no points at all.
        QTest::newRow("cloud without points") << 103 << QVector<QPointF>() << "KX::BoardStickerObject";
        // From here on the stroke must stay: the point count does not suit the type, or the type
        // has no replacement.
        QTest::newRow("rectangle of three points") << 4 << three << "";
        QTest::newRow("line of one point") << 1 << QVector<QPointF>{{1, 1}} << "";
        QTest::newRow("polyline of one point") << 51 << QVector<QPointF>{{1, 1}} << "";
        QTest::newRow("nothing") << -1 << two << "";
        QTest::newRow("unknown type") << 53 << three << "";
        // Subtracting 100 would give sticker type 4, which must be refused and not passed on.
        QTest::newRow("sticker type 4") << 104 << two << "";
    }
    void create()
    {
        QFETCH(int, type);
        QFETCH(QVector<QPointF>, points);
        QFETCH(QString, made);
        QGraphicsScene scene(0, 0, 800, 600);
        BoardWritingLayer writing(&scene);
        BoardObjectLayer objects(&scene);
        // The global data is a shared instance, so the range is set in each row; identifiers at
        // both ends of it are accepted below.
        BoardGlobalData::getInstance()->setIdRange(4000, 4100);
        const QPen pen(QColor("#D0021B"), 4.7);
        // The rectangle reaches 2 units beyond the three points on each side: they span 120 to 260
        // across and 130 to 250 down, and it spans 118 to 262 and 128 to 252.
        const QRectF strokeRect(118, 128, 144, 124);

        // Declared after the layers, the owner is destroyed before them. In the other order the
        // parent layer would delete its child first and the pointer would delete it again.
        std::unique_ptr<BoardStandardObject> object(
            RecognizedObjectFactory::create({type, points}, strokeRect, pen, &writing, &objects));
        // The quick query has to agree with the real attempt in each row, refusals included.
        QCOMPARE(RecognizedObjectFactory::canCreate({type, points}), !made.isEmpty());
        if (made.isEmpty()) {
            QVERIFY(!object);
            return;
        }
        QVERIFY(object);
        QCOMPARE(QString::fromLatin1(object->metaObject()->className()), made);
        QCOMPARE(object->parentItem(), &objects);
        QVERIFY(object->objectId() >= 4000 && object->objectId() <= 4100);
        QCOMPARE(object->creatorId(), BoardGlobalData::getInstance()->getUserId());

        // Stickers are checked apart and return early, because they have a type and colour of
        // their own in place of pen and points.
        if (auto *sticker = qobject_cast<BoardStickerObject *>(object.get())) {
            // Type 101 becomes sticker 1 and type 103 becomes sticker 3.
            QCOMPARE(sticker->stickerType(), type - 100);
            QCOMPARE(sticker->stickerColor(), pen.color());
            QCOMPARE(sticker->pos(), strokeRect.topLeft());
            // It covers the stroke's rectangle, keeping its picture's proportions.
            QVERIFY(sticker->rect().width() >= strokeRect.width() - 0.5);
            QVERIFY(sticker->rect().height() >= strokeRect.height() - 0.5);
            return;
        }
        auto *shape = qobject_cast<BoardShapeObject *>(object.get());
        QVERIFY(shape);
        QCOMPARE(shape->shapeType(), type);
        // The pen's 4.7 is cut down to 4; rounding would have given 5.
        QCOMPARE(shape->penWidth(), 4);
        QCOMPARE(shape->penColor(), pen.color());
        QCOMPARE(shape->styleCode(), 1);
        // Lines, arrows and polylines must keep the recognised points exactly. For an ellipse or
        // rectangle the shape may hold other points, so only their presence is checked.
        if (type == 1 || type == 2 || type >= 51)
            QCOMPARE(shape->points(), points);
        else
            QVERIFY(!shape->points().isEmpty());
    }

    void collectionSavesOnePictureInOneFolder()
    {
        TempHome home;
        const QString desktop = home.path() + QStringLiteral("/Desktop");
        QPainterPath stroke(QPointF(100, 80));
        stroke.lineTo(160, 80);
        stroke.lineTo(160, 120);
        const QPen pen(QColor("#1E88E5"), 4);

        // Used as a path, this label would climb out of its own folder; the listing below must
        // still show a single folder directly under Tavrin.
        const QString file = StrokeImageSaver::save(stroke, pen, QStringLiteral("a/../b"), desktop);
        QVERIFY(!file.isEmpty());
        const QDir tavrin(desktop + QStringLiteral("/Tavrin"));
        const QStringList folders = tavrin.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(folders.size(), 1);
        QVERIFY(!folders.first().contains(QLatin1Char('/')));
        const QStringList pictures = QDir(tavrin.filePath(folders.first())).entryList(QDir::Files);
        QCOMPARE(pictures.size(), 1);
        QVERIFY(pictures.first().endsWith(QLatin1String(".png")));

        const QImage image(tavrin.filePath(folders.first() + QLatin1Char('/') + pictures.first()));
        const QRectF bounds = stroke.boundingRect();
        // The stroke's bounds are 60 by 40, and a margin of 25 on each side makes the picture 110
        // by 90.
        QCOMPARE(image.size(), bounds.adjusted(-25, -25, 25, 25).size().toSize());
        // A transparent corner shows that the background is left unpainted.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        // The corner of the stroke lies 25 units in from the picture's edges.
        QCOMPARE(image.pixelColor(25 + 60, 25 + 20), pen.color());
    }

    void collectionWithoutLabelSavesNothing_data()
    {
        QTest::addColumn<QString>("label");
        QTest::newRow("empty") << QString();
        QTest::newRow("blank") << QStringLiteral("  ");
    }
    void collectionWithoutLabelSavesNothing()
    {
        QFETCH(QString, label);
        TempHome home;
        LogCapture log;
        QPainterPath stroke(QPointF(10, 10));
        stroke.lineTo(90, 40);
        QVERIFY(StrokeImageSaver::save(stroke, QPen(Qt::black, 2), label, home.path()).isEmpty());
        // Refusal has to come before any folder is made, so even the outer one must be absent.
        QVERIFY(!QDir(home.path() + QStringLiteral("/Tavrin")).exists());
        QVERIFY(log.contains(QStringLiteral("[Board][Recognizer] Stroke not saved:reason=no label chosen")));
    }

    void collectionFolderBlockedByAFile()
    {
        TempHome home;
        // A plain file already holds the folder's name, so the folder cannot be created and the
        // save must report that instead of returning a path.
        QFile blocker(home.path() + QStringLiteral("/Tavrin"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        LogCapture log;
        QPainterPath stroke(QPointF(10, 10));
        stroke.lineTo(90, 40);
        QVERIFY(StrokeImageSaver::save(stroke, QPen(Qt::black, 2), QStringLiteral("circle"), home.path()).isEmpty());
        QVERIFY(log.contains(QStringLiteral("reason=no folder")));
    }
};

QTEST_MAIN(TestRecognizedObjects)
#include "tst_recognizedobjects.moc"
