/*
 * Renders animations into images and checks pixels, covering shapes, repeaters, mattes, trimming,
 * gradients and circles. JSON comes from a fixture, sometimes with a value replaced, or is built
 * in code for circles; renderFrame() then parses it, clones the tree, updates the active layers
 * and draws them through LottieRasterRenderer. Most tests compare chosen points with a colour,
 * while the circle test compares two renderings of the same animation with each other. The
 * pictures are 100 x 100 before the view scale, and test points are given in those units and
 * scaled along with the view.
 */
#include "batchrenderer.h"
#include "bmbase.h"
#include "bmbasictransform.h"
#include "bmshapetransform.h"
#include "lottierasterrenderer.h"
#include "pixelcheck.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QtTest>

#include <memory>

namespace {

QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(":/fixtures/%1.json").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// What the render thread and the view do for one frame, onto an image (cleared to background;
// clipped: with a clip over the whole image, which leaves every shape to the path rasteriser).
QImage renderFrame(const QByteArray &json, int frame = 0, qreal scale = 1.0, const QColor &background = Qt::transparent,
                   bool clipped = false)
{
    BMBase blueprint;
    BatchRenderer::parse(&blueprint, json);
    // The clone is what gets updated and drawn, so a node that clone() copies badly shows up in
    // the pixels as well.
    std::unique_ptr<BMBase> tree(blueprint.clone());
    for (BMBase *child : tree->children()) {
        // Inactive layers are neither updated nor drawn. The drawing loop below has to use the
        // same test, or it would draw a layer whose properties were not set for this frame.
        if (child->active(frame))
            child->updateProperties(frame);
    }
    // Assumes an animation of 100 x 100; a view scale of 2.56 gives a picture of 256 x 256.
    const int side = qRound(100 * scale);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so without this fill the comparisons with an untouched
    // background would be random.
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before the painter is scaled, so that the rectangle is in picture pixels and covers the
    // whole image without cutting anything off.
    if (clipped)
        painter.setClipRect(image.rect());
    painter.scale(scale, scale);
    LottieRasterRenderer renderer(&painter);
    for (const BMBase *child : tree->children()) {
        if (child->active(frame))
            child->render(renderer);
    }
    return image;
}

// One layer of one circle: centre (50, 50) of the layer moved to position, the layer scaled by
// scale percent and rotated by rotation degrees; a fill of fillAlpha (0: none), a stroke of
// strokeWidth (0: none), the layer at opacity percent.
QByteArray circleAnimation(double diameter, double fillAlpha, double strokeWidth, double scale, double rotation,
                           double opacity, const QPointF &position)
{
    // Wraps a value as a property that is not animated.
    auto fixed = [](const QJsonValue &value) { return QJsonObject{{"a", 0}, {"k", value}}; };
    // The ellipse is centred on the origin, and the group and layer transforms below have their
    // anchor there too. The circle's centre therefore lands exactly on position, and scaling or
    // rotating the layer does not move it; circleLikeItsPath() relies on this for its distances.
    QJsonArray items{QJsonObject{{"ty", "el"}, {"nm", "Circle"}, {"d", 1}, {"p", fixed(QJsonArray{0, 0})},
                                 {"s", fixed(QJsonArray{diameter, diameter})}}};
    // With an alpha of 0 the item is left out altogether, so the shape has no fill at all rather
    // than an invisible one. The stroke is handled the same way.
    if (fillAlpha > 0)
        items.append(QJsonObject{{"ty", "fl"}, {"nm", "Fill"}, {"c", fixed(QJsonArray{0.2, 0.6, 1.0, 1})},
                                 {"o", fixed(fillAlpha)}, {"r", 1}});
    if (strokeWidth > 0)
        items.append(QJsonObject{{"ty", "st"}, {"nm", "Stroke"}, {"c", fixed(QJsonArray{1.0, 0.75, 0.2, 1})},
                                 {"o", fixed(100)}, {"w", fixed(strokeWidth)}, {"lc", 2}, {"lj", 2}, {"ml", 4}});
    items.append(QJsonObject{{"ty", "tr"}, {"p", fixed(QJsonArray{0, 0})}, {"a", fixed(QJsonArray{0, 0})},
                             {"s", fixed(QJsonArray{100, 100})}, {"r", fixed(0)}, {"o", fixed(100)}});
    const QJsonObject layer{{"ty", 4}, {"nm", "Circle"}, {"ind", 1}, {"ip", 0}, {"op", 10}, {"st", 0},
                            {"ks", QJsonObject{{"p", fixed(QJsonArray{position.x(), position.y()})},
                                               {"a", fixed(QJsonArray{0, 0})},
                                               {"s", fixed(QJsonArray{scale, scale})},
                                               {"r", fixed(rotation)}, {"o", fixed(opacity)}}},
                            {"shapes", QJsonArray{QJsonObject{{"ty", "gr"}, {"nm", "Group"}, {"it", items}}}}};
    const QJsonObject root{{"v", "5.5.2"}, {"fr", 30}, {"ip", 0}, {"op", 10}, {"w", 100}, {"h", 100},
                           {"layers", QJsonArray{layer}}};
    return QJsonDocument(root).toJson();
}

QByteArray withLayerValue(const QByteArray &json, int layer, const QString &key, int value)
{
    // Qt's JSON classes hand out copies, so the changed layer has to be put back into the array
    // and the array into the root. The index counts layers in file order, not in drawing order,
    // and must exist.
    QJsonObject root = QJsonDocument::fromJson(json).object();
    QJsonArray layers = root.value("layers").toArray();
    QJsonObject object = layers.at(layer).toObject();
    object.insert(key, value);
    layers.replace(layer, object);
    root.insert("layers", layers);
    return QJsonDocument(root).toJson();
}

bool near(const QColor &actual, const QColor &expected, int tolerance)
{
    return PixelCheck::near(actual, expected, tolerance, PixelCheck::Alpha::Compared);
}

QString describe(const QColor &c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// A macro and not a function, because QVERIFY2 returns from the function it stands in: here that
// ends the test itself and reports the caller's line. The do/while makes it one statement, and the
// underscore keeps actual_ apart from the caller's names. The point and expected arguments are
// evaluated more than once, so they must have no side effects.
#define COMPARE_PIXEL(image, point, expected, tolerance)                                                   \
    do {                                                                                                    \
        const QColor actual_ = (image).pixelColor(point);                                                   \
        QVERIFY2(near(actual_, expected, tolerance),                                                        \
                 qPrintable(QStringLiteral("at %1,%2: %3, expected %4")                                     \
                                    .arg((point).x()).arg((point).y()).arg(describe(actual_), describe(expected)))); \
    } while (0)

const QColor kNone(0, 0, 0, 0);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);

QColor blueAlpha(int alpha)
{
    // pixelColor() returns colours with the alpha divided out, so a faded blue is still full blue
    // with a lower alpha.
    return QColor(0, 0, 255, alpha);
}

} // namespace

