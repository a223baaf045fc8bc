/*
 * Checks the animation model without painting: how properties take their value at a frame, how
 * layers are ordered and timed, how a tree is copied and how an outline is trimmed. Single
 * properties are built straight from a JSON object and updated by hand, while whole trees come
 * from fixtures that pass through BatchRenderer::parse() into a root the test owns. The _data
 * slots supply the rows for the slot they are named after. An animated value has to be updated to
 * a frame before it is read, so the tests keep to the order construct or parse, update, compare.
 */
#include "batchrenderer.h"
#include "bmbase.h"
#include "bmbasictransform.h"
#include "bmlayer.h"
#include "bmproperty.h"
#include "bmtrimpath.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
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

std::unique_ptr<BMBase> parseFixture(const QString &name)
{
    std::unique_ptr<BMBase> root(new BMBase);
    BatchRenderer::parse(root.get(), fixture(name));
    return root;
}

QStringList childNames(const BMBase *root)
{
    QStringList names;
    // List order matters here: the renderer tests walk the same list to draw, so the names show
    // what is painted first.
    for (const BMBase *child : root->children())
        names << child->name();
    return names;
}

} // namespace

class TestLottieModel : public QObject
{
    Q_OBJECT

private slots:
    void keyframes_data();
    void keyframes();
    void spatialPosition();
    void layerOrder();
    void layerTiming_data();
    void layerTiming();
    void deepCopyIsIndependent();
    void trim_data();
    void trim();
    void unparsableText();
};

void TestLottieModel::keyframes_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<qreal>("frame");
    QTest::addColumn<qreal>("expected");

    QTest::newRow("static") << "static" << 5.0 << 42.0;
    QTest::newRow("static in an array") << "static_array" << 0.0 << 7.0;
    QTest::newRow("linear before the first key") << "linear" << -5.0 << 0.0;
    QTest::newRow("linear at the first key") << "linear" << 0.0 << 0.0;
    // The linear rows fit 10 units per frame between frames 0 and 10, so frame 2.5 gives 25.
    // Outside that span the nearest key's value is held: -5 gives 0 and 15 gives 100.
    QTest::newRow("linear halfway") << "linear" << 5.0 << 50.0;
    QTest::newRow("linear at the last key") << "linear" << 10.0 << 100.0;
    QTest::newRow("linear after the last key") << "linear" << 15.0 << 100.0;
    QTest::newRow("ease in-out, symmetric middle") << "eased" << 5.0 << 50.0;
    QTest::newRow("ease in-out, slow start") << "eased" << 2.0 << 8.166;
    QTest::newRow("ease in, halfway") << "ease_in" << 5.0 << 31.536;
    QTest::newRow("ease in, late") << "ease_in" << 8.0 << 69.163;
    QTest::newRow("hold keeps the value") << "hold" << 9.0 << 0.0;
    // The new value applies on the key's own frame, not one later: 9 still gives 0, 10 already
    // gives 100.
    QTest::newRow("hold jumps at the next key") << "hold" << 10.0 << 100.0;
    QTest::newRow("hold before the last key") << "hold" << 19.5 << 100.0;
    QTest::newRow("hold after the last key") << "hold" << 25.0 << 50.0;
    QTest::newRow("end values, first span") << "old_format" << 5.0 << 20.0;
    QTest::newRow("end values, second span") << "old_format" << 15.0 << 60.0;
    QTest::newRow("end values, key without value") << "old_format" << 25.0 << 80.0;
    QTest::newRow("second span of three keys") << "three_keys" << 20.0 << 50.0;
    QTest::newRow("fractional frame") << "linear" << 2.5 << 25.0;
}

void TestLottieModel::keyframes()
{
    QFETCH(QString, property);
    QFETCH(qreal, frame);
    QFETCH(qreal, expected);

    const QJsonObject all = QJsonDocument::fromJson(fixture("keyframes")).object();
    // Stops a misspelt row name here, before an undefined value reaches construct().
    QVERIFY(all.contains(property));
    BMProperty<qreal> value;
    value.construct(all.value(property));
    value.update(frame);
    // The tolerance is absolute because the expected curve values are rounded to three decimals,
    // such as 8.166.
    QVERIFY2(qAbs(value.value() - expected) < 0.01,
             qPrintable(QStringLiteral("%1 at %2: %3").arg(property).arg(frame).arg(value.value())));
}

