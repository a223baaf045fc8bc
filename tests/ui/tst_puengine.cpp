/*
 * Checks PUEngine's theme colour lookup, image loading, repolishing and fixed-size helpers. The
 * slots run in declaration order and share the engine's state, reached through static calls: the
 * first test needs an empty table, then fills it and leaves theme 1 selected for the later colour
 * tests. Before them, initTestCase writes a small PNG and SVG into a temporary directory, and the
 * image tests load these back and compare size, ratio and pixels. Failed loads are checked through
 * null results and captured log text.
 */
#include "logcapture.h"
#include "puengine.h"
#include "wyxlog.h"

#include <QApplication>
#include <QLabel>
#include <QProxyStyle>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Counts polish calls so a test can tell whether a widget was re-polished.
class CountingStyle : public QProxyStyle
{
public:
    // Public so that a test can zero it after setup and read it after the call under test.
    int polishes = 0;
    void polish(QWidget *w) override
    {
        ++polishes;
        QProxyStyle::polish(w);
    }
    using QProxyStyle::polish;
};
} // namespace

class TestPUEngine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void themeColorBeforeTheme();
    void themeColor_data();
    void themeColor();
    void initTwiceKeepsOneTable();
    void rasterImageAtScreenRatio();
    void rasterImageMissingIsNullAndLogged();
    void svgDefaultSizeAndRatio_data();
    void svgDefaultSizeAndRatio();
    void svgInvalidIsNull();
    void repolishOnlyOnNewName();
    void fixedSizeHelpers();

private:
    // Deletes the directory and its files when the test object is destroyed; m_png and m_svg point
    // into it and stay empty until initTestCase sets them.
    QTemporaryDir m_dir;
    QString m_png;
    QString m_svg;
};

void TestPUEngine::initTestCase()
{
    // The high-ratio run must really run at its ratio.
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        QCOMPARE(qApp->devicePixelRatio(), qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    QVERIFY(m_dir.isValid());
    m_png = m_dir.filePath(QStringLiteral("tile.png"));
    // One flat colour, so scaling cannot change the pixel that rasterImageAtScreenRatio reads. The
    // square shape matters too: a 2:1 target then shows whether the aspect ratio was kept.
    QImage tile(10, 10, QImage::Format_ARGB32);
    tile.fill(QColor(QStringLiteral("#FF8000")));
    QVERIFY(tile.save(m_png));
    m_svg = m_dir.filePath(QStringLiteral("icon.svg"));
    QFile svg(m_svg);
    QVERIFY(svg.open(QIODevice::WriteOnly));
    // The natural size of 20 x 10 is what svgDefaultSizeAndRatio expects when it asks for no
    // particular size.
    svg.write("<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10' viewBox='0 0 20 10'>"
              "<rect x='0' y='0' width='20' height='10' fill='#00FF00'/></svg>");
    svg.close();
}

void TestPUEngine::themeColorBeforeTheme()
{
    // Runs first: the table is still empty and no theme is selected.
    QCOMPARE(PUEngine::getThemeColor(QStringLiteral("#34BFCE")), QStringLiteral("#34BFCE"));
    PUEngine::initThemeColors();
    // Filling the table changes nothing yet; a colour is replaced only once a theme with a table
    // is selected.
    QCOMPARE(PUEngine::getThemeColor(QStringLiteral("#34BFCE")), QStringLiteral("#34BFCE"));
    PUEngine::setTheme(7); // no such table
    QCOMPARE(PUEngine::getThemeColor(QStringLiteral("#34BFCE")), QStringLiteral("#34BFCE"));
    // Stays selected for the rest of the run; themeColor expects the replacements of theme 1.
    PUEngine::setTheme(1);
}

void TestPUEngine::themeColor_data()
{
    // The six digits at the end are the lookup key and what stands before them is kept:
    // "#8034BFCE" splits into "#80" and "34BFCE", which becomes "FF8000", giving "#80FF8000".
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("accent") << "#34BFCE" << "#FF8000";
    QTest::newRow("alpha kept") << "#8034BFCE" << "#80FF8000";
    // The two characters before the key are copied, not checked for being hex digits.
    QTest::newRow("alpha kept as written") << "#zz34BFCE" << "#zzFF8000";
    QTest::newRow("dark teal to brown") << "#017578" << "#A3755E";
    QTest::newRow("teal to blue") << "#04B5AD" << "#2D56BD";
    QTest::newRow("orange to blue") << "#FF9C63" << "#2D56BD";
    QTest::newRow("teal to green") << "#05B5AD" << "#00AB80";
    QTest::newRow("pink to red") << "#F24970" << "#D60031";
    QTest::newRow("last row") << "#F0F9F9" << "#E8E8E8";
    // Keys match by exact case, so the lower-case form of a known colour passes through.
    QTest::newRow("lower case untouched") << "#34bfce" << "#34bfce";
    QTest::newRow("unknown") << "#123456" << "#123456";
    QTest::newRow("named") << "transparent" << "transparent";
    // Only texts of 7 or 9 characters are looked up; these two rows have 6 and 10.
    QTest::newRow("six chars") << "#34BFC" << "#34BFC";
    QTest::newRow("ten chars") << "#0034BFCE0" << "#0034BFCE0";
    // Seven characters ending in a known key, so the missing '#' alone keeps it unchanged.
    QTest::newRow("no hash") << "034BFCE" << "034BFCE";
    QTest::newRow("empty") << "" << "";
}

// Relies on themeColorBeforeTheme having filled the table and selected theme 1; running this test
// by name alone leaves that out.
void TestPUEngine::themeColor()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(PUEngine::getThemeColor(in), out);
}