class TestLottieRenderer : public QObject
{
    Q_OBJECT

private slots:
    void shapes_data();
    void shapes();
    void matte_data();
    void matte();
    void matteLeavesOtherLayersAlone();
    void trim_data();
    void trim();
    void gradientWithoutGradientKeepsBrush();
    void secondRepeaterIsIgnored();
    void negligibleRotationAndSkew_data();
    void negligibleRotationAndSkew();
    void circleLikeItsPath_data();
    void circleLikeItsPath();
};

void TestLottieRenderer::shapes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<int>("tolerance");

    QTest::newRow("rectangle filled") << "rect_fill" << QPoint(50, 50) << kRed << 0;
    QTest::newRow("rectangle inner edge") << "rect_fill" << QPoint(31, 31) << kRed << 0;
    QTest::newRow("outside the rectangle") << "rect_fill" << QPoint(28, 50) << kNone << 0;
    QTest::newRow("no fill, no stroke: nothing") << "no_fill" << QPoint(50, 50) << kNone << 0;

    // One step of 30 to the right per copy, fading from 100 % to 50 %: copy 1 at 75 %, copy 2 at
    // 75 % x 50 %.
    QTest::newRow("repeater copy 0") << "repeater_moved" << QPoint(15, 50) << kBlue << 0;
    // 75 % of 255 is 191, and 75 % x 50 % = 37.5 % of 255 is 96 after rounding. The tolerance of 2
    // leaves room for rounding when opacities are multiplied and blended.
    QTest::newRow("repeater copy 1 moved, faded") << "repeater_moved" << QPoint(45, 50) << blueAlpha(191) << 2;
    QTest::newRow("repeater copy 2 twice") << "repeater_moved" << QPoint(75, 50) << blueAlpha(96) << 2;
    QTest::newRow("repeater no copy 3") << "repeater_moved" << QPoint(90, 50) << kNone << 0;

    // 90 degrees per copy about the group's origin at (50, 50).
    QTest::newRow("rotated copy 0") << "repeater_rotated" << QPoint(50, 20) << kBlue << 0;
    // The points lie 30 from the centre, and with y pointing down the copies go clockwise: top,
    // right, bottom. A fourth copy would be on the left at (20, 50).
    QTest::newRow("rotated copy 1") << "repeater_rotated" << QPoint(80, 50) << kBlue << 0;
    QTest::newRow("rotated copy 2") << "repeater_rotated" << QPoint(50, 80) << kBlue << 0;
    QTest::newRow("rotated no copy 3") << "repeater_rotated" << QPoint(20, 50) << kNone << 0;

    // Doubled per copy: 4 x 4 at (10, 10), then 8 x 8 at (20, 20), then 16 x 16 at (40, 40).
    QTest::newRow("scaled copy 1") << "repeater_scaled" << QPoint(23, 23) << kBlue << 0;
    QTest::newRow("scaled copy 2") << "repeater_scaled" << QPoint(46, 46) << kBlue << 0;
    QTest::newRow("scaled copy 2 edge") << "repeater_scaled" << QPoint(49, 40) << kNone << 0;

    // Rounded corners, repeated like a rectangle.
    QTest::newRow("round copy 0 centre") << "repeater_round" << QPoint(15, 50) << kBlue << 0;
    QTest::newRow("round copy 0 corner cut") << "repeater_round" << QPoint(6, 41) << kNone << 0;
    QTest::newRow("round copy 1 centre") << "repeater_round" << QPoint(45, 50) << kBlue << 0;
    // This point and the next share the column x = 84: empty at the corner, blue halfway down the
    // side. Together they show that the copies keep their rounding and are not drawn as plain
    // rectangles.
    QTest::newRow("round copy 2 corner cut") << "repeater_round" << QPoint(84, 59) << kNone << 0;
    QTest::newRow("round copy 2 side") << "repeater_round" << QPoint(84, 50) << kBlue << 0;

    // The fill effect paints in its own colour; the stroke's pen is not applied.
    QTest::newRow("fill effect colour") << "fill_effect" << QPoint(50, 50) << kGreen << 0;
    QTest::newRow("fill effect, no stroke") << "fill_effect" << QPoint(27, 50) << kNone << 0;

    // The points lie slightly inside the ends, where some of the other colour is already mixed in,
    // so the gradient rows need a wider tolerance than the flat colours.
    QTest::newRow("gradient start") << "gradient" << QPoint(1, 50) << kRed << 6;
    QTest::newRow("gradient middle") << "gradient" << QPoint(50, 50) << QColor(127, 0, 127) << 6;
    QTest::newRow("gradient end") << "gradient" << QPoint(98, 50) << kBlue << 6;
}

