// The real recogniser library: its thresholds file and what it makes of strokes drawn here.
#include "irecognizer.h"
#include "recognizerclient.h"
#include "shapethresholds.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibrary>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtMath>
#include <QtTest>

#include <functional>

// Three things are tested in turn: the parser of the thresholds text, the library's start-up with
// and without that file, and the shape types found for drawn strokes. The first calls the parser
// directly, the second loads the library by hand to see what its methods return, and the third
// goes through the client as a program would. Small helpers build the strokes from corner points
// or from a function of a parameter. Registering the path type lets strokes be columns of a test
// table.
Q_DECLARE_METATYPE(QPainterPath)

namespace {

// Needs at least one point. Closing adds a last line back to the first point, so the stroke ends
// where it began.
QPainterPath polyline(const QVector<QPointF> &points, bool close = false)
{
    QPainterPath path(points.first());
    for (int i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    if (close)
        path.lineTo(points.first());
    return path;
}

// A hand's wobble: each corner moved a little, the same on every run.
QVector<QPointF> wobble(QVector<QPointF> points, double amount, quint32 seed)
{
    // Each coordinate moves by at most half the amount: 6 gives up to 3 units either way.
    QRandomGenerator random(seed);
    for (QPointF &p : points)
        p += QPointF((random.generateDouble() - 0.5) * amount, (random.generateDouble() - 0.5) * amount);
    return points;
}

// Samples the function from 0 to 1 with both ends included, so 90 steps give 91 points and a full
// turn closes on itself.
QVector<QPointF> curve(const std::function<QPointF(double)> &at, int steps)
{
    QVector<QPointF> points;
    for (int i = 0; i <= steps; ++i)
        points << at(double(i) / steps);
    return points;
}

// The bad rows below are made by replacing exact pieces of this text, so a change in its spacing
// or order can leave a replacement without effect and the row valid.
const char *kValidThresholds =
    "# comment\n"
    "min_diagonal = 10\nclose_gap = 0.15\nline_deviation = 0.05\nsimplify = 0.05\n"
    "polyline_fit = 0.03\nmax_vertices = 8\ncorner_angle = 45\nsharp_angle = 100\n"
    "ellipse_fit = 0.1\nrectangle_angle = 25\nrectangle_fit = 0.04\narrow_shaft = 0.5\n"
    "arrow_head = 0.45\n";

} // namespace

class TestRecognizerShapes : public QObject
{
    Q_OBJECT

private slots:
    void thresholdsFile_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        const QByteArray good(kValidThresholds);
        QTest::newRow("shipped form") << good << true;
        QTest::newRow("CRLF and trailing comment")
            << QByteArray(good).replace("\n", "\r\n").replace("max_vertices = 8", "max_vertices = 8 # corners") << true;
        QTest::newRow("missing key") << QByteArray(good).replace("arrow_head = 0.45\n", "") << false;
        QTest::newRow("unknown key") << good + "spare = 1\n" << false;
        // Both values would be acceptable alone; it is the repeated key that is refused.
        QTest::newRow("twice") << good + "close_gap = 0.1\n" << false;
        QTest::newRow("no equals") << good + "close_gap 0.1\n" << false;
        QTest::newRow("trailing text") << QByteArray(good).replace("= 0.15", "= 0.15x") << false;
        QTest::newRow("out of range") << QByteArray(good).replace("corner_angle = 45", "corner_angle = 400") << false;
        // The next line's key is part of the search text because the value 0.05 occurs twice, and
        // only the first is to change.
        QTest::newRow("not a number") << QByteArray(good).replace("= 0.05\nsimplify", "= nan\nsimplify") << false;
        QTest::newRow("fraction for a count") << QByteArray(good).replace("max_vertices = 8", "max_vertices = 8.5") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void thresholdsFile()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        KXRecognizer::ShapeThresholds limits;
        std::string error;
        QCOMPARE(KXRecognizer::parseThresholds(text.toStdString(), &limits, &error), valid);
        // The error text must be filled exactly when parsing fails.
        QCOMPARE(error.empty(), valid);
        if (valid)
            QCOMPARE(limits.maxVertices, 8);
    }