// Filling the table again must neither add a second theme nor change the number of entries. Keys
// and values are stored without the leading '#'.
void TestPUEngine::initTwiceKeepsOneTable()
{
    PUEngine::initThemeColors();
    PUEngine::initThemeColors();
    QCOMPARE(PUEngine::themeIds(), QList<int>{1});
    const auto table = PUEngine::themeColors(1);
    QCOMPARE(table.size(), 24);
    QCOMPARE(table.value(QStringLiteral("03B5AD")), QStringLiteral("FF6A00"));
    QCOMPARE(table.value(QStringLiteral("A1C9EE")), QStringLiteral("CCCCCC"));
}

void TestPUEngine::rasterImageAtScreenRatio()
{
    const qreal ratio = qApp->devicePixelRatio();
    // The requested size is in logical pixels. At a ratio of 1.5, 16 x 8 becomes 24 x 12 real
    // pixels.
    const QSize target(qRound(16 * ratio), qRound(8 * ratio));
    const QImage image = PUEngine::getImage(m_png, QSize(16, 8));
    QCOMPARE(image.size(), target); // aspect ratio ignored
    QCOMPARE(image.devicePixelRatio(), ratio);
    QCOMPARE(QColor(image.pixel(1, 1)), QColor(QStringLiteral("#FF8000")));

    const QPixmap pixmap = PUEngine::getPixmap(m_png, QSize(16, 8));
    QCOMPARE(pixmap.size(), target);
    QCOMPARE(pixmap.devicePixelRatio(), ratio);
}

void TestPUEngine::rasterImageMissingIsNullAndLogged()
{
    // Set here so that the log checks below do not depend on a level left by another test.
    WYX::setLogMinLevel(WYX::LOG_LEVEL_DEBUG);
    LogCapture log;
    QVERIFY(PUEngine::getImage(m_dir.filePath(QStringLiteral("missing.png")), QSize(4, 4)).isNull());
    QVERIFY(PUEngine::getPixmap(m_dir.filePath(QStringLiteral("missing.png")), QSize(4, 4)).isNull());
    // The file is valid here; the zero width alone makes the result null.
    QVERIFY(PUEngine::getImage(m_png, QSize(0, 4)).isNull());
    QVERIFY(log.contains(QStringLiteral("image is null:url=")));
    QVERIFY(log.contains(QStringLiteral("imageSize=")));
}