void TestLottieModel::spatialPosition()
{
    // Out tangent (0, -40) and in tangent (0, -40): the path bows upwards between the keys.
    const QJsonObject definition = QJsonDocument::fromJson(
            "{\"a\":1,\"k\":[{\"t\":0,\"s\":[0,0],\"to\":[0,-40],\"ti\":[0,-40],"
            "\"o\":{\"x\":[0],\"y\":[0]},\"i\":{\"x\":[1],\"y\":[1]}},{\"t\":10,\"s\":[100,0]}]}").object();
    BMProperty<QPointF> position;
    position.construct(definition);
    // The easing handles (0, 0) and (1, 1) are linear, so frame 5 of 10 is the parameter 0.5. The
    // tangents are relative to their keys, giving the control points (0, 0), (0, -40), (100, -40),
    // (100, 0). At 0.5 the inner two weigh 3/8 each: y = 2 * 3/8 * -40 = -30, and x = 3/8 * 100 +
    // 1/8 * 100 = 50.
    position.update(5);
    QCOMPARE(position.value().x(), 50.0);
    QCOMPARE(position.value().y(), -30.0);
}

void TestLottieModel::layerOrder()
{
    // Mattes first in file order, then the others from last to first; the solid layer is skipped.
    const auto root = parseFixture("layer_order");
    QCOMPARE(childNames(root.get()), QStringList({"A", "D", "E", "C", "B"}));
    // Index 0 is A and index 4 is B in the order just checked. The static casts rely on both
    // children being BMLayer objects.
    const BMLayer *matte = static_cast<const BMLayer *>(root->children().at(0));
    const BMLayer *clipped = static_cast<const BMLayer *>(root->children().at(4));
    QVERIFY(matte->isMaskLayer());
    QCOMPARE(clipped->clipMode(), 1);
    QVERIFY(clipped->isClippedLayer());
    for (const BMBase *child : root->children())
        QCOMPARE(child->parent(), root.get());
}

void TestLottieModel::layerTiming_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<bool>("active");
    QTest::addColumn<qreal>("opacity");

    // In point 10, out point 20, start time 5: the content's own time is frame - 5.
    QTest::newRow("before the in point") << 9 << false << 0.4;
    // The in point belongs to the layer and the out point does not, so it is active from 10 to 19.
    // The opacities fit a tenth of the layer's own time, capped at 1: frame 14 is own time 9,
    // hence 0.9, and frame 19 is own time 14, hence 1.0.
    QTest::newRow("at the in point") << 10 << true << 0.5;
    QTest::newRow("inside") << 14 << true << 0.9;
    QTest::newRow("last frame") << 19 << true << 1.0;
    QTest::newRow("at the out point") << 20 << false << 1.0;
}

void TestLottieModel::layerTiming()
{
    QFETCH(int, frame);
    QFETCH(bool, active);
    QFETCH(qreal, opacity);

    const auto root = parseFixture("timed_layer");
    QCOMPARE(root->children().size(), 1);
    BMLayer *layer = static_cast<BMLayer *>(root->children().first());
    QCOMPARE(layer->active(frame), active);
    // Updated for inactive frames too, so the rows at 9 and 20 check the timing of the values
    // apart from active().
    layer->updateProperties(frame);
    QVERIFY(qAbs(layer->layerTransform()->opacity() - opacity) < 1e-9);
}

void TestLottieModel::deepCopyIsIndependent()
{
    const auto blueprint = parseFixture("counter");
    std::unique_ptr<BMBase> copy(blueprint->clone());
    QCOMPARE(childNames(copy.get()), childNames(blueprint.get()));
    QVERIFY(copy->children().first() != blueprint->children().first());
    QCOMPARE(copy->children().first()->parent(), copy.get());
    QCOMPARE(copy->children().first()->children().size(), blueprint->children().first()->children().size());

    // Updating the copy alone shows whether the two trees share property state: the copy must move
    // to 0.5 while the blueprint keeps 0.0.
    copy->children().first()->updateProperties(50);
    const auto *copied = static_cast<const BMLayer *>(copy->children().first());
    const auto *original = static_cast<const BMLayer *>(blueprint->children().first());
    QCOMPARE(copied->layerTransform()->opacity(), 0.5);
    QCOMPARE(original->layerTransform()->opacity(), 0.0);
    // Copying has to point the transform at its new layer. A parent taken over from the blueprint
    // would tie the copy to a tree that may be destroyed first.
    QCOMPARE(copied->layerTransform()->parent(), copied);
}