void TestLottieRenderer::shapes()
{
    QFETCH(QString, name);
    QFETCH(QPoint, point);
    QFETCH(QColor, expected);
    QFETCH(int, tolerance);

    const QImage image = renderFrame(fixture(name));
    COMPARE_PIXEL(image, point, expected, tolerance);
}

void TestLottieRenderer::matte_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<QColor>("inside");
    QTest::addColumn<QColor>("outside");

    // The matte is a circle of radius 20 at (50, 50) over a green layer.
    for (qreal scale : {1.0, 2.0}) {
        const QByteArray suffix = scale == 1.0 ? "" : ", scaled view";
        QTest::newRow("alpha" + suffix) << 1 << scale << kGreen << kNone;
        QTest::newRow("inverted alpha" + suffix) << 2 << scale << kNone << kGreen;
        QTest::newRow("other mode hides" + suffix) << 3 << scale << kNone << kNone;
    }
}

void TestLottieRenderer::matte()
{
    QFETCH(int, mode);
    QFETCH(qreal, scale);
    QFETCH(QColor, inside);
    QFETCH(QColor, outside);

    // The mode is set on layer 1, the one being clipped, and not on the matte before it in the
    // file.
    const QImage image = renderFrame(withLayerValue(fixture("matte_circle"), 1, "tt", mode), 0, scale);
    auto at = [scale](int x, int y) { return QPoint(qRound(x * scale), qRound(y * scale)); };
    COMPARE_PIXEL(image, at(50, 50), inside, 0);
    // 16 above the centre is inside the radius of 20, while the next point, 25 above it, is
    // outside.
    COMPARE_PIXEL(image, at(50, 34), inside, 0);
    COMPARE_PIXEL(image, at(50, 25), outside, 0);
    COMPARE_PIXEL(image, at(10, 10), outside, 0);
    COMPARE_PIXEL(image, at(90, 90), outside, 0);
}

