/*
 * Paints status colours, brushes, styles, icons and shadows into transparent images and reads
 * single pixels back. Colours feed brushes, and brushes feed the border and background of a style,
 * so the tests go from the smallest piece to the largest. The states are 0 normal, 1 hover, 2
 * pressed and 3 disabled throughout. initTestCase selects theme 1 first, because many expected
 * values are that theme's replacements for the colours passed in, and it writes the SVG files the
 * icon test loads.
 */
#include "puengine.h"
#include "pushadow.h"
#include "pustatusbrush.h"
#include "pustatuscolor.h"
#include "pustatusicon.h"
#include "pustatusstyle.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A new QImage has undefined contents, so it is cleared first. After that, alpha 0 at a pixel
// means nothing was painted there.
QImage blank(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void writeSvg(const QString &path, const char *color)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Starts from a QByteArray because two plain C strings cannot be joined with +. The file is
    // flushed and closed when f goes out of scope.
    f.write(QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                       "<rect width='10' height='10' fill='")
            + color + "'/></svg>");
}

// The same colour at both ends, which PUStatusBrush turns into a flat brush instead of a gradient.
PUStatusBrush solid(const QString &c) { return PUStatusBrush(PUStatusColor(c), PUStatusColor(c)); }
} // namespace

class TestPUPainting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void colorTheme_data();
    void colorTheme();
    void colorFallbacks();
    void brushRule();
    void primaryGradient();
    void styleFullyRoundedBorder();
    void styleNoBorderBelowOnePixel();
    void stylePerState_data();
    void stylePerState();
    void iconPerState_data();
    void iconPerState();
    void shadow();

private:
    QTemporaryDir m_dir;
};

void TestPUPainting::initTestCase()
{
    // The table is filled before the theme is selected; the tests below expect values such as
    // "#FF6A00" for "#03B5AD".
    PUEngine::initThemeColors();
    PUEngine::setTheme(1);
    QVERIFY(m_dir.isValid());
    writeSvg(m_dir.filePath("i_normal.svg"), "#FF0000");
    writeSvg(m_dir.filePath("i_hover.svg"), "#00FF00");
    writeSvg(m_dir.filePath("i_pressed.svg"), "#0000FF");
    // No "_disable" file.
    writeSvg(m_dir.filePath("plain.svg"), "#FFFF00");
}

void TestPUPainting::colorTheme_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("stored");
    QTest::newRow("mapped") << "#03B5AD" << "#FF6A00";
    QTest::newRow("unknown") << "#123456" << "#123456";
    QTest::newRow("named") << "transparent" << "transparent";
}

// A colour built from a single text must give that text, after theme replacement, for each of the
// four states.
void TestPUPainting::colorTheme()
{
    QFETCH(QString, in);
    QFETCH(QString, stored);
    const PUStatusColor c(in);
    for (int state = 0; state < 4; ++state)
        QCOMPARE(c.text(state), stored);
}

void TestPUPainting::colorFallbacks()
{
    // Hover and pressed are left empty and fall back to the normal colour, while disabled has its
    // own.
    const PUStatusColor c(QStringLiteral("#FFFFFF"), QString(), QString(), QStringLiteral("#CCCCCC"));
    QCOMPARE(c.color(1), QColor(Qt::white));
    QCOMPARE(c.color(2), QColor(Qt::white));
    QCOMPARE(c.color(3), QColor(QStringLiteral("#CCCCCC")));
    // A state outside 0 to 3, on either side, is treated as normal.
    QCOMPARE(c.color(9), QColor(Qt::white));
    QCOMPARE(c.color(-1), QColor(Qt::white));
    const PUStatusColor themed(QStringLiteral("#34BFCE"), QStringLiteral("#48C5D2"), QString(), QString());
    QCOMPARE(themed.text(1), QStringLiteral("#FF9226"));
    // The fallback gives the replaced normal colour: "#34BFCE" becomes "#FF8000", and the empty
    // disabled text takes that.
    QCOMPARE(themed.text(3), QStringLiteral("#FF8000"));
    // A colour built without any text is fully transparent.
    QCOMPARE(PUStatusColor().color(0).alpha(), 0);
}