    // The plug-in recognises nothing unless its thresholds file is in the model folder.
    void initNeedsTheThresholdsFile()
    {
        // The library is loaded directly because the return value of its initialisation is what
        // matters here.
        QLibrary library(QCoreApplication::applicationDirPath() + QStringLiteral("/KXRecognizerPlugin"));
        QVERIFY2(library.load(), qPrintable(library.errorString()));
        auto create = reinterpret_cast<CreateRecognizerFunc>(library.resolve("createRecognizer"));
        auto destroy = reinterpret_cast<DestroyRecognizerFunc>(library.resolve("destroyRecognizer"));
        QVERIFY(create && destroy);

        QTemporaryDir empty;
        KX::Plugin::IRecognizer *recognizer = create();
        // The folder is given with a trailing slash, the form the client also uses.
        QVERIFY(!recognizer->init(QFile::encodeName(empty.path() + QLatin1Char('/')).toStdString()));
        KX::Plugin::RecognizerInput input;
        input.width = 200;
        // A level line of 101 points, 2 units apart; it is offered twice, before and after a
        // successful start.
        for (int x = 0; x <= 200; x += 2)
            input.points.push_back({double(x), 0});
        KX::Plugin::RecognizerOutput output;
        // A refused start must leave recognition off, with the output type still -1.
        QVERIFY(!recognizer->recognize(&input, &output));
        QCOMPARE(output.type, -1);

        // A broken file is refused just the same; the shipped one is accepted.
        QFile broken(empty.path() + QStringLiteral("/thresholds.txt"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("close_gap = lots\n");
        broken.close();
        QVERIFY(!recognizer->init(QFile::encodeName(empty.path() + QLatin1Char('/')).toStdString()));
        // The same instance is used again, so earlier failures must not prevent a later good
        // start.
        QVERIFY(recognizer->init(
            QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/Assets/Recognizer/")).toStdString()));
        QVERIFY(recognizer->recognize(&input, &output));
        // The line refused before is now recognised, which shows that only the thresholds were
        // lacking.
        QCOMPARE(output.type, 1);
        recognizer->uninit();
        // The object's code lives in the library, so it has to be destroyed before the library is
        // unloaded.
        destroy(recognizer);
        library.unload();
    }

    void strokes_data()
    {
        QTest::addColumn<QPainterPath>("stroke");
        QTest::addColumn<int>("type");

        // The middle point lies less than a tenth of a unit off the straight line between the
        // ends.
        QTest::newRow("straight line") << polyline({{40, 60}, {140, 62}, {300, 65}}) << 1;
        QTest::newRow("circle") << polyline(curve([](double t) {
            return QPointF(200 + 80 * qCos(2 * M_PI * t), 150 + 80 * qSin(2 * M_PI * t));
        }, 90)) << 3;
        // The minus sign runs this curve the opposite way round from the circle, so both drawing
        // directions are covered.
        QTest::newRow("flat ellipse") << polyline(curve([](double t) {
            return QPointF(200 + 150 * qCos(2 * M_PI * t), 150 - 60 * qSin(2 * M_PI * t));
        }, 90)) << 3;
        // The corners are moved before the path is closed, so the last line still meets the moved
        // first corner exactly.
        QTest::newRow("square") << polyline(wobble({{50, 50}, {250, 50}, {250, 250}, {50, 250}}, 6, 1), true) << 4;
        QTest::newRow("triangle") << polyline({{100, 300}, {200, 100}, {300, 300}}, true) << 51;
        QTest::newRow("zig-zag") << polyline({{20, 200}, {80, 60}, {140, 200}, {200, 60}, {260, 200}}) << 52;
        // One unbroken stroke: along the shaft to the tip, out to one barb, back to the tip and
        // out to the other.
        QTest::newRow("arrow") << polyline({{20, 200}, {300, 200}, {260, 175}, {300, 200}, {260, 225}}) << 2;

        QVector<QPointF> star;
        // Ten corners, 36 degrees apart, start at the top and alternate between radius 120 and 45.
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 45 : 120;
            const double a = -M_PI / 2 + i * M_PI / 5;
            star << QPointF(200 + r * qCos(a), 200 + r * qSin(a));
        }
        QTest::newRow("five-pointed star") << polyline(star, true) << 101;
        QVector<QPointF> pentagram;
        // Steps of 144 degrees skip a corner each time, so the lines cross, yet the type must
        // match that of the outlined star.
        for (int i = 0; i < 5; ++i) {
            const double a = -M_PI / 2 + i * 4 * M_PI / 5;
            pentagram << QPointF(200 + 120 * qCos(a), 200 + 120 * qSin(a));
        }
        QTest::newRow("pentagram") << polyline(pentagram, true) << 101;

        // The stroke begins and ends at the notch (200, 120), with its lowest point at (200, 290).
        QPainterPath heart(QPointF(200, 120));
        heart.cubicTo(200, 60, 100, 40, 90, 120);
        heart.cubicTo(85, 180, 170, 230, 200, 290);
        heart.cubicTo(230, 230, 315, 180, 310, 120);
        heart.cubicTo(300, 40, 200, 60, 200, 120);
        QTest::newRow("heart") << heart << 102;

        QPainterPath cloud;
        const int bumps = 6;
        for (int i = 0; i < bumps; ++i) {
            const double a0 = 2 * M_PI * i / bumps, a1 = 2 * M_PI * (i + 1) / bumps;
            const QPointF from(200 + 100 * qCos(a0), 200 + 70 * qSin(a0));
            const QPointF to(200 + 100 * qCos(a1), 200 + 70 * qSin(a1));
            const double mid = (a0 + a1) / 2;
            const QPointF bulge(200 + 150 * qCos(mid), 200 + 115 * qSin(mid));
            // Only the first bump moves the pen; the others continue from the previous end, which
            // keeps the cloud one stroke.
            if (i == 0)
                cloud.moveTo(from);
            // A quadratic curve at its middle is a quarter of each end plus half the control
            // point, so this control point makes the curve pass through the bulge. In the first
            // bump, x is 2 * 329.9 - 275 = 384.8, and 75 + 192.4 + 62.5 gives 329.9 again.
            cloud.quadTo(2 * bulge - (from + to) / 2, to);
        }
        QTest::newRow("cloud") << cloud << 103;

        // A fixed seed keeps the scribble the same on each run.
        QRandomGenerator random(7);
        QVector<QPointF> scribble;
        for (int i = 0; i < 40; ++i)
            scribble << QPointF(100 + random.bounded(200), 100 + random.bounded(200));
        QTest::newRow("scribble") << polyline(scribble) << -1;
        // Three turns of radius 3 are about 56 units long, enough for the client to send, but the
        // box is only 6 by 6.
        QTest::newRow("tiny loop") << polyline(curve([](double t) {
            return QPointF(10 + 3 * qCos(6 * M_PI * t), 10 + 3 * qSin(6 * M_PI * t));
        }, 90)) << -1;
    }
    void strokes()
    {
        QFETCH(QPainterPath, stroke);
        QFETCH(int, type);
        KX::RecognizerClient client;
        const KX::RecognizedShape shape = client.recognize(stroke);
        QCOMPARE(shape.type, type);
        // One unit of slack on each side allows for rounding.
        const QRectF box = stroke.boundingRect().adjusted(-1, -1, 1, 1);
        for (const QPointF &p : shape.points)
            QVERIFY2(box.contains(p), "a shape's points lie on the stroke's rectangle");
        // Lines, arrows, ellipses and rectangles are described by two points, the number the
        // object factory is given for them.
        if (type >= 1 && type <= 4)
            QCOMPARE(shape.points.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestRecognizerShapes)
#include "tst_recognizershapes.moc"