void TestLottieRenderer::matteLeavesOtherLayersAlone()
{
    // File order: matte, its target, a background without matte mode. The background is drawn
    // before the target and must not take the target's matte.
    const QImage image = renderFrame(fixture("matte_with_background"));
    COMPARE_PIXEL(image, QPoint(5, 5), kBlue, 0);
    COMPARE_PIXEL(image, QPoint(50, 50), kGreen, 0);
    // 17 left of and 17 above the centre is about 24 away. A matte with a radius of 20 leaves this
    // point to the background, but one treated as its bounding square would let green through.
    COMPARE_PIXEL(image, QPoint(33, 33), kBlue, 0);
}

void TestLottieRenderer::trim_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<QColor>("upperLeft");
    QTest::addColumn<QColor>("upperRight");
    QTest::addColumn<QColor>("lowerLeft");
    QTest::addColumn<QColor>("lowerRight");

    // Two lines, trimmed to 0..50 %: each line on its own, or both as one outline.
    for (qreal scale : {1.0, 2.0}) {
        const QByteArray suffix = scale == 1.0 ? "" : ", scaled view";
        // Trimmed each on its own, both lines keep their left half. Joined into one outline, the
        // first half is the whole upper line and nothing of the lower one.
        QTest::newRow("simultaneous" + suffix) << 1 << scale << kRed << kNone << kRed << kNone;
        QTest::newRow("individual" + suffix) << 2 << scale << kRed << kRed << kNone << kNone;
    }
}

void TestLottieRenderer::trim()
{
    QFETCH(int, mode);
    QFETCH(qreal, scale);
    QFETCH(QColor, upperLeft);
    QFETCH(QColor, upperRight);
    QFETCH(QColor, lowerLeft);
    QFETCH(QColor, lowerRight);

    QJsonObject root = QJsonDocument::fromJson(fixture("trim_lines")).object();
    QJsonArray layers = root.value("layers").toArray();
    QJsonObject layer = layers.at(0).toObject();
    QJsonArray shapes = layer.value("shapes").toArray();
    QJsonObject group = shapes.at(0).toObject();
    QJsonArray items = group.value("it").toArray();
    // The trim item is found by its place in the group, so the check below stops the test if the
    // fixture's order changes, before another item is given a mode.
    QJsonObject trimItem = items.at(3).toObject();
    QCOMPARE(trimItem.value("ty").toString(), QString("tm"));
    trimItem.insert("m", mode);
    // Written back from the innermost level outwards, because each object and array taken out
    // above is a copy.
    items.replace(3, trimItem);
    group.insert("it", items);
    shapes.replace(0, group);
    layer.insert("shapes", shapes);
    layers.replace(0, layer);
    root.insert("layers", layers);

    const QImage image = renderFrame(QJsonDocument(root).toJson(), 0, scale);
    auto at = [scale](qreal x, qreal y) { return QPoint(qRound(x * scale), qRound(y * scale)); };
    COMPARE_PIXEL(image, at(30, 30), upperLeft, 0);
    COMPARE_PIXEL(image, at(70, 30), upperRight, 0);
    COMPARE_PIXEL(image, at(30, 70), lowerLeft, 0);
    COMPARE_PIXEL(image, at(70, 70), lowerRight, 0);
    // The 6 wide pen scales with the view: 2 off the line is on it, 4 off is not.
    COMPARE_PIXEL(image, at(30, 32), upperLeft, 0);
    COMPARE_PIXEL(image, at(30, 34), kNone, 0);
}

void TestLottieRenderer::gradientWithoutGradientKeepsBrush()
{
    // Must be announced before rendering. The test also fails if the warning does not come, so
    // both the message and the remaining colour are checked.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Gradient: \"Gradient\" Cannot draw gradient fill"));
    const QImage image = renderFrame(fixture("gradient_missing"));
    COMPARE_PIXEL(image, QPoint(50, 50), kRed, 0);
}

void TestLottieRenderer::secondRepeaterIsIgnored()
{
    // Group B (drawn first) brings a repeater of 4; group A's repeater of 2 is refused and A is
    // drawn with the repeater already active.
    QTest::ignoreMessage(QtWarningMsg, "Only one Repeater can be active at a time!");
    const QImage image = renderFrame(fixture("two_repeaters"));
    COMPARE_PIXEL(image, QPoint(40, 60), kBlue, 0);
    COMPARE_PIXEL(image, QPoint(40, 10), kBlue, 0);
    COMPARE_PIXEL(image, QPoint(50, 10), kNone, 0);
}