void TestLottieModel::trim_data()
{
    QTest::addColumn<qreal>("start");
    QTest::addColumn<qreal>("end");
    QTest::addColumn<qreal>("offset");
    QTest::addColumn<qreal>("length");
    QTest::addColumn<QPointF>("first");
    QTest::addColumn<QPointF>("middle");

    // A closed 100 x 100 square starting at (100, 0), 400 long.
    QTest::newRow("whole") << 0.0 << 100.0 << 0.0 << 400.0 << QPointF(100, 0) << QPointF(0, 100);
    QTest::newRow("first quarter") << 0.0 << 25.0 << 0.0 << 100.0 << QPointF(100, 0) << QPointF(100, 50);
    // A start above the end is swapped: 25 % to 50 % is the stretch from 100 to 200 along the
    // outline, the bottom edge from (100, 100) to (0, 100), with (50, 100) in its middle.
    QTest::newRow("start above end") << 50.0 << 25.0 << 0.0 << 100.0 << QPointF(100, 100) << QPointF(50, 100);
    QTest::newRow("empty") << 30.0 << 30.0 << 0.0 << 0.0 << QPointF() << QPointF();
    // The offset is in degrees: 315 / 360 = 87.5 %, or 350 along the outline, which is (50, 0). A
    // quarter more runs 50 to the starting corner and 50 beyond it, so the middle is (100, 0).
    QTest::newRow("offset across the start") << 0.0 << 25.0 << 315.0 << 100.0 << QPointF(50, 0) << QPointF(100, 0);
}

void TestLottieModel::trim()
{
    QFETCH(qreal, start);
    QFETCH(qreal, end);
    QFETCH(qreal, offset);
    QFETCH(qreal, length);
    QFETCH(QPointF, first);
    QFETCH(QPointF, middle);

    QJsonObject definition;
    definition.insert("ty", "tm");
    definition.insert("s", QJsonObject{{"a", 0}, {"k", start}});
    definition.insert("e", QJsonObject{{"a", 0}, {"k", end}});
    definition.insert("o", QJsonObject{{"a", 0}, {"k", offset}});
    definition.insert("m", 2);
    // trim() is called with no update in between, so the constructor alone must have set the
    // static values.
    const BMTrimPath trimPath(definition);

    QPainterPath square;
    square.moveTo(100, 0);
    square.lineTo(100, 100);
    square.lineTo(0, 100);
    square.lineTo(0, 0);
    square.closeSubpath();

    const QPainterPath trimmed = trimPath.trim(square);
    QVERIFY2(qAbs(trimmed.length() - length) < 0.01, qPrintable(QString::number(trimmed.length())));
    // An empty result has no points to compare, which is why its row carries default points.
    if (length > 0) {
        QCOMPARE(trimmed.pointAtPercent(0), first);
        const QPointF half = trimmed.pointAtPercent(0.5);
        QVERIFY2(QLineF(half, middle).length() < 0.01, qPrintable(QStringLiteral("%1,%2").arg(half.x()).arg(half.y())));
        // Across the start point the trimmed outline stays one stroke.
        int moves = 0;
        for (int i = 0; i < trimmed.elementCount(); ++i)
            moves += trimmed.elementAt(i).isMoveTo();
        QCOMPARE(moves, 1);
    }
}

void TestLottieModel::unparsableText()
{
    BMBase root;
    QCOMPARE(BatchRenderer::parse(&root, "not json"), -1);
    QVERIFY(root.children().isEmpty());
    // Text that is not JSON gives -1, while valid JSON without layers gives 0. The root stays
    // empty in both cases and can be passed in again.
    QCOMPARE(BatchRenderer::parse(&root, "{\"w\":10}"), 0);
    QVERIFY(root.children().isEmpty());
}

QTEST_GUILESS_MAIN(TestLottieModel)
#include "tst_lottiemodel.moc"