void TestPUEngine::svgDefaultSizeAndRatio_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("ratio");
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<int>("usedRatio");
    // The SVG ratio is a whole number of at least 1, so an application ratio of 1.5 counts as 1
    // here, unlike in the raster test.
    const int app = qMax(1, int(qApp->devicePixelRatio()));
    QTest::newRow("default size, app ratio") << QSize(0, 0) << 0 << QSize(20, 10) * app << app;
    // One zero side discards the whole size: the given width of 30 is dropped too and the picture
    // keeps its 20 x 10.
    QTest::newRow("zero height means default") << QSize(30, 0) << 1 << QSize(20, 10) << 1;
    QTest::newRow("ratio 2") << QSize(0, 0) << 2 << QSize(40, 20) << 2;
    // The size is multiplied by the ratio: 8 x 8 at ratio 3 gives 24 x 24 pixels.
    QTest::newRow("given size") << QSize(8, 8) << 3 << QSize(24, 24) << 3;
}

void TestPUEngine::svgDefaultSizeAndRatio()
{
    QFETCH(QSize, size);
    QFETCH(int, ratio);
    QFETCH(QSize, pixels);
    QFETCH(int, usedRatio);
    const QImage image = PUEngine::getSvgImage(m_svg, size, ratio);
    QCOMPARE(image.size(), pixels);
    QCOMPARE(image.devicePixelRatio(), qreal(usedRatio));
    QCOMPARE(image.format(), QImage::Format_RGBA8888);
    // The centre is read because pixels at the border could be blended by antialiasing.
    QCOMPARE(QColor(image.pixel(pixels.width() / 2, pixels.height() / 2)), QColor(Qt::green));
}

void TestPUEngine::svgInvalidIsNull()
{
    WYX::setLogMinLevel(WYX::LOG_LEVEL_DEBUG);
    LogCapture log;
    // A readable file that is not SVG and a file that does not exist both end in a null image.
    QVERIFY(PUEngine::getSvgImage(m_png, QSize(4, 4), 1).isNull());
    QVERIFY(PUEngine::getSvgImage(m_dir.filePath(QStringLiteral("none.svg")), QSize(), 1).isNull());
    QVERIFY(log.contains(QStringLiteral("devicePixelRatio=1")));
}

void TestPUEngine::repolishOnlyOnNewName()
{
    auto *style = new CountingStyle;
    QLabel label;
    label.setStyle(style);
    label.setObjectName(QStringLiteral("A"));
    // Zeroed after the setup, so that only polishing caused by the helper is counted.
    style->polishes = 0;
    // Setting the name the label already has must not cost a repolish.
    PUEngine::setObjectNameAndRepolish(&label, QStringLiteral("A"));
    QCOMPARE(style->polishes, 0);
    PUEngine::setObjectNameAndRepolish(&label, QStringLiteral("B"));
    QCOMPARE(label.objectName(), QStringLiteral("B"));
    QCOMPARE(style->polishes, 1);
    // A null widget must be accepted without a crash, as in fixedSizeHelpers.
    PUEngine::setObjectNameAndRepolish(nullptr, QStringLiteral("C"));
    // setStyle() does not take ownership, so the test deletes the style itself. The label outlives
    // that delete and has to let go of the style first.
    label.setStyle(nullptr);
    delete style;
}

void TestPUEngine::fixedSizeHelpers()
{
    QWidget w;
    PUEngine::setFixedSize(&w, QSize(30, 20));
    QCOMPARE(w.minimumSize(), QSize(30, 20));
    QCOMPARE(w.maximumSize(), QSize(30, 20));
    QCOMPARE(w.size(), QSize(30, 20));
    // Width and height are fixed independently: after this call the height is still 20, and the
    // next call leaves the width at 50.
    PUEngine::setFixedWidth(&w, 50);
    PUEngine::setFixedHeight(&w, 60);
    QCOMPARE(w.minimumSize(), QSize(50, 60));
    QCOMPARE(w.maximumSize(), QSize(50, 60));
    QCOMPARE(w.size(), QSize(50, 60));
    // Shrinking follows too.
    PUEngine::setFixedWidth(&w, 10);
    PUEngine::setFixedSize(&w, QSize(10, 5));
    QCOMPARE(w.size(), QSize(10, 5));
    PUEngine::setFixedSize(nullptr, QSize(1, 1));
    PUEngine::setFixedWidth(nullptr, 1);
    PUEngine::setFixedHeight(nullptr, 1);
}

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestPUEngine)
#include "tst_puengine.moc"