void TestPUPainting::brushRule()
{
    // Starts at x = 10 instead of 0, so the test notices a gradient that ignores the rectangle's
    // position.
    const QRect rect(10, 0, 100, 20);
    QCOMPARE(PUStatusBrush().brush(0, rect).style(), Qt::NoBrush);

    const QBrush flat = solid(QStringLiteral("#123456")).brush(2, rect);
    QCOMPARE(flat.style(), Qt::SolidPattern);
    QCOMPARE(flat.color(), QColor(QStringLiteral("#123456")));

    const PUStatusBrush two(PUStatusColor(QStringLiteral("#FF0000")), PUStatusColor(QStringLiteral("#0000FF")));
    const QBrush gradient = two.brush(0, rect);
    QCOMPARE(gradient.style(), Qt::LinearGradientPattern);
    // The cast is valid because the style was just checked to be a linear gradient. The pointer
    // belongs to the brush, so it must not be used after the brush is gone.
    const auto *g = static_cast<const QLinearGradient *>(gradient.gradient());
    QCOMPARE(g->start(), QPointF(rect.topLeft()));
    // QRect::topRight() is the last column inside: 10 + 100 - 1 = 109, not 110.
    QCOMPARE(g->finalStop(), QPointF(rect.topRight()));
    QCOMPARE(g->stops().first().second, QColor(Qt::red));
    QCOMPARE(g->stops().last().second, QColor(Qt::blue));
}

void TestPUPainting::primaryGradient()
{
    const PUStatusBrush light = PUStatusBrush::primaryGradient(true);
    QCOMPARE(light.start().text(0), QStringLiteral("#FF8000"));
    QCOMPARE(light.end().text(0), QStringLiteral("#FF5E00"));
    QCOMPARE(light.start().text(2), QStringLiteral("#F78D24"));
    QCOMPARE(light.end().text(1), QStringLiteral("#FF7526"));
    QCOMPARE(light.start().text(3), QStringLiteral("#FFC599"));
    // Start and end are equal when disabled, so the gradient collapses into a flat brush.
    QCOMPARE(light.brush(3, QRect(0, 0, 10, 10)).style(), Qt::SolidPattern);
    QCOMPARE(PUStatusBrush::primaryGradient(false).end().text(3), QStringLiteral("#333333"));
}

void TestPUPainting::styleFullyRoundedBorder()
{
    // The border brush comes first and the background second: red border, blue fill.
    PUStatusStyle style(solid(QStringLiteral("#FF0000")), solid(QStringLiteral("#0000FF")));
    style.setBorderWidth(1);
    // The radius then follows from the height of the fill: 28 / 2 = 14.
    style.setFullyRounded(true);
    style.setRadius(2); // ignored while fully rounded
    QImage image = blank(130, 30);
    QPainter p(&image);
    style.paint(&p, 0);
    // Ends painting before the pixels are read.
    p.end();
    // Fill (1, 1, 128, 28) with radius 14: the middle is blue, the corners stay empty.
    QCOMPARE(QColor(image.pixel(65, 15)), QColor(Qt::blue));
    // The top-left arc has its centre at (15, 15). The middle of pixel (2, 2) is 12.5 away in both
    // directions, about 17.7 in all, so it lies outside radius 14 even with half the pen added.
    QCOMPARE(qAlpha(image.pixel(2, 2)), 0);
    QCOMPARE(qAlpha(image.pixel(127, 27)), 0);
    // The pen runs along the shrunk rectangle's top edge at y = 1.
    QVERIFY(qRed(image.pixel(65, 1)) > 100);
    // Two rows further in, the antialiased pen no longer mixes into the fill.
    QCOMPARE(QColor(image.pixel(65, 3)), QColor(Qt::blue));
    // The bottom pen is centred on y = 29, the rectangle's lower edge.
    QVERIFY(qRed(image.pixel(65, 28)) > 100);
    QVERIFY(qAlpha(image.pixel(65, 29)) < 255);
}