void TestLottieRenderer::negligibleRotationAndSkew_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");

    // The expected value is the kind of matrix the painter ends up with: a pure translation when
    // the angle counts as none, TxRotate while the axes stay perpendicular, TxShear when they do
    // not. The enum is passed as int to fit the column.
    QTest::newRow("rotation 1e-13 is none") << "r" << 1e-13 << int(QTransform::TxTranslate);
    QTest::newRow("rotation 1 degree") << "r" << 1.0 << int(QTransform::TxRotate);
    QTest::newRow("skew 1e-13 is none") << "sk" << 1e-13 << int(QTransform::TxTranslate);
    QTest::newRow("skew 30 degrees") << "sk" << 30.0 << int(QTransform::TxShear);
}

void TestLottieRenderer::negligibleRotationAndSkew()
{
    QFETCH(QString, key);
    QFETCH(double, value);
    QFETCH(int, expected);

    QJsonObject definition{{"p", QJsonObject{{"a", 0}, {"k", QJsonArray{5, 5}}}},
                           {key, QJsonObject{{"a", 0}, {"k", value}}}};
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    LottieRasterRenderer renderer(&painter);
    // Skew is read by BMShapeTransform and rotation is tested on BMBasicTransform, so the key
    // decides which class is built. Rendering either one changes the painter's matrix; no pixels
    // are looked at, so the image is not filled.
    if (key == "sk") {
        const BMShapeTransform transform(definition);
        renderer.render(transform);
    } else {
        const BMBasicTransform transform(definition);
        renderer.render(transform);
    }
    QCOMPARE(int(painter.worldTransform().type()), expected);
    // Rotation and skew leave the origin in place, so it must land on the position (5, 5) in every
    // row.
    QCOMPARE(painter.worldTransform().map(QPointF(0, 0)), QPointF(5, 5));
}

void TestLottieRenderer::circleLikeItsPath_data()
{
    QTest::addColumn<double>("diameter");
    QTest::addColumn<double>("fillAlpha");
    QTest::addColumn<double>("strokeWidth");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("rotation");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<qreal>("viewScale");
    QTest::addColumn<QColor>("background");

    const QPointF middle(50, 50);
    const QColor none = Qt::transparent;
    QTest::newRow("disc") << 60.0 << 100.0 << 0.0 << 100.0 << 0.0 << 100.0 << middle << 1.0 << none;
    QTest::newRow("ring") << 60.0 << 0.0 << 6.0 << 100.0 << 0.0 << 100.0 << middle << 1.0 << none;
    QTest::newRow("disc and ring") << 60.0 << 100.0 << 6.0 << 100.0 << 0.0 << 100.0 << middle << 1.0 << none;
    QTest::newRow("thin ring") << 80.0 << 0.0 << 1.2 << 100.0 << 0.0 << 100.0 << middle << 1.0 << none;
    // The radius is 10 and half the pen is 12, so the stroke overlaps itself at the centre and no
    // hole is left.
    QTest::newRow("wide ring closing the hole") << 20.0 << 0.0 << 24.0 << 100.0 << 0.0 << 100.0 << middle << 1.0
                                                << none;
    QTest::newRow("small disc") << 4.0 << 100.0 << 0.0 << 100.0 << 0.0 << 100.0 << QPointF(30.3, 60.7) << 1.0
                                << none;
    QTest::newRow("translucent fill, faded layer")
        << 60.0 << 40.0 << 6.0 << 100.0 << 0.0 << 50.0 << middle << 1.0 << none;
    QTest::newRow("over an opaque background")
        << 60.0 << 40.0 << 6.0 << 100.0 << 0.0 << 70.0 << middle << 1.0 << QColor(30, 200, 60);
    QTest::newRow("scaled and rotated layer, scaled view")
        << 30.0 << 100.0 << 4.0 << 150.0 << 33.0 << 100.0 << QPointF(47.3, 52.9) << 2.56 << none;
    // The start of this row's name is used by the test to squash the layer and to relax the
    // comparison, so renaming the row changes what is tested.
    QTest::newRow("squashed by the layer: an ellipse")
        << 40.0 << 100.0 << 4.0 << 100.0 << 0.0 << 100.0 << middle << 1.0 << none;
    QTest::newRow("partly outside the picture")
        << 60.0 << 100.0 << 6.0 << 100.0 << 0.0 << 100.0 << QPointF(5, 96) << 1.0 << none;
}