// No border width is set, so the red border brush must leave no trace: the blue fill reaches the
// first and last row, corners included.
void TestPUPainting::styleNoBorderBelowOnePixel()
{
    PUStatusStyle style(solid(QStringLiteral("#FF0000")), solid(QStringLiteral("#0000FF")));
    QImage image = blank(40, 20);
    QPainter p(&image);
    style.paint(&p, 0);
    p.end();
    for (int x = 0; x < 40; ++x) {
        QCOMPARE(QColor(image.pixel(x, 0)), QColor(Qt::blue));
        QCOMPARE(QColor(image.pixel(x, 19)), QColor(Qt::blue));
    }
    style.paint(nullptr, 0); // no crash
}

void TestPUPainting::stylePerState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QColor>("left");
    QTest::addColumn<QColor>("right");
    // A state whose two ends are both transparent must leave the image untouched.
    QTest::newRow("normal: nothing") << 0 << QColor(Qt::transparent) << QColor(Qt::transparent);
    QTest::newRow("hover: flat") << 1 << QColor("#E5E5E5") << QColor("#E5E5E5");
    // The test passes "#34BFCE" and "#22DB88"; theme 1 turns them into these two colours.
    QTest::newRow("pressed: gradient") << 2 << QColor("#FF8000") << QColor("#FF5E00");
    QTest::newRow("disabled: nothing") << 3 << QColor(Qt::transparent) << QColor(Qt::transparent);
}

void TestPUPainting::stylePerState()
{
    QFETCH(int, state);
    QFETCH(QColor, left);
    QFETCH(QColor, right);
    const QString t = QStringLiteral("transparent");
    const PUStatusBrush background(PUStatusColor(t, "#E5E5E5", "#34BFCE", t),
                                   PUStatusColor(t, "#E5E5E5", "#22DB88", t));
    // The default brush paints nothing, so the pixels come from the background alone.
    PUStatusStyle style(PUStatusBrush(), background);
    QImage image = blank(200, 10);
    QPainter p(&image);
    style.paint(&p, state);
    p.end();
    // A transparent expectation compares alpha only, since colour has no meaning there. Otherwise
    // the pixel must be opaque and within 3 per channel, because a pixel's centre does not sit
    // exactly on the gradient's end.
    auto near = [](QRgb px, const QColor &c) {
        if (c.alpha() == 0)
            return qAlpha(px) == 0;
        return qAbs(qRed(px) - c.red()) <= 3 && qAbs(qGreen(px) - c.green()) <= 3
               && qAbs(qBlue(px) - c.blue()) <= 3 && qAlpha(px) == 255;
    };
    QVERIFY2(near(image.pixel(0, 5), left), qPrintable(QColor(image.pixel(0, 5)).name()));
    QVERIFY2(near(image.pixel(199, 5), right), qPrintable(QColor(image.pixel(199, 5)).name()));
}

void TestPUPainting::iconPerState_data()
{
    // The "_normal" part of the file name is swapped for the state's own word, so "i_normal.svg"
    // at state 1 loads "i_hover.svg".
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("state");
    QTest::addColumn<QColor>("color");
    QTest::newRow("normal") << "i_normal.svg" << 0 << QColor(Qt::red);
    QTest::newRow("hover") << "i_normal.svg" << 1 << QColor(Qt::green);
    QTest::newRow("pressed") << "i_normal.svg" << 2 << QColor(Qt::blue);
    // There is no fallback to the normal picture: a missing state file paints nothing.
    QTest::newRow("missing disable file") << "i_normal.svg" << 3 << QColor(Qt::transparent);
    QTest::newRow("other state") << "i_normal.svg" << 5 << QColor(Qt::red);
    QTest::newRow("no _normal: hover") << "plain.svg" << 1 << QColor(Qt::yellow);
    // A name without "_normal" has no variants, so the same file serves every state.
    QTest::newRow("no _normal: disabled") << "plain.svg" << 3 << QColor(Qt::yellow);
    QTest::newRow("empty path") << "" << 0 << QColor(Qt::transparent);
}

void TestPUPainting::iconPerState()
{
    QFETCH(QString, file);
    QFETCH(int, state);
    QFETCH(QColor, color);
    // An empty name is passed on as an empty path; filePath("") would give the directory itself.
    const PUStatusIcon icon(file.isEmpty() ? QString() : m_dir.filePath(file));
    QImage image = blank(20, 20);
    QPainter p(&image);
    icon.paint(&p, QRectF(5, 5, 10, 10), state);
    p.end();
    // fromRgba() keeps the alpha, which the plain QColor constructor would drop, making an empty
    // pixel look like opaque black.
    QCOMPARE(QColor::fromRgba(image.pixel(10, 10)), color.alpha() ? color : QColor(0, 0, 0, 0));
    QCOMPARE(qAlpha(image.pixel(2, 2)), 0); // only inside the rectangle
}

void TestPUPainting::shadow()
{
    QImage image = blank(400, 300);
    QPainter p(&image);
    // A margin of 5 leaves columns 5 to 394 and rows 5 to 294 for the content, so the next checks
    // read its outermost pixels.
    PUShadow::drawShadow(&p, QRect(0, 0, 400, 300), 5, 8, QColor(Qt::white));
    p.end();
    // Content (5, 5, 390, 290), radius 8.
    QCOMPARE(QColor::fromRgba(image.pixel(200, 150)), QColor(Qt::white));
    QCOMPARE(QColor::fromRgba(image.pixel(5, 150)), QColor(Qt::white));
    QCOMPARE(QColor::fromRgba(image.pixel(394, 150)), QColor(Qt::white));
    QCOMPARE(QColor::fromRgba(image.pixel(200, 294)), QColor(Qt::white));
    // The arc's centre is (13, 13) and the middle of this pixel is about 9.2 away, beyond the
    // radius of 8, so the content's white must not cover it fully.
    QVERIFY(qRed(image.pixel(6, 6)) < 255 || qAlpha(image.pixel(6, 6)) < 255); // rounded corner
    // The margin is a faint black that fades out: about alpha 10 by the content, ~0 outside.
    const int inner = qAlpha(image.pixel(4, 150));
    // A range and not an exact value, because the strength next to the content depends on how the
    // fade is rounded.
    QVERIFY2(inner >= 6 && inner <= 12, qPrintable(QString::number(inner)));
    QCOMPARE(qRed(image.pixel(4, 150)), 0);
    QVERIFY(qAlpha(image.pixel(0, 150)) <= 2);
    // Three pixels out from the content must be weaker than one pixel out; the bottom side is
    // checked the same way further down.
    QVERIFY(qAlpha(image.pixel(200, 2)) < inner);
    QVERIFY(qAlpha(image.pixel(200, 4)) >= 6);
    QVERIFY(qAlpha(image.pixel(200, 298)) < qAlpha(image.pixel(200, 296)));
    // The corner of the margin is furthest from the content, so it has to be all but empty.
    QVERIFY(qAlpha(image.pixel(0, 0)) <= 2);
    // Nothing opaque shows outside the content.
    QVERIFY(qAlpha(image.pixel(2, 2)) < 20);

    // A null painter is ignored.
    PUShadow::drawShadow(nullptr, QRect(0, 0, 10, 10), 5, 8, QColor(Qt::white));
}

QTEST_MAIN(TestPUPainting)
#include "tst_pupainting.moc"