// A circle looks the same whether it is painted straight into the picture or through its path.
void TestLottieRenderer::circleLikeItsPath()
{
    QFETCH(double, diameter);
    QFETCH(double, fillAlpha);
    QFETCH(double, strokeWidth);
    QFETCH(double, scale);
    QFETCH(double, rotation);
    QFETCH(double, opacity);
    QFETCH(QPointF, position);
    QFETCH(qreal, viewScale);
    QFETCH(QColor, background);

    QByteArray json = circleAnimation(diameter, fillAlpha, strokeWidth, scale, rotation, opacity, position);
    // circleAnimation() takes a single scale for both axes, so the uneven one, 100 % by 50 %, is
    // patched in afterwards.
    if (QByteArray(QTest::currentDataTag()).startsWith("squashed")) {
        QJsonObject root = QJsonDocument::fromJson(json).object();
        QJsonArray layers = root.value("layers").toArray();
        QJsonObject layer = layers.at(0).toObject();
        QJsonObject ks = layer.value("ks").toObject();
        ks.insert("s", QJsonObject{{"a", 0}, {"k", QJsonArray{100, 50}}});
        layer.insert("ks", ks);
        layers.replace(0, layer);
        root.insert("layers", layers);
        json = QJsonDocument(root).toJson();
    }
    // Both calls get the same JSON, frame, scale and background; the clip is the one difference,
    // and it sends the second picture through the path.
    const QImage direct = renderFrame(json, 0, viewScale, background);
    const QImage path = renderFrame(json, 0, viewScale, background, true);

    // The edges of the fill and of the stroke in the picture, for an unsquashed circle.
    const QPointF centre = position * viewScale;
    // In the scaled and rotated row this is 15 * 1.5 * 2.56 = 57.6, with half the pen at 7.68. The
    // edges are then 49.92, 57.6 and 65.28, and pixels between their bands are still compared
    // strictly.
    const qreal radius = diameter / 2 * scale / 100 * viewScale;
    const qreal halfPen = strokeWidth / 2 * scale / 100 * viewScale;
    QVector<qreal> edges{radius};
    // When the pen closes the hole the inner edge is negative, -2 for the wide ring. No distance
    // comes within 1.5 of that, so the centre stays under the strict comparison.
    if (strokeWidth > 0)
        edges << radius - halfPen << radius + halfPen;
    const bool squashed = QByteArray(QTest::currentDataTag()).startsWith("squashed");

    qint64 sum = 0, painted = 0;
    for (int y = 0; y < direct.height(); ++y) {
        for (int x = 0; x < direct.width(); ++x) {
            const QRgb a = direct.pixel(x, y);
            const QRgb b = path.pixel(x, y);
            const int most = qMax(qMax(qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b))),
                                  qMax(qAbs(qBlue(a) - qBlue(b)), qAbs(qAlpha(a) - qAlpha(b))));
            sum += most;
            painted += b != background.rgba();
            // Away from the edges: the same colour, blended the same.
            const qreal d = std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y());
            // The edges are circles and do not describe an ellipse, so for the squashed row each
            // pixel counts as near an edge and the mean alone decides.
            bool nearEdge = squashed;
            for (qreal edge : edges)
                nearEdge = nearEdge || qAbs(d - edge) < 1.5;
            if (!nearEdge && most > 2)
                QFAIL(qPrintable(QStringLiteral("at %1,%2: %3, through the path %4")
                                     .arg(x).arg(y).arg(describe(QColor::fromRgba(a)), describe(QColor::fromRgba(b)))));
        }
    }
    // Two blank pictures would match perfectly, so something must differ from the background.
    QVERIFY2(painted > 0, "nothing was painted");
    // At the edges coverage is estimated differently (the path's stroker keeps a little inside
    // the pen's width): on average the pictures are close.
    const double mean = double(sum) / double(direct.width() * direct.height());
    // The mean is taken over the whole picture, untouched pixels included: at 100 x 100 the
    // differences may add up to 15000.
    QVERIFY2(mean <= 1.5, qPrintable(QStringLiteral("mean difference %1").arg(mean)));
}

QTEST_MAIN(TestLottieRenderer)
#include "tst_lottierenderer.moc"
